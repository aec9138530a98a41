#pragma once

// The plot of the history window: up to four channels against time, or one channel
// against another, drawn by DrawHistoryPlot or DrawPairsPlot into an image at the screen's
// resolution, with zoom and a tooltip naming what lies under the mouse.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "graphs/HistoryPlot.h"

class QPainter;

namespace kestrova::ui {

// Owns the series or pairs shown and the picture of them. The wheel zooms in and out around
// the mouse, a drag across the plot zooms to the dragged span (Escape cancels it), a drag
// with the middle button or with Shift and the arrow keys pan, Backspace steps back through
// the views before and a double click shows everything again: over time with series, over
// both channels' values with pairs. A click on a legend entry hides or shows its series. A
// crosshair follows the mouse over the plot area and reads the time there and the values every
// panel draws nearest it; a click on a point or a pair tells its time.
class HistoryPlotView : public QWidget {
    Q_OBJECT

public:
    explicit HistoryPlotView(QWidget* parent = nullptr);

    // Tooltip text for the mouse's time at: what the series shown hold within reach seconds
    // of it (a few pixels' worth); empty when nothing.
    using PointsText = std::function<QString(PlotTime at, PlotTime reach)>;
    // Tooltip text of the pair at index.
    using PairText = std::function<QString(long index)>;

    // Whether new series or pairs show the span shown before, as far as it lies in their
    // whole span, or the whole span, forgetting the views before.
    enum class View { Keep, Whole };

    // Shows the series (up to kMostSeries, each sorted by time) over [from, to]. With columns,
    // their values are not held but read as each drawing needs them, thinned to its width (a
    // printer's or a file's too); anyValues then says whether [from, to] holds any.
    void setSeries(std::vector<PlotSeries> series, PlotTime from, PlotTime to, PointsText text,
                   View view = View::Whole, ColumnSource columns = nullptr, bool anyValues = false);
    // Shows the pairs (sorted by time) of the span [from, to].
    void setPairs(PlotPairs pairs, PlotTime from, PlotTime to, PairText text,
                  View view = View::Whole);
    // Hands the series shown back, in their order, so that a caller who keeps them shows
    // them again without a copy; the plot shows none until the next setSeries or setPairs.
    [[nodiscard]] std::vector<PlotSeries> takeSeries();
    // A panel for each series, or one for each unit.
    void setPanelPerSeries(bool perSeries);
    // Where the last drawing put things, at the screen's pixel density.
    [[nodiscard]] const HistoryFrame& frame() const {
        ensureDrawn();
        return frame_;
    }
    // The series shown, hidden ones included.
    [[nodiscard]] const std::vector<PlotSeries>& series() const { return series_; }
    // What the plot says in the middle when there are no values.
    void setEmptyText(const QString& text);
    [[nodiscard]] QString emptyText() const { return QString::fromStdString(emptyText_); }
    // Whether the series or pairs shown hold any value at all.
    [[nodiscard]] bool hasValues() const;

    // The span shown now, after any zoom.
    PlotTime shownFrom() const { return shownFrom_; }
    PlotTime shownTo() const { return shownTo_; }
    // Shows [from, to] within the whole span, at least an hour of it; series only. The view
    // before is kept for back().
    void zoomTo(PlotTime from, PlotTime to);
    void zoomOut();
    // Moves the span shown by seconds (later when positive) within the whole span, keeping
    // its length; series only.
    void pan(PlotTime seconds);
    // Shows the view before the last zoom or pan again; false when there is none.
    bool back();
    // Pairs: shows the values of window, at least a little of each axis; the view before is
    // kept for back(). zoomOut shows every pair again.
    void zoomPairsTo(const PairsWindow& window);
    // Pairs: the values shown now.
    [[nodiscard]] PairsWindow pairsWindow() const {
        ensureDrawn();
        return pairsFrame_.window();
    }

    // The picture as shown, caption included, at the screen's resolution.
    const QImage& picture() const;
    // What is shown drawn anew into area of painter's device, scale times as large as on a
    // screen at 100 % (fonts, pens and margins): the same drawing, for a printer, an SVG
    // file or a picture of another size.
    void drawInto(QPainter& painter, const QRectF& area, double scale) const;
    // What is shown drawn anew as a picture of sizePx at scale.
    [[nodiscard]] QImage pictureOf(QSize sizePx, double scale) const;

    // The tooltip text for the mouse at pos (widget coordinates); empty when nothing is
    // near it.
    [[nodiscard]] QString tipAt(QPoint pos) const;

    // What the crosshair reads where the mouse is: the time and, per panel, a line for each
    // of its series drawn near that time. No time when the mouse is off the plot area.
    struct Crosshair {
        QString time;  // "2026-03-01 05:00 UTC"
        struct Reading {
            std::size_t panel = 0;
            QString text;  // ReadingText's
            Rgb colour;
        };
        std::vector<Reading> readings;
    };
    [[nodiscard]] Crosshair crosshair() const;

    QSize sizeHint() const override { return {900, 420}; }

signals:
    // After every zoom, by the user, zoomTo or zoomOut.
    void shownSpanChanged(PlotTime from, PlotTime to);
    // A click on its legend entry hid or showed series (its index in the series shown).
    void seriesHiddenChanged(std::size_t series, bool hidden);
    // A click on a drawn point: the times its pixel column covers, [from, to], and the
    // time the mouse was at; for a pair, its time thrice.
    void pointClicked(PlotTime from, PlotTime to, PlotTime at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Mode { Series, Pairs };

    // Draws again now when shown, else when next needed.
    void redraw();
    // The whole span [from, to] of new data, and what is shown of it as view asks.
    void setWholeSpan(PlotTime from, PlotTime to, View view);
    // Shows [from, to] (within the whole span) and tells it; remember keeps the view before
    // for back().
    void showSpan(PlotTime from, PlotTime to, bool remember);
    // Hides or shows the series whose legend entry is at pos; false when none is there.
    bool toggleSeriesAt(QPoint pos);
    // Tells the point drawn nearest pos by pointClicked; false when none is near.
    bool pickPointAt(QPoint pos);
    // Whether pos lies over the plot area of the series (with reach to spare either side).
    [[nodiscard]] bool overPlotArea(QPoint pos) const;
    void paintCrosshair(QPainter& painter) const;
    // Pairs: shows window (or every pair with none) and keeps the view before for back() when
    // remember says so.
    void showPairs(std::optional<PairsWindow> window, bool remember);
    // Pairs: window moved by pixels of the picture: x's values by dx to the right, y's by dy
    // upwards.
    [[nodiscard]] PairsWindow movedPairs(const PairsWindow& from, double dx, double dy) const;
    // Seconds a pixel column of the plot area spans.
    [[nodiscard]] double secondsPerPixel() const;
    void draw() const;
    // The request of a drawing of what is shown at widthPx by heightPx and scale.
    [[nodiscard]] HistoryPlotRequest requestOf(int widthPx, int heightPx, double scale) const;
    // The picture and the frame that turns mouse positions into times are of the data now.
    void ensureDrawn() const {
        if (!drawn_) draw();
    }

    Mode mode_ = Mode::Series;
    std::vector<PlotSeries> series_;
    // Where the series' columns come from when their values are read as they are drawn.
    ColumnSource columns_;
    bool anyValues_ = false;
    PlotPairs pairs_;
    PointsText pointsText_;
    PairText pairText_;
    std::string emptyText_ = "No values in this range.";
    bool panelPerSeries_ = false;
    PlotTime from_ = 0, to_ = 0;            // the whole span
    PlotTime shownFrom_ = 0, shownTo_ = 0;  // the span shown
    // The drawing, made when first needed after a change.
    mutable bool drawn_ = false;
    mutable QImage picture_;
    mutable HistoryFrame frame_;
    mutable PairsFrame pairsFrame_;
    mutable double scale_ = 1;
    // Where the mouse is over the plot, for the crosshair; none while it is elsewhere.
    std::optional<QPoint> mouse_;
    int dragStartX_ = -1, dragStartY_ = -1;
    int dragNowX_ = -1, dragNowY_ = -1;
    // A pan under way: where the mouse started and the span or values shown then.
    int panStartX_ = -1, panStartY_ = -1;
    PlotTime panFrom_ = 0;
    PairsWindow panWindow_;
    // The views before, the last on top.
    std::vector<std::pair<PlotTime, PlotTime>> backViews_;
    // Pairs: the values shown (none: every pair) and those shown before.
    std::optional<PairsWindow> pairsShown_;
    std::vector<std::optional<PairsWindow>> pairsBack_;
};

}  // namespace kestrova::ui

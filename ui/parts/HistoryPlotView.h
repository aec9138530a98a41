#pragma once

// The plot of the history window: one channel against time, drawn by DrawHistoryPlot into
// an image at the screen's resolution, with zoom and a tooltip naming the pass and group
// under the mouse.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "graphs/HistoryPlot.h"

namespace kestrova::ui {

// Owns the points shown and the picture of them. The wheel zooms in and out around the
// mouse, a drag across the plot zooms to the dragged span, a double click shows the whole
// span again.
class HistoryPlotView : public QWidget {
    Q_OBJECT

public:
    explicit HistoryPlotView(QWidget* parent = nullptr);

    // Tooltip text of the point at index i of the points shown.
    using PointText = std::function<QString(std::size_t index)>;

    // Shows points (sorted by time) over [from, to] with the title and unit, zoomed out.
    void setPoints(std::vector<TimeValue> points, PlotTime from, PlotTime to, const QString& title,
                   const QString& unit, PointText pointText);

    // The span shown now, after any zoom.
    PlotTime shownFrom() const { return shownFrom_; }
    PlotTime shownTo() const { return shownTo_; }
    void zoomTo(PlotTime from, PlotTime to);
    void zoomOut();

    // The picture as shown, at the screen's resolution: what Save and Print use.
    const QImage& picture() const { return picture_; }

    // The index of the point drawn nearest to pos (widget coordinates), within a few
    // pixels; -1 when there is none.
    [[nodiscard]] long pointAt(QPoint pos) const;

    QSize sizeHint() const override { return {900, 420}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void redraw();

    std::vector<TimeValue> points_;
    PlotTime from_ = 0, to_ = 0;            // the whole span
    PlotTime shownFrom_ = 0, shownTo_ = 0;  // the span shown
    std::string title_, unit_;
    PointText pointText_;
    QImage picture_;
    HistoryFrame frame_;
    double scale_ = 1;
    int dragStartX_ = -1;
    int dragNowX_ = -1;
};

}  // namespace kestrova::ui

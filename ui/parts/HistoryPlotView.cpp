/*
 * An interactive plot widget that shows either time series in panels or one channel against
 * another as pairs. It draws through DrawHistoryPlot or DrawPairsPlot into a cached image that
 * paintEvent copies to the screen, with a drag band or a crosshair painted on top. setSeries and
 * setPairs set the mode and data, setWholeSpan settles the whole and shown spans, and every change
 * passes through redraw. The frames the drawing returns, frame_ and pairsFrame_, map mouse
 * positions back to times and values for tooltips, picking, zooming and panning, so methods that
 * read them call ensureDrawn first. Zooms, pans and back() share the history stacks backViews_ and
 * pairsBack_.
 */
#include "ui/parts/HistoryPlotView.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "graphs/QPainterSurface.h"
#include "ui/base/BusyPointer.h"

namespace kestrova::ui {

namespace {

// The shortest span a zoom goes down to: an hour.
constexpr PlotTime kShortestSpan = 3600;
// Pictures have 96 dots per inch, so that points map to pixels as on the window.
constexpr int kDotsPerMeter96Dpi = 3780;
// How far from a drawn point, in pixels of the screen, the mouse still names it.
constexpr double kPickDistancePx = 6;

}  // namespace

HistoryPlotView::HistoryPlotView(QWidget* parent) : QWidget(parent) {
    // Move events then arrive with no button held, which the crosshair and the tooltips need.
    setMouseTracking(true);
    // Clicked, the plot takes the keys that pan, step back and cancel a drag.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Replaces the data and enters Series mode. When columns is set, hasValues trusts anyValues
// instead of looking at the points.
void HistoryPlotView::setSeries(std::vector<PlotSeries> series, PlotTime from, PlotTime to,
                                PointsText text, View view, ColumnSource columns, bool anyValues) {
    mode_ = Mode::Series;
    series_ = std::move(series);
    columns_ = std::move(columns);
    anyValues_ = anyValues;
    // The drawing shows no more; the tooltip names no more.
    if (series_.size() > kMostSeries) series_.resize(kMostSeries);
    // The pairs data and its tooltip text are dropped, so nothing of Pairs mode answers in Series
    // mode.
    pairs_ = {};
    pointsText_ = std::move(text);
    pairText_ = nullptr;
    setWholeSpan(from, to, view);
    redraw();
}

void HistoryPlotView::setPairs(PlotPairs pairs, PlotTime from, PlotTime to, PairText text,
                               View view) {
    // Values of other channels have nothing to do with the ones shown before.
    const bool sameChannels =
        mode_ == Mode::Pairs && pairs.xName == pairs_.xName && pairs.yName == pairs_.yName;
    // Pairs zoom history survives only a view other than Whole on the same x and y channels. Any
    // other change starts again from the whole window.
    if (view == View::Whole || !sameChannels) {
        pairsShown_.reset();
        pairsBack_.clear();
    }
    mode_ = Mode::Pairs;
    series_.clear();
    columns_ = nullptr;
    pairs_ = std::move(pairs);
    pointsText_ = nullptr;
    pairText_ = std::move(text);
    setWholeSpan(from, to, view);
    redraw();
}

// Example: the whole span is 0 to 10000 with 2000 to 5000 shown. New data of 3000 to 8000 with
// View::Keep gives a whole span of 2000 to 8000 and leaves 2000 to 5000 shown. Any other case
// shows the new whole span, and only View::Whole empties the back history.
void HistoryPlotView::setWholeSpan(PlotTime from, PlotTime to, View view) {
    // A view that showed everything goes on showing everything; a zoomed one stays exactly
    // where it is, the whole span growing to hold it should the data have shrunk.
    const bool zoomed = shownFrom_ != from_ || shownTo_ != to_;
    // A shown span of no length is never kept.
    if (view == View::Keep && zoomed && shownTo_ > shownFrom_) {
        from_ = std::min(from, shownFrom_);
        to_ = std::max(to, shownTo_);
        return;
    }
    if (view == View::Whole) backViews_.clear();
    from_ = shownFrom_ = from;
    to_ = shownTo_ = to;
}

// Moves the series out, leaving an empty, redrawn plot. The clear makes the moved-from vector's
// state definite.
std::vector<PlotSeries> HistoryPlotView::takeSeries() {
    std::vector<PlotSeries> series = std::move(series_);
    series_.clear();
    redraw();
    return series;
}

void HistoryPlotView::setEmptyText(const QString& text) {
    std::string emptyText = text.toStdString();
    // Unchanged text skips the redraw.
    if (emptyText == emptyText_) return;
    emptyText_ = std::move(emptyText);
    redraw();
}

void HistoryPlotView::setPanelPerSeries(bool perSeries) {
    if (perSeries == panelPerSeries_) return;
    panelPerSeries_ = perSeries;
    redraw();
}

bool HistoryPlotView::toggleSeriesAt(QPoint pos) {
    ensureDrawn();
    // Widget positions times scale_ give the device pixels the frame measures its legend boxes in.
    const double x = pos.x() * scale_;
    const double y = pos.y() * scale_;
    for (const HistoryFrame::LegendBox& box : frame_.legend) {
        if (x < box.left || x > box.right || y < box.top || y > box.bottom) continue;
        // Drawing again replaces the legend boxes: the index is taken first.
        const std::size_t series = box.series;
        // A box naming a series that is no longer held toggles nothing.
        if (series >= series_.size()) return false;
        series_[series].hidden = !series_[series].hidden;
        redraw();
        emit seriesHiddenChanged(series, series_[series].hidden);
        return true;
    }
    return false;
}

// Pairs count if any pair exists, and series with a column source rely on anyValues. Otherwise any
// series with a point counts, hidden ones included.
bool HistoryPlotView::hasValues() const {
    if (mode_ == Mode::Pairs) return !pairs_.pairs.empty();
    if (columns_) return anyValues_ && !series_.empty();
    return std::any_of(series_.begin(), series_.end(),
                       [](const PlotSeries& one) { return !one.points.empty(); });
}

void HistoryPlotView::zoomTo(PlotTime from, PlotTime to) {
    if (mode_ != Mode::Series) return;
    // Spans under an hour widen about their middle. For example, 1000 to 2000 becomes 1500 plus or
    // minus 1800, that is -300 to 3300, before the clamp to the whole span.
    if (to - from < kShortestSpan) {
        const PlotTime middle = from + (to - from) / 2;
        from = middle - kShortestSpan / 2;
        to = middle + kShortestSpan / 2;
    }
    from = std::max(from, from_);
    to = std::min(to, to_);
    // A request lying wholly outside the whole span shows the whole span.
    if (to <= from) {
        from = from_;
        to = to_;
    }
    showSpan(from, to, true);
}

void HistoryPlotView::zoomOut() {
    if (mode_ == Mode::Pairs) {
        // nullopt stands for the whole pairs window. It is remembered, so back() returns to the
        // zoom.
        showPairs(std::nullopt, true);
        return;
    }
    zoomTo(from_, to_);
}

void HistoryPlotView::zoomPairsTo(const PairsWindow& window) {
    if (mode_ != Mode::Pairs) return;
    // Some room of either axis stays, so that a zoom never ends on a line.
    const PairsWindow whole = pairsFrame_.window();
    const auto least = [](double low, double high, double wholeLow, double wholeHigh) {
        // Example: a whole x range of 0 to 100 gives a shortest length of 0.01, so a window of
        // 5.000 to 5.004 becomes 4.997 to 5.007 about its middle. 1e-6 is the floor when the whole
        // range is tiny or zero.
        const double shortest = std::max(1e-6, (wholeHigh - wholeLow) * 1e-4);
        if (high - low >= shortest) return std::pair{low, high};
        const double middle = (low + high) / 2;
        return std::pair{middle - shortest / 2, middle + shortest / 2};
    };
    const auto [xLow, xHigh] = least(window.xLow, window.xHigh, whole.xLow, whole.xHigh);
    const auto [yLow, yHigh] = least(window.yLow, window.yHigh, whole.yLow, whole.yHigh);
    showPairs(PairsWindow{xLow, xHigh, yLow, yHigh}, true);
}

void HistoryPlotView::showPairs(std::optional<PairsWindow> window, bool remember) {
    // The view left behind is pushed only when remembering and when the new view differs, so
    // repeated zooms to the same window leave one entry.
    if (remember && window != pairsShown_) pairsBack_.push_back(pairsShown_);
    pairsShown_ = window;
    redraw();
}

PairsWindow HistoryPlotView::movedPairs(const PairsWindow& from, double dx, double dy) const {
    const double width = pairsFrame_.right - pairsFrame_.left;
    const double height = pairsFrame_.y.bottom - pairsFrame_.y.top;
    // A frame with no width or height yet moves nothing.
    if (width <= 0 || height <= 0) return from;
    // Pixels become values through the window's length over the plot's pixel size. A
    // 400-pixel-wide plot showing 0 to 100 moves 10 for 40 pixels.
    const double x = dx * (from.xHigh - from.xLow) / width;
    const double y = dy * (from.yHigh - from.yLow) / height;
    return {from.xLow + x, from.xHigh + x, from.yLow + y, from.yHigh + y};
}

void HistoryPlotView::pan(PlotTime seconds) {
    if (mode_ != Mode::Series) return;
    const PlotTime length = shownTo_ - shownFrom_;
    // The shown length is kept and its start is clamped so it stays inside the whole span. The max
    // keeps the clamp's bounds ordered when the shown span is longer than the whole. Example:
    // whole 0 to 10000, shown 8000 to 9000, and a pan of 2000 gives 9000 to 10000.
    const PlotTime from = std::clamp(shownFrom_ + seconds, from_, std::max(from_, to_ - length));
    showSpan(from, from + length, true);
}

bool HistoryPlotView::back() {
    if (mode_ == Mode::Pairs) {
        if (pairsBack_.empty()) return false;
        const std::optional<PairsWindow> before = pairsBack_.back();
        pairsBack_.pop_back();
        showPairs(before, false);
        return true;
    }
    if (backViews_.empty()) return false;
    const auto [from, to] = backViews_.back();
    backViews_.pop_back();
    // The restored span is clamped to the current whole span, which setWholeSpan may have narrowed
    // since it was pushed.
    showSpan(std::max(from, from_), std::min(to, to_), false);
    return true;
}

void HistoryPlotView::showSpan(PlotTime from, PlotTime to, bool remember) {
    // Only a real change is remembered, and the signal follows the redraw.
    if (remember && (from != shownFrom_ || to != shownTo_)) {
        backViews_.emplace_back(shownFrom_, shownTo_);
    }
    shownFrom_ = from;
    shownTo_ = to;
    redraw();
    emit shownSpanChanged(shownFrom_, shownTo_);
}

double HistoryPlotView::secondsPerPixel() const {
    ensureDrawn();
    const double width = frame_.right - frame_.left;
    // One is added to the span before dividing, so 0 to 3599 over 360 pixels is 10 seconds a
    // pixel. Before any width exists the answer is 0.
    return width > 0 ? (static_cast<double>(frame_.to - frame_.from) + 1.0) / width : 0.0;
}

void HistoryPlotView::redraw() {
    // A hidden plot has no size of its own yet: it is drawn once it shows, or when its
    // picture is asked for.
    drawn_ = false;
    if (isVisible()) draw();
    // A repaint is scheduled whether or not the picture was drawn just now.
    update();
}

// Gathers the shown view, the texts and the options into one request, so the widget's picture and
// anything drawn through drawInto show the same view.
HistoryPlotRequest HistoryPlotView::requestOf(int widthPx, int heightPx, double scale) const {
    HistoryPlotRequest request;
    request.from = shownFrom_;
    request.to = shownTo_;
    request.widthPx = widthPx;
    request.heightPx = heightPx;
    request.scale = scale;
    request.emptyText = emptyText_;
    request.panelPerSeries = panelPerSeries_;
    request.pairsWindow = pairsShown_;
    request.columnSource = columns_;
    return request;
}

// Const, yet it refreshes the cache: the picture, the scale and the frame of the current mode.
void HistoryPlotView::draw() const {
    const DrawingUnderWay drawing;
    drawn_ = true;
    // The picture is made in device pixels, scale_ of them per widget pixel. Mouse positions are
    // multiplied by the same scale_ to meet the frames.
    scale_ = devicePixelRatioF();
    // A widget not laid out yet still gets a frame: what it counts is of the span shown.
    const QSize size = (this->size() * scale_).expandedTo(QSize(1, 1));
    picture_ = QImage(size, QImage::Format_RGB32);
    picture_.setDotsPerMeterX(kDotsPerMeter96Dpi);
    picture_.setDotsPerMeterY(kDotsPerMeter96Dpi);
    // One painter for the whole drawing: a painter begun for every line would cost more
    // than the lines.
    QPainter painter(&picture_);
    QPainterSurface surface(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    const HistoryPlotRequest request = requestOf(size.width(), size.height(), scale_);
    // Only the frame of the current mode is replaced, and the other keeps what it last held.
    if (mode_ == Mode::Series) {
        frame_ = DrawHistoryPlot(surface, request, series_);
    } else {
        pairsFrame_ = DrawPairsPlot(surface, request, pairs_);
    }
}

// Draws the current view into any painter's area without touching the cached picture, scale or
// frames. The area's size is truncated to whole pixels.
void HistoryPlotView::drawInto(QPainter& painter, const QRectF& area, double scale) const {
    const DrawingUnderWay drawing;
    QPainterSurface surface(painter, area);
    const HistoryPlotRequest request =
        requestOf(static_cast<int>(area.width()), static_cast<int>(area.height()), scale);
    if (mode_ == Mode::Series) {
        DrawHistoryPlot(surface, request, series_);
    } else {
        DrawPairsPlot(surface, request, pairs_);
    }
}

// A picture of any size and scale, independent of the widget's own size, at 96 dots per inch like
// the widget's picture.
QImage HistoryPlotView::pictureOf(QSize sizePx, double scale) const {
    QImage picture(sizePx, QImage::Format_RGB32);
    picture.setDotsPerMeterX(kDotsPerMeter96Dpi);
    picture.setDotsPerMeterY(kDotsPerMeter96Dpi);
    QPainter painter(&picture);
    drawInto(painter, QRectF(QPointF(0, 0), QSizeF(sizePx)), scale);
    return picture;
}

const QImage& HistoryPlotView::picture() const {
    ensureDrawn();
    return picture_;
}

bool HistoryPlotView::overPlotArea(QPoint pos) const {
    ensureDrawn();
    const double x = pos.x() * scale_;
    const double y = pos.y() * scale_;
    // Horizontally the area reaches the pick distance past either edge, so points at the edges can
    // still be named. Vertically it does not.
    const double reach = kPickDistancePx * scale_;
    return mode_ == Mode::Series && !frame_.panels.empty() && x >= frame_.left - reach &&
           x <= frame_.right + reach && y >= frame_.top() && y <= frame_.bottom();
}

QString HistoryPlotView::tipAt(QPoint pos) const {
    ensureDrawn();
    const double x = pos.x() * scale_;
    const double y = pos.y() * scale_;
    const double reach = kPickDistancePx * scale_;
    if (mode_ == Mode::Pairs) {
        const long index = NearestPair(pairsFrame_, pairs_.pairs, x, y, reach);
        // Pairs: the nearest pair within reach is found by index, and an index below 0 means none.
        return index >= 0 && pairText_ ? pairText_(index) : QString();
    }
    if (!pointsText_ || !overPlotArea(pos)) return {};
    // The pick distance is also given in seconds. With scale 2, 12 device pixels at 10 seconds a
    // pixel allow 120 seconds.
    return pointsText_(frame_.timeAt(x), static_cast<PlotTime>(reach * secondsPerPixel()));
}

HistoryPlotView::Crosshair HistoryPlotView::crosshair() const {
    Crosshair crosshair;
    if (!mouse_ || !overPlotArea(*mouse_)) return crosshair;
    // The line is clamped to the plot area, which overPlotArea lets the mouse pass by the pick
    // distance.
    const double x = std::clamp(mouse_->x() * scale_, frame_.left, frame_.right);
    crosshair.time = QString::fromStdString(FormatMinuteTime(frame_.timeAt(x)));
    // ColumnsNear gives a column or null per series, by index. Each reading goes to that series'
    // panel, coloured by the series' own colour or else by its index.
    const std::vector<const PlotColumn*> near = ColumnsNear(frame_, x, kPickDistancePx * scale_);
    for (std::size_t s = 0; s < near.size() && s < series_.size(); ++s) {
        if (near[s] == nullptr) continue;
        crosshair.readings.push_back({frame_.panelOf[s],
                                      QString::fromStdString(ReadingText(series_[s], *near[s])),
                                      SeriesColour(series_[s].colour.value_or(s))});
    }
    return crosshair;
}

void HistoryPlotView::paintCrosshair(QPainter& painter) const {
    const Crosshair reading = crosshair();
    if (reading.time.isEmpty()) return;
    // Device pixels are divided back by scale_, since this painter works in widget pixels.
    const double x = std::clamp(mouse_->x() * scale_, frame_.left, frame_.right) / scale_;
    const double top = frame_.top() / scale_;
    const double bottom = frame_.bottom() / scale_;
    painter.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));

    const QFontMetrics metrics(painter.font());
    const int pad = 3;
    // A box of lines beside the line, on the side with more room, at y from the top.
    const auto box = [&](const QStringList& lines, const std::vector<QColor>& colours, double y,
                         bool below) {
        int width = 0;
        for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
        const double height = static_cast<double>(lines.size() * metrics.height() + 2 * pad);
        // Left of the line, where the tooltip, which opens right of the mouse, leaves it be;
        // right of it where the plot area has no room on the left.
        const bool right = x - 8 - width - 2 * pad < frame_.left / scale_;
        const QRectF rect(right ? x + 6 : x - 6 - width - 2 * pad, below ? y : y - height,
                          width + 2 * pad, height);
        painter.fillRect(rect, QColor(255, 255, 255, 225));
        painter.setPen(QColor(160, 160, 160));
        painter.drawRect(rect);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            painter.setPen(colours[static_cast<std::size_t>(i)]);
            painter.drawText(QPointF(rect.left() + pad,
                                     rect.top() + static_cast<double>(pad + i * metrics.height() +
                                                                      metrics.ascent())),
                             lines[i]);
        }
    };
    // Each panel gets one box at its top holding its readings, and the time goes in a box that
    // ends just above the plot's bottom.
    for (std::size_t p = 0; p < frame_.panels.size(); ++p) {
        QStringList lines;
        std::vector<QColor> colours;
        for (const Crosshair::Reading& one : reading.readings) {
            if (one.panel != p) continue;
            lines << one.text;
            colours.emplace_back(one.colour.red, one.colour.green, one.colour.blue);
        }
        if (!lines.isEmpty()) box(lines, colours, frame_.panels[p].top / scale_ + 2, true);
    }
    box({reading.time}, {QColor(Qt::black)}, bottom - 2, false);
}

void HistoryPlotView::leaveEvent(QEvent*) {
    // With no mouse position, crosshair() returns no time, so the next paint shows no crosshair.
    mouse_.reset();
    update();
}

bool HistoryPlotView::pickPointAt(QPoint pos) {
    ensureDrawn();
    if (mode_ == Mode::Pairs) {
        const long index = NearestPair(pairsFrame_, pairs_.pairs, pos.x() * scale_,
                                       pos.y() * scale_, kPickDistancePx * scale_);
        if (index < 0) return false;
        // A pair has one time, which is given as the span's start, its end and the time clicked.
        const PlotTime time = pairs_.pairs[static_cast<std::size_t>(index)].time;
        emit pointClicked(time, time, time);
        return true;
    }
    if (!overPlotArea(pos)) return false;
    const double x = pos.x() * scale_;
    const PlotColumn* nearest = nullptr;
    for (const PlotColumn* column : ColumnsNear(frame_, x, kPickDistancePx * scale_)) {
        const auto distance = [&](const PlotColumn* c) {
            // Distance from the column's middle pixel, in device pixels.
            return std::fabs(frame_.left + c->x + 0.5 - x);
        };
        if (column != nullptr && (nearest == nullptr || distance(column) < distance(nearest)))
            nearest = column;
    }
    if (nearest == nullptr) return false;
    // Emits the times the column covers and the time under the mouse.
    const PlotSpan span = frame_.columnSpan(nearest->x);
    emit pointClicked(span.from, span.to, frame_.timeAt(x));
    return true;
}

void HistoryPlotView::paintEvent(QPaintEvent*) {
    ensureDrawn();
    QPainter painter(this);
    // QImage copies share their data, so setting the pixel ratio on this copy leaves the cache as
    // it was. With the ratio set, the image is drawn at widget size.
    QImage shown = picture_;
    shown.setDevicePixelRatio(scale_);
    painter.drawImage(QPoint(0, 0), shown);
    if (dragStartX_ >= 0 && dragNowX_ >= 0) {
        // Over time the span dragged across every panel; over pairs the rectangle dragged.
        const bool pairs = mode_ == Mode::Pairs;
        const int top = pairs ? std::min(dragStartY_, dragNowY_) : int(frame_.top() / scale_);
        const int bottom = pairs ? std::max(dragStartY_, dragNowY_) : int(frame_.bottom() / scale_);
        const QRect band(QPoint(std::min(dragStartX_, dragNowX_), top),
                         QPoint(std::max(dragStartX_, dragNowX_), bottom));
        painter.fillRect(band, QColor(0, 90, 200, 50));
        painter.setPen(QColor(0, 90, 200));
        painter.drawRect(band);
        // While a band is dragged, the crosshair is not painted.
        return;
    }
    // Nor is it painted while a pan is under way.
    if (panStartX_ < 0) paintCrosshair(painter);
}

void HistoryPlotView::resizeEvent(QResizeEvent*) {
    redraw();
}

void HistoryPlotView::wheelEvent(QWheelEvent* event) {
    ensureDrawn();
    // One wheel notch is 120 in angleDelta, and a horizontal-only turn gives 0 and changes
    // nothing.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    // 0.8 to the power of the steps: a notch forward shows 0.8 of the span, and a notch back shows
    // 1.25 times it.
    const double factor = std::pow(0.8, steps);
    const QPointF pos = event->position() * scale_;
    event->accept();
    if (mode_ == Mode::Pairs) {
        // The values under the mouse stay under it.
        const PairsWindow now = pairsFrame_.window();
        const double x = pairsFrame_.valueAtX(pos.x());
        const double y = pairsFrame_.y.valueAt(pos.y());
        zoomPairsTo({x - (x - now.xLow) * factor, x + (now.xHigh - x) * factor,
                     y - (y - now.yLow) * factor, y + (now.yHigh - y) * factor});
        return;
    }
    const PlotTime at = frame_.timeAt(pos.x());
    const auto span = static_cast<double>(shownTo_ - shownFrom_);
    // The time under the mouse keeps its share of the span. Example: shown 0 to 10000, mouse at
    // 2500 (share 0.25), one notch forward. The new span is 8000, from is 2500 - 2000 = 500, and
    // 500 to 8500 is shown.
    const double share = span > 0 ? static_cast<double>(at - shownFrom_) / span : 0.5;
    const double newSpan = span * factor;
    const auto from = static_cast<PlotTime>(static_cast<double>(at) - newSpan * share);
    zoomTo(from, from + static_cast<PlotTime>(newSpan));
}

void HistoryPlotView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The middle button, or Shift with the left button, pans, while the left button alone drags a
    // band.
    const bool panning =
        event->button() == Qt::MiddleButton ||
        (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ShiftModifier));
    if (panning) {
        ensureDrawn();
        panStartX_ = pos.x();
        panStartY_ = pos.y();
        // Both the shown start and the pairs window are saved whatever the mode. The pan moves
        // relative to them, and Escape restores them.
        panFrom_ = shownFrom_;
        panWindow_ = pairsFrame_.window();
    } else if (event->button() == Qt::LeftButton) {
        dragStartX_ = dragNowX_ = pos.x();
        dragStartY_ = dragNowY_ = pos.y();
    }
}

void HistoryPlotView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The crosshair follows the mouse over the plot area; elsewhere it goes.
    if (mode_ == Mode::Series && (mouse_ || overPlotArea(pos))) {
        mouse_ = pos;
        update();
    }
    if (panStartX_ >= 0) {
        // The whole pan is one step back, not one for every move of the mouse.
        if (mode_ == Mode::Pairs) {
            // Screen x grows right and y grows down. Dragging right moves the window left and
            // dragging down raises its values, so the plot follows the mouse.
            showPairs(movedPairs(panWindow_, (panStartX_ - pos.x()) * scale_,
                                 (pos.y() - panStartY_) * scale_),
                      false);
            return;
        }
        const PlotTime length = shownTo_ - shownFrom_;
        // Pixels moved become seconds at the current rate, the sign making the plot follow the
        // mouse. The start is clamped as in pan().
        const auto moved = static_cast<PlotTime>(
            std::lround(-(pos.x() - panStartX_) * scale_ * secondsPerPixel()));
        const PlotTime from = std::clamp(panFrom_ + moved, from_, std::max(from_, to_ - length));
        if (from != shownFrom_) showSpan(from, from + length, false);
        return;
    }
    if (dragStartX_ >= 0) {
        dragNowX_ = pos.x();
        dragNowY_ = pos.y();
        update();
        return;
    }
    // With no pan or drag under way, the tooltip names what lies under the mouse, or hides.
    const QString tip = tipAt(pos);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(event->globalPosition().toPoint(), tip, this);
}

void HistoryPlotView::mouseReleaseEvent(QMouseEvent* event) {
    if (panStartX_ >= 0) {
        // A finished pan leaves one back step, the view at its start, and only if the view moved.
        if (mode_ == Mode::Pairs && pairsShown_ && *pairsShown_ != panWindow_) {
            pairsBack_.emplace_back(panWindow_);
        } else if (mode_ == Mode::Series && shownFrom_ != panFrom_) {
            backViews_.emplace_back(panFrom_, panFrom_ + (shownTo_ - shownFrom_));
        }
        panStartX_ = panStartY_ = -1;
        return;
    }
    if (event->button() != Qt::LeftButton || dragStartX_ < 0) return;
    const QPoint start(dragStartX_, dragStartY_);
    const QPoint end = event->position().toPoint();
    // The band is cleared before any zoom, so the next paint shows none.
    dragStartX_ = dragNowX_ = dragStartY_ = dragNowY_ = -1;
    update();
    ensureDrawn();
    // A click is no drag: a few pixels at least. A click on the legend hides or shows.
    const bool acrossX = std::abs(end.x() - start.x()) >= 5;
    const bool acrossY = std::abs(end.y() - start.y()) >= 5;
    if (mode_ == Mode::Pairs) {
        if (!acrossX && !acrossY) {
            pickPointAt(end);
            return;
        }
        // A drag along one axis alone zooms that one.
        const PairsWindow now = pairsFrame_.window();
        const auto xOf = [&](int x) { return pairsFrame_.valueAtX(x * scale_); };
        const auto yOf = [&](int y) { return pairsFrame_.y.valueAt(y * scale_); };
        // Screen y grows down, so the larger pixel y gives the low value.
        zoomPairsTo({acrossX ? xOf(std::min(start.x(), end.x())) : now.xLow,
                     acrossX ? xOf(std::max(start.x(), end.x())) : now.xHigh,
                     acrossY ? yOf(std::max(start.y(), end.y())) : now.yLow,
                     acrossY ? yOf(std::min(start.y(), end.y())) : now.yHigh});
        return;
    }
    if (!acrossX) {
        // A click first tries the legend, and outside it picks a point.
        if (!toggleSeriesAt(end)) pickPointAt(end);
        return;
    }
    // The dragged columns become the span, and zoomTo then widens one under an hour and clamps it
    // to the whole.
    zoomTo(frame_.timeAt(std::min(start.x(), end.x()) * scale_),
           frame_.timeAt(std::max(start.x(), end.x()) * scale_));
}

void HistoryPlotView::mouseDoubleClickEvent(QMouseEvent*) {
    // Series return to the whole span and pairs to the whole window, either way remembered.
    zoomOut();
}

void HistoryPlotView::keyPressEvent(QKeyEvent* event) {
    // Escape ends a drag or a pan under way and leaves the view as it was; with none, it is
    // the window's.
    if (event->key() == Qt::Key_Escape && (dragStartX_ >= 0 || panStartX_ >= 0)) {
        if (panStartX_ >= 0 && mode_ == Mode::Pairs) {
            showPairs(panWindow_, false);
        } else if (panStartX_ >= 0) {
            // Escape after a pan restores the view at its start without a back step. After a band
            // drag nothing has changed yet.
            showSpan(panFrom_, panFrom_ + (shownTo_ - shownFrom_), false);
        }
        dragStartX_ = dragNowX_ = dragStartY_ = dragNowY_ = panStartX_ = panStartY_ = -1;
        update();
        event->accept();
        return;
    }
    // A tenth of what is shown a key press.
    const PlotTime step = std::max<PlotTime>(1, (shownTo_ - shownFrom_) / 10);
    const bool pairs = mode_ == Mode::Pairs;
    ensureDrawn();
    // Pairs pan by a tenth of the plot's pixels, turned into values by movedPairs. Through
    // zoomPairsTo, each press is remembered.
    const double across = (pairsFrame_.right - pairsFrame_.left) / 10;
    const double down = (pairsFrame_.y.bottom - pairsFrame_.y.top) / 10;
    const auto panPairs = [&](double dx, double dy) {
        zoomPairsTo(movedPairs(pairsFrame_.window(), dx, dy));
    };
    switch (event->key()) {
        case Qt::Key_Left:
            pairs ? panPairs(-across, 0) : pan(-step);
            break;
        case Qt::Key_Right:
            pairs ? panPairs(across, 0) : pan(step);
            break;
        case Qt::Key_Up:
            // Up and Down do nothing over time, so they go to the parent.
            if (!pairs) return QWidget::keyPressEvent(event);
            panPairs(0, down);
            break;
        case Qt::Key_Down:
            if (!pairs) return QWidget::keyPressEvent(event);
            panPairs(0, -down);
            break;
        case Qt::Key_Backspace:
            back();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

}  // namespace kestrova::ui

#include "moc_HistoryPlotView.cpp"

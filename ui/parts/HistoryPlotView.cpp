#include "ui/parts/HistoryPlotView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "graphs/QImageSurface.h"

namespace kestrova::ui {

namespace {

// The shortest span a zoom goes down to: an hour.
constexpr PlotTime kShortestSpan = 3600;
// How far from a drawn point, in pixels of the screen, the mouse still names it.
constexpr double kPickDistancePx = 6;

}  // namespace

HistoryPlotView::HistoryPlotView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumSize(320, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HistoryPlotView::setSeries(std::vector<PlotSeries> series, PlotTime from, PlotTime to,
                                PointsText text) {
    mode_ = Mode::Series;
    series_ = std::move(series);
    // The drawing shows no more; the tooltip names no more.
    if (series_.size() > kMostSeries) series_.resize(kMostSeries);
    pairs_ = {};
    pointsText_ = std::move(text);
    pairText_ = nullptr;
    from_ = shownFrom_ = from;
    to_ = shownTo_ = to;
    redraw();
}

void HistoryPlotView::setPairs(PlotPairs pairs, PlotTime from, PlotTime to, PairText text) {
    mode_ = Mode::Pairs;
    series_.clear();
    pairs_ = std::move(pairs);
    pointsText_ = nullptr;
    pairText_ = std::move(text);
    from_ = shownFrom_ = from;
    to_ = shownTo_ = to;
    redraw();
}

std::vector<PlotSeries> HistoryPlotView::takeSeries() {
    std::vector<PlotSeries> series = std::move(series_);
    series_.clear();
    redraw();
    return series;
}

void HistoryPlotView::setEmptyText(const QString& text) {
    std::string emptyText = text.toStdString();
    if (emptyText == emptyText_) return;
    emptyText_ = std::move(emptyText);
    redraw();
}

bool HistoryPlotView::hasValues() const {
    if (mode_ == Mode::Pairs) return !pairs_.pairs.empty();
    return std::any_of(series_.begin(), series_.end(),
                       [](const PlotSeries& one) { return !one.points.empty(); });
}

void HistoryPlotView::zoomTo(PlotTime from, PlotTime to) {
    if (mode_ != Mode::Series) return;
    if (to - from < kShortestSpan) {
        const PlotTime middle = from + (to - from) / 2;
        from = middle - kShortestSpan / 2;
        to = middle + kShortestSpan / 2;
    }
    shownFrom_ = std::max(from, from_);
    shownTo_ = std::min(to, to_);
    if (shownTo_ <= shownFrom_) {
        shownFrom_ = from_;
        shownTo_ = to_;
    }
    redraw();
    emit shownSpanChanged(shownFrom_, shownTo_);
}

void HistoryPlotView::zoomOut() {
    zoomTo(from_, to_);
}

void HistoryPlotView::redraw() {
    // A hidden plot has no size of its own yet: it is drawn once it shows, or when its
    // picture is asked for.
    drawn_ = false;
    if (isVisible()) draw();
    update();
}

void HistoryPlotView::draw() const {
    drawn_ = true;
    scale_ = devicePixelRatioF();
    const QSize size = this->size() * scale_;
    if (size.isEmpty()) return;
    QImageSurface surface(size, 9.0);
    HistoryPlotRequest request;
    request.from = shownFrom_;
    request.to = shownTo_;
    request.widthPx = size.width();
    request.heightPx = size.height();
    request.scale = scale_;
    request.emptyText = emptyText_;
    if (mode_ == Mode::Series) {
        frame_ = DrawHistoryPlot(surface, request, series_);
    } else {
        pairsFrame_ = DrawPairsPlot(surface, request, pairs_);
    }
    picture_ = surface.image();
}

const QImage& HistoryPlotView::picture() const {
    ensureDrawn();
    return picture_;
}

QString HistoryPlotView::tipAt(QPoint pos) const {
    ensureDrawn();
    const double x = pos.x() * scale_;
    const double y = pos.y() * scale_;
    const double reach = kPickDistancePx * scale_;
    if (mode_ == Mode::Pairs) {
        const long index = NearestPair(pairsFrame_, pairs_.pairs, x, y, reach);
        return index >= 0 && pairText_ ? pairText_(index) : QString();
    }
    if (!pointsText_ || frame_.panels.empty() || x < frame_.left - reach ||
        x > frame_.right + reach || y < frame_.top() || y > frame_.bottom()) {
        return {};
    }
    const double secondsPerPixel =
        (static_cast<double>(frame_.to - frame_.from) + 1.0) / (frame_.right - frame_.left);
    const std::vector<long> indexes =
        NearestPoints(series_, frame_.timeAt(x), static_cast<PlotTime>(reach * secondsPerPixel));
    if (std::all_of(indexes.begin(), indexes.end(), [](long index) { return index < 0; }))
        return {};
    return pointsText_(indexes);
}

void HistoryPlotView::paintEvent(QPaintEvent*) {
    ensureDrawn();
    QPainter painter(this);
    QImage shown = picture_;
    shown.setDevicePixelRatio(scale_);
    painter.drawImage(QPoint(0, 0), shown);
    if (dragStartX_ >= 0 && dragNowX_ >= 0) {
        const QRect band(QPoint(std::min(dragStartX_, dragNowX_), int(frame_.top() / scale_)),
                         QPoint(std::max(dragStartX_, dragNowX_), int(frame_.bottom() / scale_)));
        painter.fillRect(band, QColor(0, 90, 200, 50));
        painter.setPen(QColor(0, 90, 200));
        painter.drawRect(band);
    }
}

void HistoryPlotView::resizeEvent(QResizeEvent*) {
    redraw();
}

void HistoryPlotView::wheelEvent(QWheelEvent* event) {
    if (mode_ != Mode::Series) return;
    ensureDrawn();
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    const double factor = std::pow(0.8, steps);
    const PlotTime at = frame_.timeAt(event->position().x() * scale_);
    const auto span = static_cast<double>(shownTo_ - shownFrom_);
    const double share = span > 0 ? static_cast<double>(at - shownFrom_) / span : 0.5;
    const double newSpan = span * factor;
    const auto from = static_cast<PlotTime>(static_cast<double>(at) - newSpan * share);
    zoomTo(from, from + static_cast<PlotTime>(newSpan));
    event->accept();
}

void HistoryPlotView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && mode_ == Mode::Series)
        dragStartX_ = dragNowX_ = event->position().toPoint().x();
}

void HistoryPlotView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (dragStartX_ >= 0) {
        dragNowX_ = pos.x();
        update();
        return;
    }
    const QString tip = tipAt(pos);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(event->globalPosition().toPoint(), tip, this);
}

void HistoryPlotView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || dragStartX_ < 0) return;
    const int start = dragStartX_;
    const int end = event->position().toPoint().x();
    dragStartX_ = dragNowX_ = -1;
    // A click is no drag: a few pixels at least.
    if (std::abs(end - start) >= 5) {
        ensureDrawn();
        zoomTo(frame_.timeAt(std::min(start, end) * scale_),
               frame_.timeAt(std::max(start, end) * scale_));
    }
    update();
}

void HistoryPlotView::mouseDoubleClickEvent(QMouseEvent*) {
    zoomOut();
}

}  // namespace kestrova::ui

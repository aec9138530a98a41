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

void HistoryPlotView::setPoints(std::vector<TimeValue> points, PlotTime from, PlotTime to,
                                const QString& title, const QString& unit, PointText pointText) {
    points_ = std::move(points);
    from_ = shownFrom_ = from;
    to_ = shownTo_ = to;
    title_ = title.toStdString();
    unit_ = unit.toStdString();
    pointText_ = std::move(pointText);
    redraw();
}

void HistoryPlotView::zoomTo(PlotTime from, PlotTime to) {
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
}

void HistoryPlotView::zoomOut() {
    zoomTo(from_, to_);
}

void HistoryPlotView::redraw() {
    scale_ = devicePixelRatioF();
    const QSize size = this->size() * scale_;
    if (size.isEmpty()) return;
    QImageSurface surface(size, 9.0);
    HistoryPlotRequest request;
    request.title = title_;
    request.unit = unit_;
    request.from = shownFrom_;
    request.to = shownTo_;
    request.widthPx = size.width();
    request.heightPx = size.height();
    request.scale = scale_;
    frame_ = DrawHistoryPlot(surface, request, points_);
    picture_ = surface.image();
    update();
}

long HistoryPlotView::pointAt(QPoint pos) const {
    const double x = pos.x() * scale_ - frame_.left;
    const double y = pos.y() * scale_;
    const double reach = kPickDistancePx * scale_;
    long best = -1;
    double bestDistance = reach;
    // Columns are sorted by x; only those within reach can hold the point.
    auto it = std::lower_bound(frame_.columns.begin(), frame_.columns.end(), x - reach,
                               [](const PlotColumn& c, double value) { return c.x < value; });
    for (; it != frame_.columns.end() && it->x <= x + reach; ++it) {
        const double dx = it->x + 0.5 - x;
        const std::pair<double, std::size_t> candidates[] = {{it->first, it->firstIndex},
                                                             {it->last, it->lastIndex},
                                                             {it->low, it->lowIndex},
                                                             {it->high, it->highIndex}};
        for (const auto& [value, index] : candidates) {
            const double distance = std::hypot(dx, frame_.yOf(value) - y);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<long>(index);
            }
        }
        // Between the lowest and the highest value of a column the stroke itself is hit.
        if (best < 0 && std::fabs(dx) <= reach && y >= frame_.yOf(it->high) &&
            y <= frame_.yOf(it->low)) {
            best = static_cast<long>(y < (frame_.yOf(it->high) + frame_.yOf(it->low)) / 2
                                         ? it->highIndex
                                         : it->lowIndex);
        }
    }
    return best;
}

void HistoryPlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QImage shown = picture_;
    shown.setDevicePixelRatio(scale_);
    painter.drawImage(QPoint(0, 0), shown);
    if (dragStartX_ >= 0 && dragNowX_ >= 0) {
        const QRect band(QPoint(std::min(dragStartX_, dragNowX_), int(frame_.top / scale_)),
                         QPoint(std::max(dragStartX_, dragNowX_), int(frame_.bottom / scale_)));
        painter.fillRect(band, QColor(0, 90, 200, 50));
        painter.setPen(QColor(0, 90, 200));
        painter.drawRect(band);
    }
}

void HistoryPlotView::resizeEvent(QResizeEvent*) {
    redraw();
}

void HistoryPlotView::wheelEvent(QWheelEvent* event) {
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
    if (event->button() == Qt::LeftButton)
        dragStartX_ = dragNowX_ = event->position().toPoint().x();
}

void HistoryPlotView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (dragStartX_ >= 0) {
        dragNowX_ = pos.x();
        update();
        return;
    }
    const long index = pointAt(pos);
    if (index < 0 || !pointText_) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(event->globalPosition().toPoint(),
                       pointText_(static_cast<std::size_t>(index)), this);
}

void HistoryPlotView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || dragStartX_ < 0) return;
    const int start = dragStartX_;
    const int end = event->position().toPoint().x();
    dragStartX_ = dragNowX_ = -1;
    // A click is no drag: a few pixels at least.
    if (std::abs(end - start) >= 5) {
        zoomTo(frame_.timeAt(std::min(start, end) * scale_),
               frame_.timeAt(std::max(start, end) * scale_));
    }
    update();
}

void HistoryPlotView::mouseDoubleClickEvent(QMouseEvent*) {
    zoomOut();
}

}  // namespace kestrova::ui

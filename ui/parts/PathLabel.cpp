/*
 * Draws a label's path elided in the middle to fit the width it has. setPath stores the whole path
 * as both text and tooltip, shownText elides it to the contents width less the margins, and
 * paintEvent paints that instead of the full text.
 */
#include "ui/parts/PathLabel.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace kestrova::ui {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Ignored horizontally: the label takes whatever width the layout gives it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void PathLabel::setPath(const QString& path) {
    setText(path);
    setToolTip(path);
}

QString PathLabel::shownText() const {
    const int width = contentsRect().width() - 2 * margin();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, std::max(width, 0));
}

void PathLabel::paintEvent(QPaintEvent* event) {
    // Calls QFrame's paintEvent, which draws only the border, instead of QLabel's, which would
    // draw the unelided text.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

}  // namespace kestrova::ui

#include "moc_PathLabel.cpp"

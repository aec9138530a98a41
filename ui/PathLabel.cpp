/*
 * The Ignored horizontal policy lets the label shrink below its text; setPath keeps the full path
 * in path() and the tooltip.
 */
#include "ui/PathLabel.h"

namespace kestrova::ui {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("TlmFile"));
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void PathLabel::setPath(const QString& path) {
    path_ = path;
    setText(path);
    setToolTip(path);
}

}  // namespace kestrova::ui

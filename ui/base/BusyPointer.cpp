#include "ui/base/BusyPointer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>

namespace kestrova::ui {

namespace {
// Swallows user input on its way to any window of the program.
class InputDropper : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }
};
// Only the outermost busy pointer, ending outside any drawing, lets the queued events
// through: handled inside the work of another, or inside a drawing, an event could change
// what that work or drawing is using.
int busyPointersAlive = 0;
int drawingsUnderWay = 0;
}  // namespace

BusyPointer::BusyPointer() : inputDropper_(std::make_unique<InputDropper>()) {
    ++busyPointersAlive;
    QCoreApplication::instance()->installEventFilter(inputDropper_.get());
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer() {
    // Input that arrived while busy still waits in the queue; deliver it now, into the
    // filter, so that none of it reaches a window later.
    if (--busyPointersAlive == 0 && drawingsUnderWay == 0) QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(inputDropper_.get());
    QGuiApplication::restoreOverrideCursor();
}

DrawingUnderWay::DrawingUnderWay() {
    ++drawingsUnderWay;
}

DrawingUnderWay::~DrawingUnderWay() {
    --drawingsUnderWay;
}

}  // namespace kestrova::ui

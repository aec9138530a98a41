#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "ui/base/BusyPointer.h"

namespace kestrova::ui {
namespace {

// A click on button as it waits in the event queue until the program gets to it.
void queueClick(QPushButton& button) {
    const QPointF centre = QRectF(button.rect()).center();
    const QPointF global = button.mapToGlobal(centre);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            &button,
            new QMouseEvent(type, centre, global, Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
    }
}

void queueKey(QWidget& widget, Qt::Key key, const QString& text) {
    QCoreApplication::postEvent(&widget,
                                new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(&widget,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

TEST(BusyPointer, DropsTheInputMadeWhileBusyAndTakesTheNext) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Graph"), &window);
    auto* name = new QLineEdit(&window);
    name->move(0, 40);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    name->setFocus();
    QCoreApplication::processEvents();

    {
        BusyPointer busy;
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        queueClick(*button);
        queueKey(*name, Qt::Key_A, QStringLiteral("a"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    queueClick(*button);
    queueKey(*name, Qt::Key_B, QStringLiteral("b"));
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(name->text(), QStringLiteral("b"));
}

// Work inside other work, or inside a drawing, must not have the queued events handled
// under it: they wait for the outermost busy pointer, which drops the input among them.
TEST(BusyPointer, LetsTheQueuedEventsThroughOnlyWhenTheOutermostEndsOutsideADrawing) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Graph"), &window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    QCoreApplication::processEvents();

    bool queuedCallRan = false;
    const auto queueCall = [&] {
        QMetaObject::invokeMethod(
            &window, [&] { queuedCallRan = true; }, Qt::QueuedConnection);
    };
    {
        BusyPointer outer;
        {
            BusyPointer inner;
            queueClick(*button);
            queueCall();
        }
        EXPECT_FALSE(queuedCallRan);
    }
    EXPECT_TRUE(queuedCallRan);
    EXPECT_EQ(clicks, 0);

    queuedCallRan = false;
    {
        const DrawingUnderWay drawing;
        {
            BusyPointer busy;
            queueCall();
        }
        EXPECT_FALSE(queuedCallRan);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(queuedCallRan);
}

}  // namespace
}  // namespace kestrova::ui

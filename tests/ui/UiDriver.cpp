/*
 * Helpers for the UI tests, built around Script, which keeps an ordered queue of steps. A Script
 * polls every few milliseconds for the active modal window and runs the front step's action once
 * that window's object name matches. A second timer fails the test and unwinds modal loops when
 * steps stall. The other helpers find named children and click, pick or type in them, read message
 * boxes, read and write files, make a temporary folder current, list menu captions and item names,
 * and record each distinct state of the progress window.
 */
#include "UiDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "TestFiles.h"
#include "ui/base/Placement.h"

namespace kestrova::ui::test {

namespace {
// kGuardMs times kGuardTicks gives 20 seconds before a stalled script fails.
constexpr int kPollMs = 5;
constexpr int kGuardMs = 100;
constexpr int kGuardTicks = 200;  // a step that has not come after this long never will
}  // namespace

Script::Script() {
    // Both timers use this as their context, so they do not fire once the Script is destroyed.
    QTimer::singleShot(kPollMs, this, &Script::poll);
    QTimer::singleShot(kGuardMs, this, &Script::guard);
}

Script::~Script() {
    // Any step still queued when the script goes out of scope is reported by window name.
    EXPECT_TRUE(steps_.empty()) << "steps never run: " << pending().join(", ").toStdString();
}

Script& Script::when(const QString& windowName, Action action) {
    steps_.push_back({windowName, std::move(action)});
    return *this;
}

QStringList Script::pending() const {
    QStringList names;
    for (const Step& step : steps_) names << step.windowName;
    return names;
}

void Script::poll() {
    // Each poll is a timer of its own, so polling goes on inside the modal loops that a
    // step's action opens.
    QTimer::singleShot(kPollMs, this, &Script::poll);
    QWidget* active = QApplication::activeModalWidget();
    // Nothing to do until a visible modal window is active.
    if (steps_.empty() || active == nullptr || !active->isVisible()) return;
    // Only the front step is compared, so a window that belongs to a later step is ignored until
    // the earlier steps have run.
    if (active->objectName() != steps_.front().windowName) return;
    const Step step = steps_.front();
    // The step is removed before its action runs. The action may open a modal loop in which poll
    // fires again, and it must not rerun this step.
    steps_.pop_front();
    step.action(active);
}

void Script::guard() {
    QTimer::singleShot(kGuardMs, this, &Script::guard);
    // Ticks are never reset, so the limit covers the Script's whole life, not just the time since
    // the last step.
    if (++guardTicks_ < kGuardTicks) return;
    // On reaching the limit the test fails once, and clearing the steps keeps the destructor from
    // reporting them again.
    if (guardTicks_ == kGuardTicks) {
        ADD_FAILURE() << "a window waited too long; steps left: "
                      << pending().join(", ").toStdString();
        steps_.clear();
        // Ends every modal loop and a main loop the test may run.
        QCoreApplication::exit(1);
    }
    // From the limit on, each tick rejects whatever modal dialog is active, so stalled windows
    // keep closing.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
}

bool IsCentred(const QWidget* window, double verticalDivisor) {
    // pos() is the frame's top-left, so it is compared with the centred top-left computed from the
    // frame size.
    return window->pos() == CentredTopLeft(window->screen()->geometry(),
                                           window->frameGeometry().size(), verticalDivisor);
}

void Click(QWidget* window, const QString& name) {
    // Child has already recorded a failure when the button is missing; the click is then skipped.
    if (auto* button = Child<QAbstractButton>(window, name)) button->click();
}

void Trigger(QWidget* window, const QString& name) {
    if (auto* action = Child<QAction>(window, name)) action->trigger();
}

void PickFile(QWidget* fileWindow, const QString& name) {
    // Only selects the entry; confirming is left to the caller, for example by clicking OkFile.
    auto* list = Child<QListWidget>(fileWindow, QStringLiteral("File1"));
    if (list == nullptr) return;
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    // A missing or repeated entry stops the helper here; the ASSERT returns from this function
    // only.
    ASSERT_EQ(items.size(), 1) << "not listed: " << name.toStdString();
    list->setCurrentItem(items.first());
}

void TypeName(QWidget* fileWindow, const QString& name) {
    if (auto* box = Child<QLineEdit>(fileWindow, QStringLiteral("NowFile"))) box->setText(name);
}

QStringList ListedFiles(QWidget* fileWindow) {
    QStringList names;
    if (auto* list = Child<QListWidget>(fileWindow, QStringLiteral("File1"))) {
        for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    }
    return names;
}

Script::Action ReadMessage(SeenMessage* seen) {
    return [seen](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr);
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->detail = box->detailedText();
        // Closes the box through its OK button, so the modal loop waiting on it returns.
        box->button(QMessageBox::Ok)->click();
    };
}

QByteArray ReadAll(const QString& path) {
    // A missing file gives an empty, null array instead of an error.
    if (!QFile::exists(path)) return {};
    return QByteArray::fromStdString(kestrova::testing::ReadFileBytes(path.toStdString()));
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile destructor closes the file and flushes what was written.
    file.write(bytes);
}

TempCurrentFolder::TempCurrentFolder() : previous_(QDir::currentPath()) {
    // From here on, relative paths in the test resolve inside the temporary folder.
    QDir::setCurrent(dir_.path());
}

TempCurrentFolder::~TempCurrentFolder() {
    // Restored in the destructor body, before the temporary folder member is destroyed.
    QDir::setCurrent(previous_);
}

void TempCurrentFolder::addFixture(const QString& name) const {
    // KESTROVA_FIXTURES is a path fixed at build time; the fixture is copied under the same name.
    WriteAll(file(name), ReadAll(QStringLiteral(KESTROVA_FIXTURES "/") + name));
}

QByteArray SampleReport() {
    return ReadAll(QStringLiteral(KESTROVA_FIXTURES "/sample12.report"));
}

QStringList MenuCaptions(const QList<QAction*>& actions, const QString& prefix) {
    QStringList captions;
    for (QAction* action : actions) {
        captions << prefix + action->text();
        if (action->menu() != nullptr) {
            // Sub-menu items get the parent's caption and ">" added to their prefix, at any depth.
            captions << MenuCaptions(action->menu()->actions(), prefix + action->text() + ">");
        }
    }
    return captions;
}

namespace {
// Collects the object names of leaf items only; actions that open sub-menus are descended into,
// not listed.
void collectItemNames(const QMenu* menu, QStringList& names) {
    for (const QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            collectItemNames(action->menu(), names);
        } else {
            names << action->objectName();
        }
    }
}
}  // namespace

QStringList MenuItemNames(QWidget* window, const QString& caption) {
    QStringList names;
    // An empty name matches any object name, so this takes the first menu bar found.
    const QMenuBar* bar = Child<QMenuBar>(window, QString());
    if (bar == nullptr) return names;
    for (const QAction* action : bar->actions()) {
        if (action->text() == caption && action->menu() != nullptr) {
            collectItemNames(action->menu(), names);
            return names;
        }
    }
    ADD_FAILURE() << "no menu " << caption.toStdString();
    return names;
}

ProgressWatch::ProgressWatch() {
    // A zero interval fires on each pass of the event loop, so a state shown for only one group is
    // still seen.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &ProgressWatch::look);
    timer_.start();
}

void ProgressWatch::look() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() != "Tlmindi" || !top->isVisible()) continue;
        const QString percent = top->findChild<QLabel*>("Label2")->text();
        // Nothing is recorded while the percentage is unchanged, so each list gets one entry per
        // shown percentage.
        if (!percents.isEmpty() && percents.last() == percent) continue;
        EXPECT_EQ(top->windowTitle(), "Indicator");
        EXPECT_EQ(top->findChild<QLabel*>("Label1")->text(), "Analyzing now. Wait a moment.");
        percents << percent;
        // Busy counts only when the override cursor is the wait cursor.
        busy << (QGuiApplication::overrideCursor() != nullptr &&
                 QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
        centred << IsCentred(top);
        barWidths << top->findChild<QLabel*>("Label4")->width();
        // Overwritten on each record, so it holds the width from the latest state.
        frameWidth = top->findChild<QLabel*>("Label3")->width();
    }
}

}  // namespace kestrova::ui::test

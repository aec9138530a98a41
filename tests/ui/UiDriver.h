#pragma once

// Drives modal windows from a test: a script of steps, each waiting for a modal window
// with a given object name to be active and then acting on it like a user would.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

#include <gtest/gtest.h>

class QAction;

namespace kestrova::ui::test {

class Script : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    Script();
    ~Script() override;

    // Adds a step: once the active modal window is named windowName, run action on it.
    Script& when(const QString& windowName, Action action);

    // Steps not run yet, by window name.
    QStringList pending() const;

private:
    struct Step {
        QString windowName;
        Action action;
    };
    void poll();
    void guard();

    std::deque<Step> steps_;
    int guardTicks_ = 0;
};

// Finds the child of window named name, failing the test when there is none.
template <typename T>
T* Child(QWidget* window, const QString& name) {
    T* child = window->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << "no " << name.toStdString();
    return child;
}

// Whether window, frame included, stands where the centring rule puts it on its screen.
bool IsCentred(const QWidget* window, double verticalDivisor = 2.0);

// Clicks the button named name in window.
void Click(QWidget* window, const QString& name);

// Triggers the action (a menu item) named name in window.
void Trigger(QWidget* window, const QString& name);

// Selects the entry name of the file list File1 of a file window, as a click does.
void PickFile(QWidget* fileWindow, const QString& name);

// Types name into the name box NowFile of a file window.
void TypeName(QWidget* fileWindow, const QString& name);

// The entries of the file list File1 of a file window.
QStringList ListedFiles(QWidget* fileWindow);

// The text and detailed text of a message box, after which its OK is clicked.
struct SeenMessage {
    QString title;
    QString text;
    QString detail;
};
Script::Action ReadMessage(SeenMessage* seen);

// The captions of a menu's actions and of its sub-menus' actions, each sub-menu item
// written after its menu's caption and ">" ("Select(&L)>Current>Solar Current").
QStringList MenuCaptions(const QList<QAction*>& actions, const QString& prefix = {});

// The object names of the items of window's menu-bar menu captioned caption, the items of
// its sub-menus included; fails the test when there is no such menu.
QStringList MenuItemNames(QWidget* window, const QString& caption);

// The contents of a file, or a null array when there is none.
QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);

// A temporary folder made the process's current folder for the life of the object.
class TempCurrentFolder {
public:
    TempCurrentFolder();
    ~TempCurrentFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Copies a fixture into the folder.
    void addFixture(const QString& name) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Records what the progress window shows, on every pass of the event loop, which the
// decode runs once per group: its percentages, whether the busy pointer was up and the
// window centred, and the width of its bar against its frame.
class ProgressWatch : public QObject {
public:
    ProgressWatch();
    QStringList percents;
    QList<bool> busy;
    QList<bool> centred;
    QList<int> barWidths;
    int frameWidth = 0;

private:
    void look();
    QTimer timer_;
};

// The twelve-line sample's report as the decoder makes it.
QByteArray SampleReport();

}  // namespace kestrova::ui::test

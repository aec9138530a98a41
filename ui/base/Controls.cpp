#include "ui/base/Controls.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kestrova::ui {

void MakeReadOnlyBox(QPlainTextEdit* box) {
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QFont FixedPitchFont(double pointSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    return font;
}

QLabel* NamedLabel(const QString& caption, const QString& name, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* NamedButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QMenuBar* MenuBarOf(QMainWindow* window) {
    // With no folder to look in, Qt finds no plugin; the folders it has looked in already
    // are not looked in again when they come back, so the plugins found stay loaded.
    const QStringList pluginFolders = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    QMenuBar* bar = window->menuBar();
    QCoreApplication::setLibraryPaths(pluginFolders);
    return bar;
}

}  // namespace kestrova::ui

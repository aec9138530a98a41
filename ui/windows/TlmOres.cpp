/*
 * Builds the modal line graph window. The constructor draws the axes and, when the run's Title
 * names a channel, that channel's trace, through drawing_, which writes each stroke to both
 * surface_ and shownSurface_. The channel menu redraws from a cleared picture. Save asks the file
 * window for a name and writes surface_ as BMP, and Print sends the same image together with the
 * data file's name. OpenLineGraph makes the window, gives it the data file, then blocks in exec().
 */
#include "ui/windows/TlmOres.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QVBoxLayout>

#include "ui/base/Messages.h"
#include "ui/base/Placement.h"
#include "ui/base/ProgramEnd.h"
#include "ui/parts/ChannelMenu.h"
#include "ui/parts/SavePicture.h"
#include "ui/printing/PrintPicture.h"
#include "ui/state/AppState.h"
#include "ui/state/FileLogic.h"
#include "ui/windows/TlmOpSv.h"

namespace kestrova::ui {

TlmOres::TlmOres(AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      state_(state),
      surface_(QSize(kOresenWidthPx, kOresenHeightPx), kOresenFontPt),
      shownSurface_(QSize(kOresenWidthPx, kOresenHeightPx), kOresenFontPt, devicePixelRatioF()),
      drawing_(surface_, shownSurface_),
      menuBar_(new QMenuBar(this)),
      picture_(new QLabel(this)) {
    setObjectName(QStringLiteral("TlmOres"));
    setWindowTitle(QStringLiteral("kestrova Linegraph"));
    picture_->setObjectName(QStringLiteral("Picture"));
    picture_->setFixedSize(kOresenWidthPx, kOresenHeightPx);

    createMenus();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(picture_);

    // A new window is blank white, so the frame goes on without clearing first.
    DrawOresenAxes(drawing_, state_.store);
    if (const OresenChannel* channel = FindOresenChannelByTitle(state_.Title.toStdString())) {
        DrawOresenTrace(drawing_, state_.store, *channel);
    }
    showPicture();

    // Set after the layout holds the menu bar and the fixed-size picture, so the window is exactly
    // the picture plus its menu.
    setFixedSize(sizeHint());
    CentreOnScreen(this);
}

void TlmOres::createMenus() {
    QMenu* select = menuBar_->addMenu(QStringLiteral("Select(&L)"));
    select->setObjectName(QStringLiteral("Oresen"));
    const auto itemOfSlot = [](int slot) { return ChannelItemFromTable(OresenChannels, slot); };
    const auto entries = GraphSelectMenuEntries(itemOfSlot, QStringLiteral("Temperrature"));
    // Each entry's channel is looked up once here by the action's object name and captured, so a
    // click only redraws.
    for (QAction* action : AddChannelEntries(select, entries)) {
        const OresenChannel* channel =
            FindOresenChannelByMenuItem(action->objectName().toStdString());
        connect(action, &QAction::triggered, this,
                [this, channel] { onChannelItemTriggered(*channel); });
    }

    // A table lets one loop give each menu bar command its object name, caption and member
    // handler; the object names stay plain while the captions carry the shortcut letter.
    struct Command {
        const char* name;
        const char* caption;
        void (TlmOres::*handler)();
    };
    const Command commands[] = {
        {"Save", "Save(&S)", &TlmOres::onSaveTriggered},
        {"Print", "Print(&P)", &TlmOres::onPrintTriggered},
        {"Back", "Cancel(&C)", &TlmOres::onBackTriggered},
        {"End", "Exit(&E)", &TlmOres::onEndTriggered},
    };
    for (const Command& command : commands) {
        QAction* action = menuBar_->addAction(QString::fromLatin1(command.caption));
        action->setObjectName(QString::fromLatin1(command.name));
        connect(action, &QAction::triggered, this, command.handler);
    }
}

void TlmOres::showPicture() {
    picture_->setPixmap(QPixmap::fromImage(shownSurface_.image()));
}

void TlmOres::onChannelItemTriggered(const OresenChannel& channel) {
    // Unlike the first drawing, the picture already holds a trace, so it is cleared before the
    // axes go back on.
    drawing_.clear();
    DrawOresenAxes(drawing_, state_.store);
    DrawOresenTrace(drawing_, state_.store, channel);
    showPicture();
}

void TlmOres::onSaveTriggered() {
    // No extension is added to the name, so the user is reminded to type one.
    ShowNotice(this, QStringLiteral("BMP file extension !"));
    {
        // Scoped so the file window is destroyed before the picture is written.
        TlmOpSv fileWindow(state_, this);
        fileWindow.Prepare(kModeOres, QStringLiteral("kestrova Save with BMP"));
        // Only OK hands a name back; cancelling leaves nowFile_ empty and nothing is saved.
        if (fileWindow.exec() == QDialog::Accepted) nowFile_ = fileWindow.handedName();
    }
    // The file window made its folder the current one; the name is relative to it.
    if (!nowFile_.isEmpty()) SavePictureAs(this, surface_.image(), nowFile_, PictureFormat::Bmp);
    nowFile_.clear();
}

void TlmOres::onPrintTriggered() {
    // Prints surface_, at one pixel per window pixel, not the screen-scaled picture.
    ChooseAndPrintPicture(this, state_.printer(), surface_.image(), dataFile_);
}

void TlmOres::onBackTriggered() {
    reject();
}

void TlmOres::onEndTriggered() {
    EndProgram();
}

void OpenLineGraph(AppState& state, QWidget* opener, const QString& dataFilePath) {
    // The window lives on the stack and exec() returns only when it is closed, so its surfaces go
    // with it.
    TlmOres window(state, opener);
    window.setDataFile(dataFilePath);
    window.exec();
}

}  // namespace kestrova::ui

#include "moc_TlmOres.cpp"

/*
 * Builds the bar-graph window for the decoded store: a path row, a text box for the bars and a
 * column of seven buttons, with a menu bar that repeats ALL, Select and Line. ALL or a channel
 * from the Select menu fills the box and text_, and Save and Print refuse until text_ holds
 * something. Choosing a channel also sets AppState::Title, which the line graph depends on: Line
 * refuses without it, and ALL and Cancel clear it. For a file of more than one group, choosing a
 * channel asks through TlmMsgp whether to open the line graph at once.
 */
#include "ui/windows/TlmGrph.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphs/TlmGphA.h"
#include "ui/base/BusyPointer.h"
#include "ui/base/Controls.h"
#include "ui/base/Keys.h"
#include "ui/base/Messages.h"
#include "ui/base/Placement.h"
#include "ui/base/ProgramEnd.h"
#include "ui/parts/ChannelMenu.h"
#include "ui/parts/PathLabel.h"
#include "ui/parts/ReportBox.h"
#include "ui/printing/PrintText.h"
#include "ui/state/AppState.h"
#include "ui/state/FileLogic.h"
#include "ui/windows/TlmMsgp.h"
#include "ui/windows/TlmOpSv.h"
#include "ui/windows/TlmOres.h"

namespace kestrova::ui {

namespace {
constexpr double kButtonPointSize = 11.25;
// Text1's 7515 x 5715 twips and the buttons' 1095 x 705 twips at 96 dots per inch.
constexpr int kTextWidthPx = 501;
// At 96 dots per inch a pixel is 15 twips, so 7515 x 5715 twips become 501 x 381 pixels.
constexpr int kTextHeightPx = 381;
constexpr int kShrunkTextHeightPx = 80;
// Likewise, 1095 x 705 twips give 73 x 47 pixels, and the 780-twip drop below gives 52 pixels.
constexpr int kButtonWidthPx = 73;
constexpr int kButtonHeightPx = 47;
// The buttons start 780 twips below the top of Text1.
constexpr int kButtonsDropPx = 52;
}  // namespace

TlmGrph::TlmGrph(AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      state_(state) {
    setObjectName(QStringLiteral("TlmGrph"));
    setWindowTitle(QStringLiteral("kestrova Bargraph"));
    setSizeGripEnabled(true);
    createWidgets();
    createMenus();
    layOutWidgets();
    connectWidgets();
    // The size is taken while the box still has its full 501 x 381 minimum, before the minimum
    // height drops to 80 pixels, so the window opens at full size.
    resize(sizeHint());
    // On a screen too small for the whole graph the text box gives up lines.
    text1_->setMinimumHeight(kShrunkTextHeightPx);
    CentreOnScreen(this);
}

void TlmGrph::createWidgets() {
    QFont bold = FixedPitchFont(kButtonPointSize);
    bold.setBold(true);
    label1_ = NamedLabel(QStringLiteral(": File Name"), QStringLiteral("Label1"), this);
    label1_->setFont(bold);
    tlmFile_ = new PathLabel(this);
    tlmFile_->setObjectName(QStringLiteral("TlmFile"));
    // The path in the fixed-pitch font of the bars below it.
    tlmFile_->setFont(FixedPitchFont(kReportPointSize));
    tlmFile_->setFrameStyle(QFrame::Panel | QFrame::Plain);
    tlmFile_->setMinimumHeight(tlmFile_->sizeHint().height() + 8);
    text1_ = new ReportBox(this);
    text1_->setMinimumSize(kTextWidthPx, kTextHeightPx);

    allComd_ = NamedButton(QStringLiteral("ALL"), QStringLiteral("AllComd"), this);
    seleComd_ = NamedButton(QStringLiteral("Select"), QStringLiteral("SeleComd"), this);
    saveComd_ = NamedButton(QStringLiteral("Save"), QStringLiteral("SaveComd"), this);
    prntComd_ = NamedButton(QStringLiteral("Print"), QStringLiteral("PrntComd"), this);
    oresenComd_ = NamedButton(QStringLiteral("Line"), QStringLiteral("OresenComd"), this);
    noFile_ = NamedButton(QStringLiteral("Cancel"), QStringLiteral("NoFile"), this);
    endComd_ = NamedButton(QStringLiteral("Exit"), QStringLiteral("EndComd"), this);
    // buttons() gives one order, used here for styling and in layOutWidgets for the column, so a
    // new button needs adding only there.
    for (QPushButton* button : buttons()) {
        button->setFont(bold);
        button->setAutoDefault(false);
        button->setMinimumSize(kButtonWidthPx, kButtonHeightPx);
    }
}

void TlmGrph::layOutWidgets() {
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(16);
    fileRow->addWidget(tlmFile_, 3);
    // The path takes three parts of the row's width and the caption two.
    fileRow->addWidget(label1_, 2);

    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->setSpacing(2);
    buttonColumn->addSpacing(kButtonsDropPx);
    for (QPushButton* button : buttons()) buttonColumn->addWidget(button);
    buttonColumn->addStretch();

    auto* layout = new QGridLayout(this);
    // A QDialog has no menu bar of its own, so the bar goes in through setMenuBar, and the layout
    // keeps it across the top.
    layout->setMenuBar(menuBar_);
    layout->setContentsMargins(28, 12, 20, 12);
    layout->setHorizontalSpacing(24);
    layout->setVerticalSpacing(20);
    layout->addLayout(fileRow, 0, 0);
    layout->addWidget(text1_, 1, 0);
    layout->addLayout(buttonColumn, 1, 1);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(1, 1);
}

void TlmGrph::connectWidgets() {
    connect(allComd_, &QPushButton::clicked, this, &TlmGrph::onAllComdClicked);
    connect(seleComd_, &QPushButton::clicked, this, &TlmGrph::onSeleComdClicked);
    connect(saveComd_, &QPushButton::clicked, this, &TlmGrph::onSaveComdClicked);
    connect(prntComd_, &QPushButton::clicked, this, &TlmGrph::onPrntComdClicked);
    connect(oresenComd_, &QPushButton::clicked, this, &TlmGrph::onOresenComdClicked);
    connect(noFile_, &QPushButton::clicked, this, &TlmGrph::onNoFileClicked);
    connect(endComd_, &QPushButton::clicked, this, &TlmGrph::onEndComdClicked);
    // Escape presses Cancel, which forgets the channel; the close box keeps it.
    PressOnEscape(this, noFile_);
    LetEnterPressFocusedButton(this);
}

std::array<QPushButton*, 7> TlmGrph::buttons() const {
    return {allComd_, seleComd_, saveComd_, prntComd_, oresenComd_, noFile_, endComd_};
}

void TlmGrph::createMenus() {
    menuBar_ = new QMenuBar(this);
    QAction* all = menuBar_->addAction(QStringLiteral("   ALL(&A)"));
    all->setObjectName(QStringLiteral("A"));
    connect(all, &QAction::triggered, this, &TlmGrph::onAllComdClicked);

    s_ = menuBar_->addMenu(QStringLiteral("Select(&S)"));
    s_->setObjectName(QStringLiteral("S"));
    const auto itemOfSlot = [](int slot) { return ChannelItemFromTable(BarChannels, slot); };
    const auto entries = GraphSelectMenuEntries(itemOfSlot, QStringLiteral("Temperature"));
    for (QAction* action : AddChannelEntries(s_, entries)) {
        // Each action's object name is the key that finds its channel; the lambda keeps the
        // channel pointer looked up once here.
        const BarChannel* channel = FindBarChannel(action->objectName().toStdString());
        connect(action, &QAction::triggered, this,
                [this, channel] { onChannelItemTriggered(*channel); });
    }

    QAction* line = menuBar_->addAction(QStringLiteral("Line(&L)"));
    line->setObjectName(QStringLiteral("Oresen"));
    connect(line, &QAction::triggered, this, &TlmGrph::onOresenComdClicked);
}

void TlmGrph::setDataFile(const QString& path) {
    tlmFile_->setPath(path);
}

void TlmGrph::showText(const QString& text) {
    text_ = text;
    text1_->showText(text);
}

bool TlmGrph::haveGraph() {
    if (!text_.isEmpty()) return true;
    ShowMessage(this, QStringLiteral("Press Select button."));
    return false;
}

void TlmGrph::onChannelItemTriggered(const BarChannel& channel) {
    // The channel's title is read as Latin-1 bytes into Title, which marks that a channel was
    // chosen.
    state_.Title = QString::fromLatin1(channel.title().data(), qsizetype(channel.title().size()));
    showText(QString::fromStdString(BuildChannelBarText(state_.store, channel)));
    // tag_ is cleared so that an answer left from an earlier question cannot open the line graph.
    tag_.clear();
    // A line needs two groups; a file of one group gets its bars and no question.
    if (state_.store.LastGroup == 0) return;
    {
        // TlmMsgp writes the answer into tag_; the block destroys the question before the line
        // graph opens.
        TlmMsgp question(tag_, this);
        question.exec();
    }
    if (tag_ == kAnswerYes) OpenLineGraph(state_, this, tlmFile_->text());
}

void TlmGrph::onAllComdClicked() {
    // ALL clears Title, so pressing Line afterwards asks for a channel first.
    state_.Title.clear();
    // The busy pointer lasts until the bars of every channel are built and shown.
    BusyPointer busy;
    showText(QString::fromStdString(BuildAllBarText(state_.store)));
}

void TlmGrph::onSeleComdClicked() {
    s_->popup(QCursor::pos());
}

void TlmGrph::onSaveComdClicked() {
    if (!haveGraph()) return;
    TlmOpSv fileWindow(state_, this);
    fileWindow.Prepare(kModeGraph, QStringLiteral("kestrova Save with filename"));
    fileWindow.setTextToSave(text_);
    fileWindow.exec();
}

void TlmGrph::onPrntComdClicked() {
    if (!haveGraph()) return;
    ChooseAndPrintText(this, state_.printer(), text_, tlmFile_->text());
}

void TlmGrph::onOresenComdClicked() {
    // LastGroup 0 means the first group is also the last, which is too few for a line.
    if (state_.store.LastGroup == 0) {
        ShowMessage(this, QStringLiteral("Select the datafile over two data."));
        return;
    }
    // An empty Title means no channel is chosen: none has been picked yet, or ALL or Cancel has
    // been pressed since.
    if (state_.Title.isEmpty()) {
        ShowMessage(this, QStringLiteral("Press Select button."));
        return;
    }
    OpenLineGraph(state_, this, tlmFile_->text());
}

void TlmGrph::onNoFileClicked() {
    // Title is cleared before reject(), so a later bar graph starts with no channel chosen.
    state_.Title.clear();
    reject();
}

void TlmGrph::onEndComdClicked() {
    EndProgram();
}

void OpenBarGraph(AppState& state, QWidget* opener, const QString& dataFilePath) {
    // The window is modal on the stack and gone when exec() returns; each button press reads the
    // store as it stands at that moment.
    TlmGrph window(state, opener);
    window.setDataFile(dataFilePath);
    window.exec();
}

}  // namespace kestrova::ui

#include "moc_TlmGrph.cpp"

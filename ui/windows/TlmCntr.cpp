/*
 * Builds the main window: three large buttons beside the satellite picture, a row with the count
 * of passes not at the club and the file-type box, and a Help and History menu bar. Every data
 * file goes through runRoad, whether it was picked with Datafile Selection or dropped or passed in
 * through OpenDataFileLater. runRoad lets only one run go at a time. The file-type box writes its
 * text into AppState::filePattern on every change, and AppState's signals keep the hidden file
 * label and the club count current.
 */
#include "ui/windows/TlmCntr.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "kestrova/Version.h"
#include "ui/base/Controls.h"
#include "ui/base/Keys.h"
#include "ui/base/Placement.h"
#include "ui/base/ProgramEnd.h"
#include "ui/help/TlmHlfo.h"
#include "ui/help/TlmHlpe.h"
#include "ui/help/TlmHlvr.h"
#include "ui/parts/SatellitePicture.h"
#include "ui/state/AppState.h"
#include "ui/windows/ArchiveSettingsWindow.h"
#include "ui/windows/DataFileRoad.h"
#include "ui/windows/TlmHist.h"

namespace kestrova::ui {

namespace {
// The disabled title item is this many characters wide, spaces after the version.
constexpr int kTitleItemWidth = 63;
}  // namespace

TlmCntr::TlmCntr(AppState& state, QWidget* parent) : QMainWindow(parent), state_(state) {
    setObjectName(QStringLiteral("TlmCntr"));
    setWindowTitle(QStringLiteral("KS-41 PSK Telemetry Analysis Ver" KESTROVA_VERSION));
    createWidgets();
    createMenus();
    layOutWidgets();
    connectWidgets();
    // addItems already made index 0 current, so this call emits no change signal; the direct call
    // after it is what puts "*.*" into filePattern at start.
    combo1_->setCurrentIndex(0);
    onCombo1TextChanged();
    resize(sizeHint());
    CentreOnScreen(this);
}

void TlmCntr::createWidgets() {
    openComd_ = NamedButton(QStringLiteral("Datafile Selection"), QStringLiteral("OpenComd"), this);
    endComd_ = NamedButton(QStringLiteral("Exit"), QStringLiteral("EndComd"), this);
    helpComd_ = NamedButton(QStringLiteral("Help"), QStringLiteral("HelpComd"), this);
    QFont large = font();
    large.setBold(true);
    // The three main buttons get a bold font 1.35 times the window's size; for example, a 9-point
    // font becomes 12.15 points.
    large.setPointSizeF(large.pointSizeF() * 1.35);
    for (QPushButton* button : {openComd_, endComd_, helpComd_}) {
        button->setFont(large);
        button->setMinimumSize(210, 60);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }

    image1_ = new SatelliteLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setMinimumSize(261, 225);
    image1_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    combo1_ = new QComboBox(this);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setEditable(true);
    combo1_->addItems({QStringLiteral("*.*"), QStringLiteral("*.txt")});
    // NoInsert keeps a typed pattern out of the list, but the typed text still becomes the
    // pattern.
    combo1_->setInsertPolicy(QComboBox::NoInsert);
    combo1_->setMinimumWidth(160);
    label1_ = NamedLabel(QStringLiteral("File Type :"), QStringLiteral("Label1"), this);
    label1_->setBuddy(combo1_);

    getFile_ = NamedLabel(QString(), QStringLiteral("GetFile"), this);
    // Kept hidden; connectWidgets makes it follow AppState::tlmFileChanged, so it holds the last
    // path announced.
    getFile_->hide();

    // Starts with the current count; later counts arrive through notAtClubChanged.
    clubCount_ = NamedLabel(NotAtClubText(state_.clubPusher().notAtClub()),
                            QStringLiteral("ClubCount"), this);
}

void TlmCntr::layOutWidgets() {
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(openComd_);
    buttons->addWidget(endComd_);
    buttons->addWidget(helpComd_);

    // The passes not yet at the club, where the user looks whenever back at this window.
    auto* fileType = new QHBoxLayout;
    fileType->addWidget(clubCount_);
    fileType->addStretch();
    fileType->addWidget(label1_);
    fileType->addWidget(combo1_);

    auto* central = new QWidget;
    auto* layout = new QGridLayout(central);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(10);
    // Row 0 holds the buttons and the picture, row 1 the club count and file type across both
    // columns, and row 2 the hidden path. Column 1 and row 0 take all spare room, so the picture
    // grows with the window.
    layout->addLayout(buttons, 0, 0);
    layout->addWidget(image1_, 0, 1);
    layout->addLayout(fileType, 1, 0, 1, 2);
    layout->addWidget(getFile_, 2, 0);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(0, 1);
    setCentralWidget(central);
}

void TlmCntr::connectWidgets() {
    connect(openComd_, &QPushButton::clicked, this, &TlmCntr::onOpenComdClicked);
    connect(endComd_, &QPushButton::clicked, this, &TlmCntr::onEndComdClicked);
    connect(helpComd_, &QPushButton::clicked, this, &TlmCntr::onHelpComdClicked);
    connect(combo1_, &QComboBox::currentTextChanged, this, &TlmCntr::onCombo1TextChanged);
    // The pattern follows both a pick from the list and typing in the edit field.
    connect(combo1_, &QComboBox::editTextChanged, this, &TlmCntr::onCombo1TextChanged);
    connect(&state_, &AppState::tlmFileChanged, getFile_, &QLabel::setText);
    connect(&state_.clubPusher(), &ClubPusher::notAtClubChanged, clubCount_,
            [this](int passes) { clubCount_->setText(NotAtClubText(passes)); });
    setAcceptDrops(true);
    LetEnterPressFocusedButton(this);
}

void TlmCntr::createMenus() {
    // The disabled title item's width pushes the Help menu to the right.
    QString title = QStringLiteral("  kestrova  Ver" KESTROVA_VERSION);
    // QString::resize pads the title with spaces to 63 characters, or cuts a longer one down to
    // 63.
    title.resize(kTitleItemWidth, QLatin1Char(' '));
    QAction* s = MenuBarOf(this)->addAction(title);
    s->setObjectName(QStringLiteral("S"));
    s->setEnabled(false);

    h_ = menuBar()->addMenu(QStringLiteral("Help"));
    h_->setObjectName(QStringLiteral("H"));
    QAction* hlpe = h_->addAction(QStringLiteral("How to use"));
    hlpe->setObjectName(QStringLiteral("Hlpe"));
    h_->addSeparator();
    QAction* info = h_->addAction(QStringLiteral("Information"));
    info->setObjectName(QStringLiteral("Info"));
    QAction* ver = h_->addAction(QStringLiteral("Version"));
    ver->setObjectName(QStringLiteral("Ver"));

    // The archive's history, after the items every user knows.
    QMenu* history = menuBar()->addMenu(QStringLiteral("&History"));
    history->setObjectName(QStringLiteral("History"));
    QAction* hist = history->addAction(QStringLiteral("&Channel History..."));
    hist->setObjectName(QStringLiteral("Hist"));
    QAction* settings = history->addAction(QStringLiteral("Archive &Settings..."));
    settings->setObjectName(QStringLiteral("ArchSett"));

    connect(hist, &QAction::triggered, this, &TlmCntr::onHistTriggered);
    connect(settings, &QAction::triggered, this, &TlmCntr::onArchSettTriggered);
    connect(hlpe, &QAction::triggered, this, &TlmCntr::onHlpeTriggered);
    connect(info, &QAction::triggered, this, &TlmCntr::onInfoTriggered);
    connect(ver, &QAction::triggered, this, &TlmCntr::onVerTriggered);
}

void TlmCntr::onArchSettTriggered() {
    OpenArchiveSettings(state_, this);
}

void TlmCntr::onOpenComdClicked() {
    runRoad({});
}

void TlmCntr::runRoad(const QString& pickedPath) {
    // A file dropped while a decode runs arrives between its groups; one road at a time.
    if (roadRunning_) {
        // A second request while roadRunning_ is set only beeps. The flag is cleared once
        // RunDataFileSelection returns, after its modal windows have closed.
        QApplication::beep();
        return;
    }
    roadRunning_ = true;
    RunDataFileSelection(state_, this, QStringLiteral("kestrova Datafile Selection"), pickedPath);
    roadRunning_ = false;
}

void TlmCntr::OpenDataFileLater(const QString& path) {
    // Queued, so that a drop has ended and the main window shows before the road's
    // modal windows run.
    QMetaObject::invokeMethod(
        this, [this, path] { runRoad(path); }, Qt::QueuedConnection);
}

QString TlmCntr::DroppedFile(const QMimeData* data) {
    // Null data, data without URLs, or more than one URL give empty, and so does a single URL that
    // is not a local file, such as an http link.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

void TlmCntr::dragEnterEvent(QDragEnterEvent* event) {
    // Only a drag carrying one local file is accepted, so any other drag shows as refused and
    // never reaches dropEvent.
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TlmCntr::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    // The carried data is checked again at the drop itself.
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    OpenDataFileLater(path);
}

void TlmCntr::onEndComdClicked() {
    EndProgram();
}

void TlmCntr::onHelpComdClicked() {
    // The Help button opens the same menu as the menu bar's Help, placed at the mouse pointer.
    h_->popup(QCursor::pos());
}

void TlmCntr::onHlpeTriggered() {
    TlmHlpe window(this);
    // Each help window is modal and is destroyed when exec() returns.
    window.exec();
}

void TlmCntr::onInfoTriggered() {
    TlmHlfo window(this);
    window.exec();
}

void TlmCntr::onHistTriggered() {
    OpenHistory(state_, this);
}

void TlmCntr::onVerTriggered() {
    TlmHlvr window(this);
    window.exec();
}

void TlmCntr::onCombo1TextChanged() {
    // Whatever text is in the box, typed or picked, becomes the pattern as it stands, with no
    // check.
    state_.filePattern = combo1_->currentText();
}

}  // namespace kestrova::ui

#include "moc_TlmCntr.cpp"

/*
 * The analysis dialog. setTexts fills the raw box and the report box and keeps the report, which
 * Save, Print and Graph need; each of these refuses with a message while the report is empty. The
 * constructor sizes the boxes from the fixed font's metrics and resizes the window for a 24-line
 * report. It then lowers the minimums, so a small screen can take lines away, before centring.
 * Cancel and Escape clear the store's grids and end the dialog with BackToFileWindow; Exit ends
 * the program.
 */
#include "TlmDecd.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "ChoosePrinter.h"
#include "FileLogic.h"
#include "PathLabel.h"
#include "ShownText.h"
#include "TlmOpSv.h"
#include "WindowUtil.h"

namespace kestrova::ui {

namespace {
constexpr double kTextPointSize = 9.75;
constexpr int kReportColumns = 64;  // the widest report line is 56 characters
constexpr int kReportLines = 24;
constexpr int kRawLines = 7;
constexpr int kShrunkLines = 3;
}  // namespace

TlmDecd::TlmDecd(AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      state_(state),
      tlmFile_(new PathLabel(this)),
      text2_(new QPlainTextEdit(this)),
      text1_(new QPlainTextEdit(this)),
      saveComd_(new QPushButton(QStringLiteral("Save"), this)),
      prntComd_(new QPushButton(QStringLiteral("Print"), this)),
      graphComd_(new QPushButton(QStringLiteral("Graph"), this)),
      noFile_(new QPushButton(QStringLiteral("Cancel"), this)),
      command2_(new QPushButton(QStringLiteral("Exit"), this)) {
    setObjectName(QStringLiteral("TlmDecd"));
    setWindowTitle(QStringLiteral("kestrova PSK Telemetry Analysis"));
    setSizeGripEnabled(true);

    auto* label1 = new QLabel(QStringLiteral("File Name : "), this);
    auto* label2 = new QLabel(QStringLiteral("Raw data :"), this);
    auto* label3 = new QLabel(QStringLiteral("Analyzed :"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label2->setObjectName(QStringLiteral("Label2"));
    label3->setObjectName(QStringLiteral("Label3"));
    tlmFile_->setObjectName(QStringLiteral("TlmFile"));
    text2_->setObjectName(QStringLiteral("Text2"));
    text1_->setObjectName(QStringLiteral("Text1"));
    saveComd_->setObjectName(QStringLiteral("SaveComd"));
    prntComd_->setObjectName(QStringLiteral("PrntComd"));
    graphComd_->setObjectName(QStringLiteral("GraphComd"));
    noFile_->setObjectName(QStringLiteral("NoFile"));
    command2_->setObjectName(QStringLiteral("Command2"));

    tlmFile_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    tlmFile_->setMinimumHeight(tlmFile_->sizeHint().height() + 4);

    const QFont fixed = FixedPitchFont(kTextPointSize);
    const QFontMetrics metrics(fixed);
    // The width of 64 zeros in the fixed font plus a 30-pixel margin, so a full report line fits
    // across the box.
    const int textWidth = metrics.horizontalAdvance(QString(kReportColumns, QLatin1Char('0'))) + 30;
    for (QPlainTextEdit* box : {text2_, text1_}) {
        MakeReadOnlyBox(box);
        box->setFont(fixed);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setMinimumWidth(textWidth);
    }
    text2_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text2_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Seven lines plus 10 pixels. setFixedHeight sets the maximum as well, and only the minimum is
    // lowered later.
    text2_->setFixedHeight(metrics.lineSpacing() * kRawLines + 10);
    QPalette raw = text2_->palette();
    raw.setColor(QPalette::Base, palette().color(QPalette::Button));
    text2_->setPalette(raw);

    text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // This minimum makes sizeHint ask for 24 lines; it is lowered after the resize below.
    text1_->setMinimumHeight(metrics.lineSpacing() * kReportLines);
    ColourAsReport(text1_);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(label1);
    fileRow->addWidget(tlmFile_, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(fileRow);
    left->addSpacing(6);
    left->addWidget(label2);
    left->addWidget(text2_);
    left->addSpacing(6);
    left->addWidget(label3);
    // Stretch 1: the report box takes any height the window gains.
    left->addWidget(text1_, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton* button : {saveComd_, prntComd_, graphComd_, noFile_, command2_}) {
        // No button becomes the dialog's default when it takes focus.
        button->setAutoDefault(false);
        button->setMinimumSize(96, 34);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(12);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // Without graph windows (a program that sets no hook) Graph has nothing to open.
    graphComd_->setEnabled(static_cast<bool>(state_.openBarGraph));

    connect(saveComd_, &QPushButton::clicked, this, &TlmDecd::onSaveComdClicked);
    connect(prntComd_, &QPushButton::clicked, this, &TlmDecd::onPrntComdClicked);
    connect(graphComd_, &QPushButton::clicked, this, &TlmDecd::onGraphComdClicked);
    connect(noFile_, &QPushButton::clicked, this, &TlmDecd::onNoFileClicked);
    connect(command2_, &QPushButton::clicked, this, &TlmDecd::onCommand2Clicked);
    // A save names the saved file here too, as it does in the main window.
    connect(&state_, &AppState::tlmFileChanged, this, &TlmDecd::setDataFile);

    LetEnterPressFocusedButton(this);
    // Sized while the minimums still ask for 24 report lines and 7 raw lines.
    resize(sizeHint());
    // On a screen too small for the whole report the text boxes give up lines.
    text2_->setMinimumHeight(metrics.lineSpacing() * kShrunkLines + 10);
    text1_->setMinimumHeight(metrics.lineSpacing() * kShrunkLines);
    // Placed last, once the size and minimums are final.
    CentreOnScreen(this);
}

void TlmDecd::setDataFile(const QString& path) {
    tlmFile_->setPath(path);
}

void TlmDecd::setTexts(const QString& rawText, const QString& report) {
    // The report is kept as given, for Save, Print and Graph, while the boxes show the forms that
    // ShownRawText and ShownText make.
    report_ = report;
    text2_->setPlainText(ShownRawText(rawText));
    text1_->setPlainText(ShownText(report));
}

void TlmDecd::keyPressEvent(QKeyEvent* event) {
    // Escape presses Cancel; the close box alone just closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click() emits clicked, so Escape runs onNoFileClicked just as the button does. Other
        // keys, and Escape with a modifier, go to QDialog.
        noFile_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TlmDecd::haveReport() {
    // An empty report means nothing has been analysed yet.
    if (!report_.isEmpty()) return true;
    ShowMessage(this, QStringLiteral("Press Start button."));
    return false;
}

void TlmDecd::onSaveComdClicked() {
    if (!haveReport()) return;
    TlmOpSv fileWindow(state_, this);
    fileWindow.Prepare(kModeSave, QStringLiteral("kestrova Save with Filename"));
    fileWindow.setTextToSave(report_);
    // Modal: the file window runs with report_ as its text to save before control returns here.
    fileWindow.exec();
}

void TlmDecd::onPrntComdClicked() {
    if (!haveReport()) return;
    ChooseAndPrintText(this, state_.printer(), report_);
}

void TlmDecd::onGraphComdClicked() {
    if (!haveReport()) return;
    // The label's text is the path that setPath gave it.
    state_.openBarGraph(this, tlmFile_->text());
}

void TlmDecd::onNoFileClicked() {
    state_.store.clearGrids();
    // done returns BackToFileWindow from the exec that showed this dialog, after the grids are
    // cleared.
    done(BackToFileWindow);
}

void TlmDecd::onCommand2Clicked() {
    EndProgram();
}

}  // namespace kestrova::ui

/*
 * Builds the analysis window: the data file's path, the raw rows in a fixed-height box, the report
 * in a stretching box, two hidden link lines for flagged rows and limit violations, and a column
 * of five buttons. The caller fills it with setDataFile, setTexts, setFindings and setViolations.
 * setTexts must come before setViolations, because the limit marks are placed in the report that
 * setTexts keeps. Save, Print and Graph all work from that kept report and refuse while it is
 * empty.
 */
#include "ui/windows/TlmDecd.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "limits/ReportMarks.h"
#include "ui/base/Controls.h"
#include "ui/base/Keys.h"
#include "ui/base/Messages.h"
#include "ui/base/Placement.h"
#include "ui/base/ProgramEnd.h"
#include "ui/parts/LimitMarks.h"
#include "ui/parts/PathLabel.h"
#include "ui/parts/ReportBox.h"
#include "ui/parts/RowMarks.h"
#include "ui/parts/ShownText.h"
#include "ui/printing/PrintText.h"
#include "ui/state/AppState.h"
#include "ui/state/FileLogic.h"
#include "ui/windows/TlmGrph.h"
#include "ui/windows/TlmOpSv.h"

namespace kestrova::ui {

namespace {
// The text boxes' minimum width is measured as this many '0' characters in the fixed-pitch report
// font.
constexpr int kReportColumns = 64;  // the widest report line is 56 characters
constexpr int kReportLines = 24;
constexpr int kRawLines = 7;
constexpr int kShrunkLines = 3;
}  // namespace

TlmDecd::TlmDecd(AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      state_(state) {
    setObjectName(QStringLiteral("TlmDecd"));
    setWindowTitle(QStringLiteral("kestrova PSK Telemetry Analysis"));
    setSizeGripEnabled(true);
    createWidgets();
    layOutWidgets();
    connectWidgets();
    // The size is taken while the boxes still ask for 7 raw lines and 24 report lines, so the
    // window opens at full size. The minimum heights are lowered only afterwards.
    resize(sizeHint());
    // On a screen too small for the whole report the text boxes give up lines.
    const int lineHeight = QFontMetrics(FixedPitchFont(kReportPointSize)).lineSpacing();
    // The fixed height set on text2_ earlier also capped its maximum at 7 lines, and that cap
    // stays. Only its minimum drops to 3 lines, so it can shrink but never grow.
    text2_->setMinimumHeight(lineHeight * kShrunkLines + 10);
    text1_->setMinimumHeight(lineHeight * kShrunkLines);
    CentreOnScreen(this);
}

void TlmDecd::createWidgets() {
    label1_ = NamedLabel(QStringLiteral("File Name : "), QStringLiteral("Label1"), this);
    label2_ = NamedLabel(QStringLiteral("Raw data :"), QStringLiteral("Label2"), this);
    label3_ = NamedLabel(QStringLiteral("Analyzed :"), QStringLiteral("Label3"), this);
    tlmFile_ = new PathLabel(this);
    tlmFile_->setObjectName(QStringLiteral("TlmFile"));
    tlmFile_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    tlmFile_->setMinimumHeight(tlmFile_->sizeHint().height() + 4);

    rowWarnings_ = new QLabel(this);
    rowWarnings_->setObjectName(QStringLiteral("RowWarnings"));
    rowWarnings_->setTextFormat(Qt::RichText);
    rowWarnings_->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                          Qt::LinksAccessibleByKeyboard);
    rowWarnings_->hide();

    const QFontMetrics metrics(FixedPitchFont(kReportPointSize));
    // In a fixed-pitch font, 64 zeros measure one full line of 64 columns; 30 pixels are added on
    // top.
    const int textWidth = metrics.horizontalAdvance(QString(kReportColumns, QLatin1Char('0'))) + 30;
    text2_ = new QPlainTextEdit(this);
    text2_->setObjectName(QStringLiteral("Text2"));
    MakeReadOnlyBox(text2_);
    text2_->setFont(FixedPitchFont(kReportPointSize));
    text2_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Raw rows wrap at the box's width and never scroll sideways.
    text2_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text2_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text2_->setMinimumWidth(textWidth);
    text2_->setFixedHeight(metrics.lineSpacing() * kRawLines + 10);
    QPalette raw = text2_->palette();
    // The raw box's background takes the window's button colour.
    raw.setColor(QPalette::Base, palette().color(QPalette::Button));
    text2_->setPalette(raw);
    // RowMarks works on text2_ and LimitMarks on text1_; setFindings and setViolations drive them.
    rowMarks_ = new RowMarks(text2_);

    text1_ = new ReportBox(this);
    text1_->setMinimumWidth(textWidth);
    text1_->setMinimumHeight(metrics.lineSpacing() * kReportLines);
    limitMarks_ = new LimitMarks(text1_);

    limitWarnings_ = new QLabel(this);
    limitWarnings_->setObjectName(QStringLiteral("LimitWarnings"));
    limitWarnings_->setTextFormat(Qt::RichText);
    limitWarnings_->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                            Qt::LinksAccessibleByKeyboard);
    limitWarnings_->hide();

    saveComd_ = NamedButton(QStringLiteral("Save"), QStringLiteral("SaveComd"), this);
    prntComd_ = NamedButton(QStringLiteral("Print"), QStringLiteral("PrntComd"), this);
    graphComd_ = NamedButton(QStringLiteral("Graph"), QStringLiteral("GraphComd"), this);
    noFile_ = NamedButton(QStringLiteral("Cancel"), QStringLiteral("NoFile"), this);
    command2_ = NamedButton(QStringLiteral("Exit"), QStringLiteral("Command2"), this);
}

void TlmDecd::layOutWidgets() {
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(label1_);
    fileRow->addWidget(tlmFile_, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(fileRow);
    left->addWidget(rowWarnings_);
    left->addSpacing(6);
    left->addWidget(label2_);
    left->addWidget(text2_);
    left->addSpacing(6);
    left->addWidget(label3_);
    left->addWidget(limitWarnings_);
    left->addWidget(text1_, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton* button : {saveComd_, prntComd_, graphComd_, noFile_, command2_}) {
        // With auto-default off, Enter does not fall through to a default button.
        button->setAutoDefault(false);
        button->setMinimumSize(96, 34);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(12);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

void TlmDecd::connectWidgets() {
    connect(saveComd_, &QPushButton::clicked, this, &TlmDecd::onSaveComdClicked);
    connect(prntComd_, &QPushButton::clicked, this, &TlmDecd::onPrntComdClicked);
    connect(graphComd_, &QPushButton::clicked, this, &TlmDecd::onGraphComdClicked);
    connect(noFile_, &QPushButton::clicked, this, &TlmDecd::onNoFileClicked);
    connect(command2_, &QPushButton::clicked, this, &TlmDecd::onCommand2Clicked);
    connect(rowWarnings_, &QLabel::linkActivated, this, &TlmDecd::onRowWarningsActivated);
    connect(limitWarnings_, &QLabel::linkActivated, this, &TlmDecd::onLimitWarningsActivated);
    // Escape presses Cancel; the close box alone just closes the window.
    PressOnEscape(this, noFile_);
    // A save names the saved file here too, as it does in the main window.
    connect(&state_, &AppState::tlmFileChanged, this, &TlmDecd::setDataFile);
    LetEnterPressFocusedButton(this);
}

void TlmDecd::setDataFile(const QString& path) {
    tlmFile_->setPath(path);
}

void TlmDecd::setTexts(const QString& rawText, const QString& report) {
    report_ = report;
    // The raw text is shown through ShownRawText, while report_ keeps the report as given, for
    // Save, Print, Graph and the limit marks.
    text2_->setPlainText(ShownRawText(rawText));
    text1_->showText(report);
}

void TlmDecd::setFindings(const std::vector<Finding>& findings) {
    rowMarks_->mark(findings);
    const QString caption = FlaggedRowsLinks(findings);
    rowWarnings_->setText(caption);
    rowWarnings_->setToolTip(QStringLiteral("Show that row in the raw data"));
    rowWarnings_->setVisible(!caption.isEmpty());
}

void TlmDecd::onRowWarningsActivated(const QString& link) {
    // LinkedLine turns the activated link's text into a line number before the raw box scrolls to
    // it.
    rowMarks_->showLine(LinkedLine(link));
}

void TlmDecd::setViolations(const std::vector<limits::Violation>& violations) {
    // Marks are placed against the report kept by setTexts, converted to Latin-1. If this ran
    // before setTexts, they would be placed in an empty text.
    limitMarks_->mark(report_.toLatin1().toStdString(), violations);
    const QString caption = QString::fromStdString(limits::ViolationsCaption(violations));
    limitWarnings_->setText(
        QStringLiteral("<a href=\"#first\">%1</a>").arg(caption.toHtmlEscaped()));
    limitWarnings_->setToolTip(QStringLiteral("Show the first of them in the report"));
    // With no violations the caption is empty and the line is hidden, though its text is still the
    // empty link.
    limitWarnings_->setVisible(!caption.isEmpty());
}

void TlmDecd::onLimitWarningsActivated() {
    limitMarks_->showFirst();
}

bool TlmDecd::haveReport() {
    // report_ stays empty until setTexts gives it a non-empty report.
    if (!report_.isEmpty()) return true;
    ShowMessage(this, QStringLiteral("Press Start button."));
    return false;
}

void TlmDecd::onSaveComdClicked() {
    if (!haveReport()) return;
    TlmOpSv fileWindow(state_, this);
    fileWindow.Prepare(kModeSave, QStringLiteral("kestrova Save with Filename"));
    fileWindow.setTextToSave(report_);
    // The file window gets the report to write; it is modal and gone when exec() returns.
    fileWindow.exec();
}

void TlmDecd::onPrntComdClicked() {
    if (!haveReport()) return;
    // The path label's text goes to the printer along with the report.
    ChooseAndPrintText(this, state_.printer(), report_, tlmFile_->text());
}

void TlmDecd::onGraphComdClicked() {
    if (!haveReport()) return;
    OpenBarGraph(state_, this, tlmFile_->text());
}

void TlmDecd::onNoFileClicked() {
    // The grids are cleared before the window ends, so the file window starts again with the
    // store's grids empty.
    state_.store.clearGrids();
    // 2 differs from Accepted (1) and Rejected (0), so the caller can tell Cancel from the close
    // box.
    done(BackToFileWindow);
}

void TlmDecd::onCommand2Clicked() {
    EndProgram();
}

}  // namespace kestrova::ui

#include "moc_TlmDecd.cpp"

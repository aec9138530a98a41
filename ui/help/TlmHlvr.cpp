/*
 * Builds the fixed-size version-history dialog. Each entry of kVersions becomes a plain-text label
 * in a fixed-pitch font, stacked tightly in a sunken box in table order, with the OK button below,
 * which accepts the dialog. The window is fixed at its layout's size hint and centred on screen.
 */
#include "ui/help/TlmHlvr.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/base/Controls.h"
#include "ui/base/Placement.h"
#include "ui/help/HelpParts.h"

namespace kestrova::ui {

namespace {
// One line per version, shown as written. Each field is padded with spaces to the same width,
// which the fixed-pitch font turns into aligned columns.
const char* const kVersions[] = {
    "Ver 1.00 ( 3/ 8 '98)  First release: the analysis of one group",
    "Ver 1.10 ( 4/12 '98)  Spin period and sun angle",
    "Ver 1.20 ( 5/ 3 '98)  Calibrated temperature channels",
    "Ver 2.00 ( 6/ 7 '98)  Several groups in one data file",
    "Ver 2.01 ( 6/14 '98)  Frame order checked and mended",
    "Ver 2.02 ( 6/22 '98)  Run for 20 groups data ie 40 frames data",
    "Ver 2.10 ( 8/ 2 '98)  Analysed report saved as a text file",
    "Ver 2.20 ( 9/20 '98)  Analysed report printed",
    "Ver 3.00 (12/ 6 '98)  Text bar graph of one channel",
    "Ver 3.10 ( 2/14 '99)  Bar graph of all channels",
    "Ver 3.20 ( 4/25 '99)  Bar graphs saved and printed",
    "Ver 3.30 ( 7/11 '99)  Question before a file is over written",
    "Ver 4.00 (10/17 '99)  Line graph of one channel",
    "Ver 4.10 ( 1/23 '00)  Line graph saved as a BMP file",
    "Ver 4.20 ( 4/ 9 '00)  Line graph printed",
    "Ver 4.30 ( 8/27 '00)  Progress indicator while analyzing",
    "Ver 5.00 (12/10 '00)  Magnetometer channels GAS-X and GAS-Z",
    "Ver 5.10 ( 3/18 '01)  Status lines of the packet modes",
    "Ver 5.20 ( 6/24 '01)  Help window with a sample data file",
    "Ver 5.30 ( 9/30 '01)  File type box in the main window",
    "Ver 5.40 ( 1/20 '02)  Digitalker and CW telemetry status",
    "Ver 5.50 ( 6/ 2 '02)  Solar panel temperatures corrected",
    "Ver 5.61 (11/ 5 '02)  Work for the small letters of the telemetry",
};
}  // namespace

TlmHlvr::TlmHlvr(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TlmHlvr"));
    setWindowTitle(QStringLiteral("kestrova Version Info."));

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("History"));
    box->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(14, 10, 14, 10);
    // One pixel between lines keeps the list compact, since every line is a label of its own.
    lines->setSpacing(1);
    const QFont fixed = FixedPitchFont(9.75);
    int number = 1;
    for (const char* text : kVersions) {
        // Labels are named Line1, Line2 and onward, so the first table entry is Line1, at the top.
        QLabel* line =
            HelpLabel(QStringLiteral("Line%1").arg(number++), QString::fromLatin1(text), box);
        line->setFont(fixed);
        lines->addWidget(line);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    QPushButton* ok = AddHelpOkButton(this, layout);
    connect(ok, &QPushButton::clicked, this, &TlmHlvr::onCommand1Clicked);

    // The hint grows with the number of entries, so the window opens as tall as the whole list.
    setFixedSize(sizeHint());
    CentreOnScreen(this);
}

void TlmHlvr::onCommand1Clicked() {
    accept();
}

}  // namespace kestrova::ui

#include "moc_TlmHlvr.cpp"

/*
 * Builds the fixed-size help dialog on typing a data file. A pale yellow sunken panel holds a
 * boxed bold heading, a caption line, the rows of kSampleRows in a fixed-pitch font between two
 * rules, and a wrapped closing paragraph. The OK button sits below the panel and accepts the
 * dialog. The window is fixed at its layout's size hint and centred on screen.
 */
#include "ui/help/TlmHlpe.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/base/Controls.h"
#include "ui/base/Placement.h"
#include "ui/help/HelpParts.h"

namespace kestrova::ui {

namespace {
// Two groups (four frames) of a data file as the user types them.
const char* const kSampleRows[] = {
    "9C 03 63 08 01 5B 00 01 00 00", "00 00 30 F7 78 7E 60 93 90 B0",
    "AB 52 A8 01 DA 88 8B 8B 8D 8D", "D5 02 00 0A 20 00 C8 40 00 00",
    "2E A3 EC 4E 02 08 0C 8A 89 8A", "00 00 00 83 89 B3 F7 00 00 00",
    "9C 03 63 08 00 5C 00 00 00 00", "00 00 30 F8 13 5B 60 92 90 B0",
    "AA 52 A9 01 C4 88 8B 8C 8D 8D", "55 02 00 0A 20 00 C8 40 00 00",
    "30 A9 31 7D 65 B6 BA 8A 85 86", "00 00 00 83 8A B3 F7 00 00 00",
};
}  // namespace

TlmHlpe::TlmHlpe(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TlmHlpe"));
    setWindowTitle(QStringLiteral("kestrova Help"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel"));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Without this the panel would not paint its Window colour and would show its parent's
    // background instead of the yellow.
    panel->setAutoFillBackground(true);
    QPalette yellow = panel->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 192));
    // Black text is set together with the yellow, so the panel stays readable whatever the theme's
    // text colour.
    yellow.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(yellow);

    QLabel* heading = HelpLabel(QStringLiteral("Heading"),
                                QStringLiteral("Sample Edit from a received data"), panel);
    heading->setFrameStyle(QFrame::Box | QFrame::Plain);
    heading->setAlignment(Qt::AlignCenter);
    heading->setMargin(6);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(18, 14, 18, 14);
    inner->setSpacing(4);
    inner->addWidget(heading);
    inner->addSpacing(8);
    inner->addWidget(HelpLabel(QStringLiteral("Case"),
                               QStringLiteral(" In case of four frames in 'sample2.txt'"), panel));
    inner->addWidget(HelpRule(panel));
    // One font is made once and given to every sample row.
    const QFont fixed = FixedPitchFont(9.75);
    int row = 1;
    for (const char* text : kSampleRows) {
        // Labels are named Row1, Row2 and onward in table order. The table's text is narrow chars,
        // read as Latin-1.
        QLabel* sample =
            HelpLabel(QStringLiteral("Row%1").arg(row++), QString::fromLatin1(text), panel);
        sample->setFont(fixed);
        // Indents the sample rows 24 pixels, setting them apart from the caption line.
        sample->setIndent(24);
        inner->addWidget(sample);
    }
    inner->addWidget(HelpRule(panel));
    QLabel* paragraph = HelpLabel(
        QStringLiteral("Paragraph"),
        QStringLiteral("Please edit similarly your received data from KS-41. You can analyze a "
                       "maximum 20 groups data ie, 40 frames data.  Please refer to  "
                       "'kestrova.txt' for more information."),
        panel);
    paragraph->setWordWrap(true);
    // Sets the paragraph's width, and with the fixed size also the window's width, since wrapped
    // text alone gives no width to hold.
    paragraph->setMinimumWidth(360);
    inner->addWidget(paragraph);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    QPushButton* ok = AddHelpOkButton(this, layout);
    connect(ok, &QPushButton::clicked, this, &TlmHlpe::onCommand1Clicked);

    setFixedSize(sizeHint());
    CentreOnScreen(this);
}

void TlmHlpe::onCommand1Clicked() {
    accept();
}

}  // namespace kestrova::ui

#include "moc_TlmHlpe.cpp"

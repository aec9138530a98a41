/*
 * Builds the fixed-size about dialog: a boxed bold heading, the program name and version, and a
 * wrapped description. Four contact lines follow between two rules, then the OK button, whose
 * click accepts the dialog. KESTROVA_VERSION and KESTROVA_DOC_DIR are spliced into string literals
 * at compile time, so both must expand to string literals. Once every widget is in, the window is
 * fixed at its layout's size hint and centred on screen.
 */
#include "ui/help/TlmHlfo.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kestrova/Version.h"
#include "ui/base/Placement.h"
#include "ui/help/HelpParts.h"

namespace kestrova::ui {

TlmHlfo::TlmHlfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TlmHlfo"));
    setWindowTitle(QStringLiteral("about kestrova"));

    // A copy of the dialog's own font, so the heading and the name keep its family and size and
    // only gain weight.
    QFont bold = font();
    bold.setBold(true);

    QLabel* heading = HelpLabel(QStringLiteral("Heading"),
                                QStringLiteral("KS-41 PSK Telemetry Analysis Program"), this);
    heading->setFrameStyle(QFrame::Box | QFrame::Plain);
    heading->setAlignment(Qt::AlignCenter);
    heading->setMargin(8);
    heading->setFont(bold);

    QLabel* name = HelpLabel(QStringLiteral("Name"), QStringLiteral("kestrova"), this);
    name->setAlignment(Qt::AlignCenter);
    name->setFont(bold);

    QLabel* version =
        HelpLabel(QStringLiteral("Version"),
                  QStringLiteral("Ver " KESTROVA_VERSION "  by the kestrova developers"), this);
    version->setAlignment(Qt::AlignCenter);

    QLabel* about = HelpLabel(
        QStringLiteral("About"),
        QStringLiteral("KS-41 is an amateur satellite that has sent its PSK housekeeping "
                       "telemetry to radio amateurs since the day of its launch. This program "
                       "analyze automatically all PSK telemetry data from the satellite such as "
                       "Current, Voltage, Temperature, etc."),
        this);
    about->setWordWrap(true);
    // Wrapped text has no natural width. This minimum, with the fixed size taken from the size
    // hint, sets how wide the window opens.
    about->setMinimumWidth(380);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(8);
    layout->addWidget(heading);
    layout->addSpacing(4);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addSpacing(4);
    layout->addWidget(about);
    layout->addWidget(HelpRule(this));
    // Plain-text labels keep the padding spaces before each colon as typed.
    layout->addWidget(HelpLabel(QStringLiteral("Contact1"),
                                QStringLiteral("Author   : (C) 2026 The kestrova developers, "
                                               "GPL-3.0-or-later"),
                                this));
    layout->addWidget(HelpLabel(QStringLiteral("Contact2"),
                                QStringLiteral("Mail     : through the project's issue tracker"),
                                this));
    layout->addWidget(HelpLabel(QStringLiteral("Contact3"),
                                QStringLiteral("Web page : " KESTROVA_DOC_DIR "/README.md"), this));
    layout->addWidget(HelpLabel(QStringLiteral("Contact4"),
                                QStringLiteral("Location : the kestrova source repository"), this));
    layout->addWidget(HelpRule(this));
    QPushButton* ok = AddHelpOkButton(this, layout);
    connect(ok, &QPushButton::clicked, this, &TlmHlfo::onCommand1Clicked);

    // Must follow the last addWidget, because the hint only counts what the layout already holds
    // and the fixed size forbids any later resizing.
    setFixedSize(sizeHint());
    CentreOnScreen(this);
}

void TlmHlfo::onCommand1Clicked() {
    accept();
}

}  // namespace kestrova::ui

#include "moc_TlmHlfo.cpp"

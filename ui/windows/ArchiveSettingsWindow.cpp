/*
 * Builds the window for the archive settings: three line edits filled from the remembered
 * settings, with placeholders shown when a field is empty, a hint, and OK and Cancel buttons. OK
 * trims the three texts and asks ArchiveSettingsTrouble for a complaint. With none, it remembers
 * the settings, hands them to the AppState and closes the window as accepted; with one, it shows
 * the complaint and the window stays open. Cancel rejects and changes nothing. OpenArchiveSettings
 * runs the window modally and returns once it closes.
 */
#include "ui/windows/ArchiveSettingsWindow.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/ArchivePath.h"
#include "ui/base/Keys.h"
#include "ui/base/Messages.h"
#include "ui/state/AppState.h"
#include "ui/state/ArchiveSettings.h"

namespace kestrova::ui {

ArchiveSettingsWindow::ArchiveSettingsWindow(AppState& state, QWidget* parent)
    : QDialog(parent),
      state_(state),
      archive_(new QLineEdit(this)),
      club_(new QLineEdit(this)),
      station_(new QLineEdit(this)),
      okComd_(new QPushButton(QStringLiteral("&OK"), this)),
      cancelComd_(new QPushButton(QStringLiteral("&Cancel"), this)) {
    // Each widget gets a fixed object name, by which findChild can reach it.
    setObjectName(QStringLiteral("ArchiveSettings"));
    setWindowTitle(QStringLiteral("kestrova Archive Settings"));
    archive_->setObjectName(QStringLiteral("ArchiveLocation"));
    club_->setObjectName(QStringLiteral("ClubAddress"));
    station_->setObjectName(QStringLiteral("StationName"));
    okComd_->setObjectName(QStringLiteral("OkComd"));
    cancelComd_->setObjectName(QStringLiteral("CancelComd"));

    // The fields start from the settings remembered last; an empty one shows its placeholder text
    // instead.
    const ArchiveSettings kept = RememberedArchiveSettings();
    archive_->setText(kept.archiveLocation);
    club_->setText(kept.clubAddress);
    station_->setText(kept.stationName);
    // decodeName turns the default path's local 8-bit bytes into a QString.
    archive_->setPlaceholderText(QFile::decodeName(archive::DefaultArchivePath().c_str()));
    club_->setPlaceholderText(QStringLiteral("none"));
    station_->setPlaceholderText(QStringLiteral("the login of the club's address"));

    auto* hint = new QLabel(
        QStringLiteral("An archive is a file, or a club: postgresql://HOST/DATABASE or "
                       "service=NAME.\nEvery decode goes into the station's own file; the "
                       "History window reads the archive set here.\nA club's password "
                       "belongs in ~/.pgpass, never in an address."),
        this);
    hint->setObjectName(QStringLiteral("Hint"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Archive:"), archive_);
    form->addRow(QStringLiteral("Club to &push to:"), club_);
    form->addRow(QStringLiteral("&Station (call sign):"), station_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okComd_);
    buttons->addWidget(cancelComd_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    // About fifty average characters of a path or address show at once.
    archive_->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    // OK is the dialog's default button.
    okComd_->setDefault(true);

    connect(okComd_, &QPushButton::clicked, this, &ArchiveSettingsWindow::onOkComdClicked);
    connect(cancelComd_, &QPushButton::clicked, this, &QDialog::reject);
    LetEnterPressFocusedButton(this);
}

void ArchiveSettingsWindow::onOkComdClicked() {
    // Spaces around an entry are trimmed away before it is checked or kept.
    const ArchiveSettings chosen{archive_->text().trimmed(), club_->text().trimmed(),
                                 station_->text().trimmed()};
    // A non-empty trouble text stops OK here; the entries stay as typed so the user can correct
    // them.
    if (const QString trouble = ArchiveSettingsTrouble(chosen); !trouble.isEmpty()) {
        ShowMessage(this, trouble);
        return;
    }
    // The settings are remembered for later runs first, then applied to this run, then the window
    // closes.
    RememberArchiveSettings(chosen);
    state_.applyArchiveSettings(chosen);
    accept();
}

void OpenArchiveSettings(AppState& state, QWidget* parent) {
    // The window lives on the stack; exec blocks until OK or Cancel, and its result is not needed,
    // as OK has applied everything already.
    ArchiveSettingsWindow window(state, parent);
    window.exec();
}

}  // namespace kestrova::ui

#include "moc_ArchiveSettingsWindow.cpp"

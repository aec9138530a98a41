/*
 * Lets the user edit the limits file as text in a modal dialog, and keeps the app state's limits
 * in step with what is saved. EditLimits picks the starting text: the file's contents, or the
 * example text when no file exists. It refuses an empty path, an oversized file or one that cannot
 * be opened, and otherwise runs the dialog. Save hands the text to SaveLimitsFile. On success the
 * parsed limits go to AppState and the dialog is accepted; otherwise the message is shown and the
 * cursor moves to the line the message names.
 */
#include "ui/windows/LimitsDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>
#include <cstdlib>

#include "limits/LimitsFile.h"
#include "ui/base/Controls.h"
#include "ui/base/Messages.h"
#include "ui/base/Placement.h"
#include "ui/parts/ReportBox.h"
#include "ui/state/AppState.h"

namespace kestrova::ui {

namespace {

// The line of "FILE:LINE: error: ..." about the file at path (from 1), or 0.
int FaultLine(const std::string& message, const std::string& path) {
    // Only a message that begins with path followed by a colon names a line of this file. For
    // example, path "/h/l.txt" and message "/h/l.txt:12: error: x" give atoi("12: error: x") = 12.
    // Any other message, or non-digits after the colon, give 0.
    if (message.compare(0, path.size() + 1, path + ':') != 0) return 0;
    return std::atoi(message.c_str() + path.size() + 1);
}

}  // namespace

LimitsDialog::LimitsDialog(AppState& state, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      state_(state),
      text_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("LimitsDialog"));
    setWindowTitle(QStringLiteral("kestrova Limits"));
    const QString path = QFile::decodeName(state.limitsPath().c_str());
    auto* place = new QLabel(QStringLiteral("Limits file: %1").arg(path), this);
    place->setObjectName(QStringLiteral("LimitsPath"));
    place->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setObjectName(QStringLiteral("LimitsText"));
    text_->setFont(FixedPitchFont(kReportPointSize));
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setPlainText(text);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    save->setObjectName(QStringLiteral("SaveComd"));
    cancel->setObjectName(QStringLiteral("CancelComd"));
    save->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(place);
    layout->addWidget(text_, 1);
    layout->addWidget(buttons);

    connect(save, &QPushButton::clicked, this, &LimitsDialog::onSaveComdClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 520);
    CentreOnScreen(this);
}

void LimitsDialog::onSaveComdClicked() {
    const std::string& path = state_.limitsPath();
    limits::SavedLimits saved = limits::SaveLimitsFile(text_->toPlainText().toStdString(), path);
    if (!saved.saved) {
        // The text stays as typed; the cursor goes to the line at fault.
        if (const int line = FaultLine(saved.message, path); line > 0) {
            const QTextBlock block = text_->document()->findBlockByNumber(line - 1);
            if (block.isValid()) text_->setTextCursor(QTextCursor(block));
        }
        ShowMessage(this, QString::fromStdString(saved.message));
        text_->setFocus();
        return;
    }
    // The limits move into the state only after a successful save, so a refused text leaves the
    // run's limits unchanged.
    state_.setLimits(std::move(saved.limits));
    accept();
}

void EditLimits(AppState& state, QWidget* opener) {
    const std::string& path = state.limitsPath();
    if (path.empty()) {
        ShowMessage(opener, QStringLiteral("There is no place for a limits file: no home folder "
                                           "and no KESTROVA_LIMITS."));
        return;
    }
    QFile file(QFile::decodeName(path.c_str()));
    QString text;
    if (!file.exists()) {
        const std::string_view example = limits::ExampleLimits();
        text = QString::fromUtf8(example.data(), static_cast<qsizetype>(example.size()));
    } else if (file.size() > static_cast<qint64>(limits::kMaxLimitsFileBytes) ||
               !file.open(QIODevice::ReadOnly)) {
        // The size test is repeated to tell the two refusals apart: only when the size is within
        // bounds did open() run and set errorString().
        const QString reason = file.size() > static_cast<qint64>(limits::kMaxLimitsFileBytes)
                                   ? QStringLiteral("larger than 1 MiB")
                                   : file.errorString();
        ShowMessage(
            opener,
            QStringLiteral("cannot read the limits file \"%1\": %2").arg(file.fileName(), reason));
        return;
    } else {
        text = QString::fromUtf8(file.readAll());
    }
    LimitsDialog dialog(state, text, opener);
    dialog.exec();
}

}  // namespace kestrova::ui

#include "moc_LimitsDialog.cpp"

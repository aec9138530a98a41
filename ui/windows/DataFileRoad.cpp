#include "ui/windows/DataFileRoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "decoder/DataFileCheck.h"
#include "decoder/DataFileReader.h"
#include "ui/state/AppState.h"
#include "ui/state/FileLogic.h"
#include "ui/parts/RowMarks.h"
#include "ui/windows/TlmDecd.h"
#include "ui/windows/TlmOpSv.h"
#include "ui/windows/Tlmindi.h"
#include "ui/base/WindowUtil.h"

namespace kestrova::ui {

namespace {
// A data file handed over from outside the program is taken as OK takes a picked one: its
// folder becomes the current folder and its path the program's last chosen file.
QString TakeOutsideFile(AppState& state, const QString& path) {
    const QFileInfo info(path);
    QDir::setCurrent(info.absolutePath());
    const QString composed = QDir::cleanPath(info.absoluteFilePath());
    state.setTlmFile(composed);
    return composed;
}

// The check of the file just decoded. It reads the file again rather than changing how the
// decode reads it; a file that cannot be read again has nothing to show.
FileCheck CheckPickedFile(const QString& path) {
    const LoadedFile file = LoadDataFile(QFile::encodeName(path).toStdString());
    return file.outcome.ok() ? CheckDataFile(file.bytes) : FileCheck{};
}
}  // namespace

void RunDataFileSelection(AppState& state, QWidget* opener, const QString& title,
                          const QString& pickedPath) {
    QString nextTitle = title;
    QString path = pickedPath.isEmpty() ? QString() : TakeOutsideFile(state, pickedPath);
    for (;; path.clear()) {
        if (path.isEmpty()) {
            TlmOpSv fileWindow(state, opener);
            fileWindow.Prepare(kModeOpen, nextTitle);
            if (fileWindow.exec() != QDialog::Accepted) return;
            path = fileWindow.composedPath();
        }

        DecodeResult result;
        {
            BusyPointer busy;
            result = DecodeWithProgress(path, state.store, opener);
        }
        const DecodeOutcome& outcome = result.outcome;
        if (outcome.status == DecodeStatus::Unreadable ||
            outcome.status == DecodeStatus::TooLarge) {
            // Nothing was read: the user picks again where they were.
            ShowMessage(opener, QString::fromStdString(outcome.message));
            continue;
        }
        if (outcome.status == DecodeStatus::DataError) {
            ShowMessage(opener, QString::fromStdString(outcome.message),
                        DataErrorDetail(QFileInfo(path).fileName(), CheckPickedFile(path),
                                        QString::fromStdString(outcome.detail)));
            return;
        }
        if (result.report.empty()) return;
        state.archive().keepPass(opener, path, state.store, result);

        TlmDecd analysis(state, opener);
        analysis.setDataFile(path);
        analysis.setTexts(
            QString::fromLatin1(result.rawText.data(), qsizetype(result.rawText.size())),
            QString::fromLatin1(result.report.data(), qsizetype(result.report.size())));
        analysis.setFindings(CheckPickedFile(path).findings);
        if (analysis.exec() != TlmDecd::BackToFileWindow) return;
        nextTitle = QStringLiteral("kestrova Data File Open");
    }
}

DecodeResult DecodeWithProgress(const QString& path, TelemetryStore& store, QWidget* parent) {
    std::unique_ptr<Tlmindi> indicator;
    const auto onGroupDone = [&](int g) {
        if (!indicator) {
            indicator = std::make_unique<Tlmindi>(parent);
            indicator->show();
        }
        indicator->ShowProgress(g, store.GroupTotal);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return DecodeTelemetry(QFile::encodeName(path).toStdString(), store, onGroupDone);
}

}  // namespace kestrova::ui

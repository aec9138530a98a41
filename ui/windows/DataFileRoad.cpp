#include "ui/windows/DataFileRoad.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>

#include "decoder/DataFileCheck.h"
#include "decoder/DataFileReader.h"
#include "limits/Limits.h"
#include "ui/base/BusyPointer.h"
#include "ui/base/Messages.h"
#include "ui/parts/RowMarks.h"
#include "ui/state/AppState.h"
#include "ui/state/FileLogic.h"
#include "ui/windows/TlmDecd.h"
#include "ui/windows/TlmOpSv.h"
#include "ui/windows/Tlmindi.h"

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

// A data file on the road: its name, and its bytes when they are already in memory (a
// pass from the archive), else the road reads the file at path.
struct DataFile {
    QString path;
    const std::string* bytes = nullptr;
    // The pass's time, which picks the limits in force; none: the file's modification
    // time, or now for a file that is not on disk.
    std::optional<UnixSeconds> time = std::nullopt;
};

UnixSeconds PassTimeOf(const DataFile& file) {
    if (file.time) return *file.time;
    const QFileInfo info(file.path);
    const QDateTime time = file.bytes == nullptr && info.exists() ? info.lastModified()
                                                                  : QDateTime::currentDateTimeUtc();
    return time.toSecsSinceEpoch();
}

// How the stretch of the road from the decode to the analysis window ended.
enum class Stretch { Ended, PickAgain, BackToFileWindow };

// Shows the progress window above parent from the first reported group until the decode
// ends, letting the windows repaint between groups but delivering no user input, so no click
// can start a second decode over a half-written store.
GroupObserver ShowProgress(std::unique_ptr<Tlmindi>& indicator, const TelemetryStore& store,
                           QWidget* parent) {
    return [&indicator, &store, parent](int g) {
        if (!indicator) {
            indicator = std::make_unique<Tlmindi>(parent);
            indicator->show();
        }
        indicator->ShowProgress(g, store.GroupTotal);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// The stretch every road shares: the decode with the busy pointer and the progress window,
// the messages for a file that cannot be read or holds a data error, the archive for a file
// it has not seen, and the analysis window.
Stretch DecodeAndShow(AppState& state, QWidget* opener, const DataFile& file) {
    // A file on disk is read once, so that the marks of the check stand on the very bytes
    // the decode read.
    LoadedFile loaded;
    const std::string* bytes = file.bytes;
    DecodeResult result;
    {
        BusyPointer busy;
        if (bytes == nullptr) {
            loaded = LoadDataFile(QFile::encodeName(file.path).toStdString());
            if (loaded.outcome.ok()) bytes = &loaded.bytes;
        }
        if (bytes != nullptr) {
            std::unique_ptr<Tlmindi> indicator;
            result = DecodeTelemetryBytes(*bytes, state.store,
                                          ShowProgress(indicator, state.store, opener));
        } else {
            result.outcome = loaded.outcome;
        }
    }
    const DecodeOutcome& outcome = result.outcome;
    if (outcome.status == DecodeStatus::Unreadable || outcome.status == DecodeStatus::TooLarge) {
        // Nothing was read: the user picks again where they were.
        ShowMessage(opener, QString::fromStdString(outcome.message));
        return Stretch::PickAgain;
    }
    if (outcome.status == DecodeStatus::DataError) {
        ShowMessage(opener, QString::fromStdString(outcome.message),
                    DataErrorDetail(QFileInfo(file.path).fileName(), CheckDataFile(*bytes),
                                    QString::fromStdString(outcome.detail)));
        return Stretch::Ended;
    }
    if (result.report.empty()) return Stretch::Ended;
    // A pass whose bytes came from the archive's side is there already, or waits for it.
    if (file.bytes == nullptr) state.archive().keepPass(opener, file.path, state.store, result);

    TlmDecd analysis(state, opener);
    analysis.setDataFile(file.path);
    analysis.setTexts(QString::fromLatin1(result.rawText.data(), qsizetype(result.rawText.size())),
                      QString::fromLatin1(result.report.data(), qsizetype(result.report.size())));
    analysis.setFindings(CheckDataFile(*bytes).findings);
    analysis.setViolations(limits::JudgeStore(state.limits(), state.store, PassTimeOf(file)));
    return analysis.exec() == TlmDecd::BackToFileWindow ? Stretch::BackToFileWindow
                                                        : Stretch::Ended;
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
        switch (DecodeAndShow(state, opener, {path})) {
            case Stretch::Ended:
                return;
            case Stretch::PickAgain:
                continue;
            case Stretch::BackToFileWindow:
                nextTitle = QStringLiteral("kestrova Data File Open");
                continue;
        }
    }
}

void OpenPassFromHistory(AppState& state, QWidget* opener, const QString& fileName,
                         const std::string& fileBytes, std::optional<UnixSeconds> passTime) {
    DecodeAndShow(state, opener, {fileName, &fileBytes, passTime});
}

}  // namespace kestrova::ui

#include "ui/state/PassSpool.h"

#include <unistd.h>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <atomic>

#include "decoder/TlmDcdB.h"
#include "fileio/FileWriter.h"

namespace kestrova::ui {

namespace {

constexpr char kFirstLine[] = "kestrova waiting pass";
const QString kSuffix = QStringLiteral(".pass");

// Names sort by the time they were made; the process and a counter keep two names made in
// one millisecond, by one program or two, apart.
QString NewSpoolName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("%1-%2-%3")
               .arg(QDateTime::currentMSecsSinceEpoch(), 14, 10, QLatin1Char('0'))
               .arg(::getpid(), 10, 10, QLatin1Char('0'))
               .arg(counter++, 6, 10, QLatin1Char('0')) +
           kSuffix;
}

// The first line, the time, the file name and after a tab the file's path, both
// percent-encoded (a name may hold a line end or a tab), then the raw text as it is.
QByteArray SpoolBytes(const archive::PassInput& pass) {
    return QByteArray(kFirstLine) + '\n' + QByteArray::number(qlonglong(pass.time)) + '\n' +
           QByteArray::fromStdString(pass.fileName).toPercentEncoding() + '\t' +
           QByteArray::fromStdString(pass.filePath).toPercentEncoding() + '\n' +
           QByteArray::fromStdString(pass.rawText);
}

bool ReadSpoolBytes(const QByteArray& bytes, archive::PassInput& pass) {
    const qsizetype first = bytes.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : bytes.indexOf('\n', first + 1);
    const qsizetype third = second < 0 ? -1 : bytes.indexOf('\n', second + 1);
    if (third < 0 || bytes.left(first) != kFirstLine) return false;
    bool isNumber = false;
    pass.time = bytes.mid(first + 1, second - first - 1).toLongLong(&isNumber);
    if (!isNumber) return false;
    // A pass spooled before the path was kept has the name alone.
    const QList<QByteArray> names = bytes.mid(second + 1, third - second - 1).split('\t');
    pass.fileName = QByteArray::fromPercentEncoding(names.value(0)).toStdString();
    pass.filePath = QByteArray::fromPercentEncoding(names.value(1)).toStdString();
    pass.rawText = bytes.mid(third + 1).toStdString();
    TelemetryStore store;
    const DecodeResult result = DecodeTelemetryBytes(pass.rawText, store);
    if (!result.outcome.ok() || store.groupCount() == 0) return false;
    pass.groups.clear();
    for (int g = 0; g < store.groupCount(); ++g) {
        pass.groups.push_back(archive::RecordOfGroup(store, g));
    }
    return true;
}

}  // namespace

PassSpool::PassSpool(const QString& archivePath)
    : folder_(archivePath + QStringLiteral(".waiting")) {}

bool PassSpool::put(const archive::PassInput& pass, QString& spoolName, QString& reason) {
    if (!QDir().mkpath(folder_)) {
        reason = QStringLiteral("the folder %1 cannot be made").arg(folder_);
        return false;
    }
    spoolName = NewSpoolName();
    const QByteArray bytes = SpoolBytes(pass);
    const WriteResult written =
        WriteFileAtomically(QFile::encodeName(folder_ + QLatin1Char('/') + spoolName).toStdString(),
                            std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!written.ok) reason = QString::fromStdString(written.reason);
    return written.ok;
}

std::vector<WaitingPass> PassSpool::load() const {
    std::vector<WaitingPass> waiting;
    const QStringList names =
        QDir(folder_).entryList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(folder_ + QLatin1Char('/') + name);
        WaitingPass entry{name, {}};
        if (file.open(QIODevice::ReadOnly) && ReadSpoolBytes(file.readAll(), entry.pass)) {
            waiting.push_back(std::move(entry));
        }
    }
    return waiting;
}

void PassSpool::remove(const WaitingPass& waiting) const {
    QFile::remove(folder_ + QLatin1Char('/') + waiting.spoolName);
}

}  // namespace kestrova::ui

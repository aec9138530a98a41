#include "ui/state/PassSpool.h"

#include <unistd.h>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

// The first line (a mark for a person who opens the file), the time, the file name and
// after a tab the file's path, both percent-encoded (a name may hold a line end or a tab),
// then the raw text as it is.
QByteArray SpoolBytes(const archive::PassInput& pass) {
    return QByteArray(kFirstLine) + '\n' + QByteArray::number(qlonglong(pass.time)) + '\n' +
           QByteArray::fromStdString(pass.fileName).toPercentEncoding() + '\t' +
           QByteArray::fromStdString(pass.filePath).toPercentEncoding() + '\n' +
           QByteArray::fromStdString(pass.rawText);
}

// Reads a waiting file's parts by their place: the first line only marks the file. Returns
// why the file holds no pass, or nothing when pass holds it.
QString ReadSpoolBytes(const QByteArray& bytes, archive::PassInput& pass) {
    const qsizetype first = bytes.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : bytes.indexOf('\n', first + 1);
    const qsizetype third = second < 0 ? -1 : bytes.indexOf('\n', second + 1);
    if (third < 0) return QStringLiteral("it ends before its raw text");
    bool isNumber = false;
    pass.time = bytes.mid(first + 1, second - first - 1).toLongLong(&isNumber);
    if (!isNumber) return QStringLiteral("its time is not a number");
    // A pass spooled before the path was kept has the name alone.
    const QList<QByteArray> names = bytes.mid(second + 1, third - second - 1).split('\t');
    pass.fileName = QByteArray::fromPercentEncoding(names.value(0)).toStdString();
    pass.filePath = QByteArray::fromPercentEncoding(names.value(1)).toStdString();
    pass.rawText = bytes.mid(third + 1).toStdString();
    TelemetryStore store;
    const DecodeResult result = DecodeTelemetryBytes(pass.rawText, store);
    if (!result.outcome.ok()) {
        QString reason = QStringLiteral("its raw text does not decode: ") +
                         QString::fromStdString(result.outcome.message);
        if (!result.outcome.detail.empty())
            reason += QStringLiteral(" (%1)").arg(QString::fromStdString(result.outcome.detail));
        return reason;
    }
    if (store.groupCount() == 0) return QStringLiteral("its raw text holds no whole group");
    pass.groups.clear();
    for (int g = 0; g < store.groupCount(); ++g) {
        pass.groups.push_back(archive::RecordOfGroup(store, g));
    }
    return {};
}

}  // namespace

PassSpool::PassSpool(const QString& archivePath)
    : folder_(archivePath + QStringLiteral(".waiting")) {}

QString PassSpool::damagedFolder() const {
    return folder_ + QStringLiteral("/damaged");
}

bool PassSpool::put(const archive::PassInput& pass, QString& spoolName, QString& reason) {
    const QByteArray bytes = SpoolBytes(pass);
    // Another program may remove the folder, empty, between its making and the writing:
    // then it is made again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!QDir().mkpath(folder_)) {
            reason = QStringLiteral("the folder %1 cannot be made").arg(folder_);
            return false;
        }
        spoolName = NewSpoolName();
        const WriteResult written = WriteFileAtomically(
            QFile::encodeName(folder_ + QLatin1Char('/') + spoolName).toStdString(),
            std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (written.ok) return true;
        reason = QString::fromStdString(written.reason);
        if (QDir(folder_).exists()) return false;
    }
    return false;
}

SpoolContents PassSpool::load() const {
    SpoolContents contents;
    const QStringList names =
        QDir(folder_).entryList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(folder_ + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly)) {
            // Gone meanwhile: another program put it into the archive.
            if (file.exists()) {
                contents.unreadable.push_back(
                    {name, QStringLiteral("it cannot be read: ") + file.errorString()});
            }
            continue;
        }
        WaitingPass entry{name, {}};
        const QString reason = ReadSpoolBytes(file.readAll(), entry.pass);
        if (reason.isEmpty()) {
            contents.waiting.push_back(std::move(entry));
        } else {
            contents.unreadable.push_back({name, reason});
        }
    }
    return contents;
}

bool PassSpool::setAside(const UnreadablePass& file, QString& reason) const {
    const QString from = folder_ + QLatin1Char('/') + file.spoolName;
    if (!QDir().mkpath(damagedFolder())) {
        reason = QStringLiteral("the folder %1 cannot be made").arg(damagedFolder());
        return false;
    }
    if (std::rename(
            QFile::encodeName(from).constData(),
            QFile::encodeName(damagedFolder() + QLatin1Char('/') + file.spoolName).constData()) ==
            0 ||
        errno == ENOENT) {
        return true;
    }
    reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

void PassSpool::remove(const WaitingPass& waiting) const {
    QFile::remove(folder_ + QLatin1Char('/') + waiting.spoolName);
}

void PassSpool::removeFolderIfEmpty() const {
    // rmdir refuses a folder that holds anything, a pass another program just put there too.
    QDir().rmdir(folder_);
}

}  // namespace kestrova::ui

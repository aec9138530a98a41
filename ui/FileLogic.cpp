#include "ui/FileLogic.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>

#include "decoder/FileWriter.h"

namespace kestrova::ui {

bool MatchesFilePattern(const QString& fileName, const QString& patterns) {
    const QStringList parts = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    bool anyPattern = false;
    for (const QString& part : parts) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty()) continue;
        anyPattern = true;
        // "*.*" is the usual way to ask for every file, names without a dot included.
        if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) return true;
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch()) return true;
    }
    return !anyPattern;
}

QString ComposePath(const QString& folder, const QString& name) {
    if (QDir::isAbsolutePath(name)) return name;
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString ConfirmedWord(const QString& mode) {
    if (mode == kModeSave || mode == kModeGraph || mode == kModeOres) {
        return mode + QStringLiteral("OK");
    }
    return mode;
}

QString PlainWord(const QString& mode) {
    for (const QString& word : {kModeSave, kModeGraph, kModeOres}) {
        if (mode == word + QStringLiteral("OK")) return word;
    }
    return mode;
}

bool WriteTextFile(const QString& path, const QString& text, QString* reason) {
    const QByteArray bytes = text.toLatin1() + QByteArrayLiteral("\r\n");
    const WriteResult written = WriteFileAtomically(
        QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), bytes.size()));
    if (!written.ok) *reason = QString::fromStdString(written.reason);
    return written.ok;
}

}  // namespace kestrova::ui

/*
 * Helpers of the file windows. FilePattern compiles a semicolon-separated list of wildcards once
 * and tests names against it. The free functions join a folder and a name, add an extension, turn
 * mode words into their OK forms and back, and write text files through WriteFileAtomically.
 */
#include "ui/FileLogic.h"

#include <QDir>
#include <QFile>

#include "decoder/FileWriter.h"

namespace kestrova::ui {

FilePattern::FilePattern(const QString& patterns) {
    // Empty and blank parts are skipped, so "*.txt;;  ;*.tlm" gives two wildcards.
    for (const QString& part : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty()) continue;
        // "*.*" is the usual way to ask for every file, names without a dot included.
        if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) {
            // A match-everything part drops the wildcards already read and ends the loop, so any
            // parts after it are ignored.
            wildcards_.clear();
            matchesAll_ = true;
            return;
        }
        matchesAll_ = false;
        // wildcardToRegularExpression anchors the pattern to the whole name, and matching ignores
        // case: "*.txt" matches "PASS.TXT" but not "pass.txt.bak".
        wildcards_.emplace_back(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    }
}

bool FilePattern::matches(const QString& fileName) const {
    if (matchesAll_) return true;
    for (const QRegularExpression& wildcard : wildcards_) {
        if (wildcard.match(fileName).hasMatch()) return true;
    }
    return false;
}

bool MatchesFilePattern(const QString& fileName, const QString& patterns) {
    return FilePattern(patterns).matches(fileName);
}

QString ComposePath(const QString& folder, const QString& name) {
    // An absolute name ignores folder.
    if (QDir::isAbsolutePath(name)) return name;
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString NameWithExtension(const QString& name, const QString& extension) {
    // An extension already present, in any case, is not added twice: ("pass.TXT", ".txt") stays
    // "pass.TXT".
    if (extension.isEmpty() || name.endsWith(extension, Qt::CaseInsensitive)) return name;
    return name + extension;
}

QString ConfirmedWord(const QString& mode) {
    if (mode == kModeSave || mode == kModeGraph || mode == kModeOres) {
        return mode + QStringLiteral("OK");
    }
    return mode;
}

// Strips the OK that ConfirmedWord adds to the same three modes; any other word comes back
// unchanged.
QString PlainWord(const QString& mode) {
    for (const QString& word : {kModeSave, kModeGraph, kModeOres}) {
        if (mode == word + QStringLiteral("OK")) return word;
    }
    return mode;
}

bool WriteTextFile(const QString& path, const QString& text, QString* reason) {
    // The text is stored as Latin-1 with a CR LF appended after it.
    const QByteArray bytes = text.toLatin1() + QByteArrayLiteral("\r\n");
    const WriteResult written = WriteFileAtomically(
        QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), bytes.size()));
    // reason is written only on failure, and must then point to a string.
    if (!written.ok) *reason = QString::fromStdString(written.reason);
    return written.ok;
}

}  // namespace kestrova::ui

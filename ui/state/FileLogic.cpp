/*
 * The file window's rules that need no widget. FilePattern compiles each ";"-separated wildcard
 * once into a case-insensitive regular expression, and a "*" or "*.*" anywhere turns the whole
 * list into match-all. ListFolder reads a folder with POSIX readdir, calls stat only for symbolic
 * links and entries of unknown kind, and sorts the names. The rest are small string rules for
 * paths, extensions and mode words, while WriteTextFile hands Latin-1 bytes to
 * WriteFileAtomically.
 */
#include "ui/state/FileLogic.h"

#include <dirent.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <algorithm>

#include "fileio/FileWriter.h"

namespace kestrova::ui {

// For "*.txt; ;*.csv" the blank part is skipped and two expressions are kept; an empty list never
// enters the loop, so matchesAll_ keeps its default of true.
FilePattern::FilePattern(const QString& patterns) {
    for (const QString& part : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty()) continue;
        // "*.*" is the usual way to ask for every file, names without a dot included.
        if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) {
            wildcards_.clear();
            matchesAll_ = true;
            return;
        }
        matchesAll_ = false;
        // The expression is anchored to the whole name, so "*.txt" does not match "a.txt.bak".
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

FolderEntries ListFolder(const QString& folder) {
    // One pass over the entries, the kind of each read from the entry itself where the file
    // system gives it: a folder of a hundred thousand files is listed in a blink.
    FolderEntries entries;
    const QByteArray encoded = QFile::encodeName(folder);
    DIR* dir = ::opendir(encoded.constData());
    if (dir == nullptr) return entries;
    while (const dirent* entry = ::readdir(dir)) {
        // Skips ".", ".." and hidden entries alike.
        if (entry->d_name[0] == '.') continue;
        unsigned char type = entry->d_type;
        // Some file systems give no kind in the entry; stat follows a link to what it points to,
        // and a dangling link fails stat and is dropped.
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat info {};
            const QByteArray path = encoded + '/' + entry->d_name;
            if (::stat(path.constData(), &info) != 0) continue;
            // Any other kind ends up DT_UNKNOWN and goes into neither list.
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) entries.folders.append(QFile::decodeName(entry->d_name));
        if (type == DT_REG) entries.files.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    const auto byName = [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        // Ignoring case, "apple" comes before "Banana"; names equal apart from case are ordered
        // case-sensitively, so "Readme" comes before "readme" and the order stays fixed.
        return order != 0 ? order < 0 : a < b;
    };
    std::sort(entries.folders.begin(), entries.folders.end(), byName);
    std::sort(entries.files.begin(), entries.files.end(), byName);
    return entries;
}

QString ComposePath(const QString& folder, const QString& name) {
    // A typed absolute path replaces the folder entirely.
    if (QDir::isAbsolutePath(name)) return name;
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString NameWithExtension(const QString& name, const QStringList& extensions) {
    if (extensions.isEmpty()) return name;
    for (const QString& extension : extensions) {
        if (name.endsWith(extension, Qt::CaseInsensitive)) return name;
    }
    // The first extension acts as the default one.
    return name + extensions.front();
}

QString ConfirmedWord(const QString& mode) {
    // Only these three words get confirmed, so "OPEN" comes back unchanged.
    if (mode == kModeSave || mode == kModeGraph || mode == kModeOres) {
        return mode + QStringLiteral("OK");
    }
    return mode;
}

QString PlainWord(const QString& mode) {
    for (const QString& word : {kModeSave, kModeGraph, kModeOres}) {
        // The reverse of ConfirmedWord, so PlainWord(ConfirmedWord(w)) gives back w for every
        // word.
        if (mode == word + QStringLiteral("OK")) return word;
    }
    return mode;
}

bool WriteTextFile(const QString& path, const QString& text, QString* reason) {
    // toLatin1 replaces characters outside Latin-1 with "?".
    const QByteArray bytes = text.toLatin1() + QByteArrayLiteral("\r\n");
    const WriteResult written = WriteFileAtomically(
        QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), bytes.size()));
    // reason is written only on failure, so it must point somewhere whenever a write can fail.
    if (!written.ok) *reason = QString::fromStdString(written.reason);
    return written.ok;
}

}  // namespace kestrova::ui

#pragma once

// The file window's rules that need no widget: which names a file pattern lists, how the
// chosen path is composed, how the mode word moves, and the writing of a text file.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

namespace kestrova::ui {

// Mode words of the file window.
inline const QString kModeOpen = QStringLiteral("OPEN");
inline const QString kModeSave = QStringLiteral("SAVE");
inline const QString kModeGraph = QStringLiteral("GRAPH");
inline const QString kModeOres = QStringLiteral("ORES");

// True when fileName matches patterns: one or more wildcard patterns ("*" any run, "?" one
// character) separated by ";", compared ignoring case. "*.*" and "*" match every name,
// also one without a dot; an empty or blank pattern list matches every name too.
[[nodiscard]] bool MatchesFilePattern(const QString& fileName, const QString& patterns);

// The same test, with the patterns read once, for listing a folder of many files.
class FilePattern {
public:
    explicit FilePattern(const QString& patterns);
    [[nodiscard]] bool matches(const QString& fileName) const;

private:
    bool matchesAll_ = true;
    std::vector<QRegularExpression> wildcards_;
};

// What a folder holds, as the file window lists it: its folders and its files (symbolic
// links by what they point to), each by name ignoring case; hidden entries (".name"),
// dangling links and other kinds of file are left out. Empty when the folder cannot be read.
struct FolderEntries {
    QStringList folders;
    QStringList files;
};
[[nodiscard]] FolderEntries ListFolder(const QString& folder);

// The folder, a "/" unless the folder already ends with one, then the name. A name that
// is itself an absolute path is returned as it is.
[[nodiscard]] QString ComposePath(const QString& folder, const QString& name);

// The name a file is written under: name itself when extensions is empty or name already
// ends with one of them (ignoring case), else name followed by the first ("plot",
// {".png", ".csv"} -> "plot.png"; "plot.csv" stays).
[[nodiscard]] QString NameWithExtension(const QString& name, const QStringList& extensions);

// "SAVE" -> "SAVEOK", "GRAPH" -> "GRAPHOK", "ORES" -> "ORESOK"; any other word unchanged.
[[nodiscard]] QString ConfirmedWord(const QString& mode);

// "SAVEOK" -> "SAVE", "GRAPHOK" -> "GRAPH", "ORESOK" -> "ORES"; any other word unchanged.
[[nodiscard]] QString PlainWord(const QString& mode);

// Writes text, one byte per character (Latin-1), followed by CR LF, to path by
// WriteFileAtomically, so a failed write leaves an existing file as it was. False on
// failure, with the system's reason in reason.
[[nodiscard]] bool WriteTextFile(const QString& path, const QString& text, QString* reason);

}  // namespace kestrova::ui

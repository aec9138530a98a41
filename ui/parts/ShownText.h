#pragma once

// Texts as the text boxes show them.

#include <QString>

namespace kestrova::ui {

// text with its CR LF line ends turned into the LF a text box expects; a CR LF would
// otherwise show as an extra mark or an empty line.
[[nodiscard]] QString ShownText(const QString& text);

// The longest line the raw-data box shows whole. A row of a data file has 29 characters;
// a line of a megabyte would take the box half a minute to lay out.
inline constexpr qsizetype kLongestShownLine = 256;

// The most lines the raw-data box shows. A data file is read as far as its 120th line;
// a megabyte of empty lines would take the box seconds to lay out.
inline constexpr qsizetype kMostShownLines = 10000;

// ShownText of a raw text (lines ended by CR LF), with each line longer than
// kLongestShownLine cut to that length and ended by a marker that says how many
// characters are not shown ("… [998765 more characters]"), and the lines after the
// first kMostShownLines replaced by one line that says how many they are
// ("… [123456 more lines]").
[[nodiscard]] QString ShownRawText(const QString& rawText);

}  // namespace kestrova::ui

#pragma once

// Printing a text in the fixed-pitch font, and the Print command of the windows that show
// one.

#include <QString>

class QPrinter;
class QWidget;

namespace kestrova::ui {

// Prints text (lines ended by CR LF or LF) in the fixed-pitch font, as many pages as it
// takes; a line wider than the page goes on in the next line. False when the printer
// could not be started or a page could not be begun or the job could not be finished,
// with a sentence for the user in error.
[[nodiscard]] bool PrintText(QPrinter& printer, const QString& text, QString* error);

// The Print command of the windows that show a text: the print dialog above window, then
// the text followed by one CR LF; a failure after the dialog is shown as a message.
void ChooseAndPrintText(QWidget* window, QPrinter& printer, const QString& text);

}  // namespace kestrova::ui

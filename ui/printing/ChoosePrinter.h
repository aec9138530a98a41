#pragma once

// The print dialog every printing window calls, and the printing of a text.

#include <QString>

class QPrinter;
class QWidget;

namespace kestrova::ui {

// Shows the print dialog for printer above parent, with printing a selection disabled and
// one copy. The PDF printer stays on offer, so a machine without a printer can still print
// to a file. True when the user confirmed; printer then holds the choices made.
[[nodiscard]] bool ChoosePrinter(QPrinter& printer, QWidget* parent);

// Names printer in a message: the PDF file it writes, its name, or "the printer".
[[nodiscard]] QString PrinterLabel(const QPrinter& printer);

// The steps of a print job that can fail after the print dialog.
enum class PrintFailure { NotStarted, PageNotBegun, NotFinished };

// The sentence that tells the user a print on printer failed and at which step:
// "Could not print on report.pdf: the printer did not start."
[[nodiscard]] QString PrintFailureText(const QPrinter& printer, PrintFailure failure);

// Prints text (lines ended by CR LF or LF) in the fixed-pitch font, as many pages as it
// takes; a line wider than the page goes on in the next line. False when the printer
// could not be started or a page could not be begun or the job could not be finished,
// with a sentence for the user in error.
[[nodiscard]] bool PrintText(QPrinter& printer, const QString& text, QString* error);

// The Print command of the windows that show a text: the print dialog above window, then
// the text followed by one CR LF; a failure after the dialog is shown as a message.
void ChooseAndPrintText(QWidget* window, QPrinter& printer, const QString& text);

}  // namespace kestrova::ui

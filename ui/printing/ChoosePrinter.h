#pragma once

// The print dialog every printing window calls, and the words for a printer and for a
// print that failed.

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

}  // namespace kestrova::ui

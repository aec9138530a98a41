/*
 * Wraps QPrintDialog for the printing windows and words the messages about failed prints.
 * PrinterLabel names what was printed to. PrintFailureText puts that name into a sentence together
 * with the step that failed.
 */
#include "ui/printing/ChoosePrinter.h"

#include <QPrintDialog>
#include <QPrinter>

namespace kestrova::ui {

QString PrinterLabel(const QPrinter& printer) {
    // For PDF output the file, not the printer's name, is where the print went.
    const QString name = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                       : printer.printerName();
    return name.isEmpty() ? QStringLiteral("the printer") : name;
}

QString PrintFailureText(const QPrinter& printer, PrintFailure failure) {
    // The step starts empty, so a value outside the three cases gives an empty step.
    const char* step = "";
    switch (failure) {
        case PrintFailure::NotStarted:
            step = "the printer did not start";
            break;
        case PrintFailure::PageNotBegun:
            step = "a new page could not be begun";
            break;
        case PrintFailure::NotFinished:
            step = "the document could not be finished";
            break;
    }
    return QStringLiteral("Could not print on %1: %2.")
        .arg(PrinterLabel(printer), QLatin1String(step));
}

bool ChoosePrinter(QPrinter& printer, QWidget* parent) {
    // The copy count goes back to 1 before each dialog, so a count chosen earlier does not carry
    // over.
    printer.setCopyCount(1);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // Here the PDF printer is itself a printer, offered through the print-to-file option,
    // so only the selection range is switched off.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // The dialog writes the user's choices into printer only when it is accepted.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace kestrova::ui

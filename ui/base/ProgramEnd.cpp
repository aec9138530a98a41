/*
 * Ends the program by telling Qt's event loops to return with status 0.
 */
#include "ui/base/ProgramEnd.h"

#include <QCoreApplication>

namespace kestrova::ui {

void EndProgram() {
    QCoreApplication::exit(0);
}

}  // namespace kestrova::ui

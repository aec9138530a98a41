#pragma once

// The end of the desktop program.

namespace kestrova::ui {

// Ends the program at once: every modal loop returns and the main loop ends.
void EndProgram();

}  // namespace kestrova::ui

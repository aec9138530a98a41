#pragma once

// The road of a data file through the windows: the file window picks it, the decode runs
// with its progress window, the analysis window shows the result, and the analysis
// window's Cancel leads back to a file window. The windows on the way only show; this
// unit takes the file from one to the next.

#include <QString>

#include "decoder/TlmDcdB.h"

class QWidget;

namespace kestrova::ui {

class AppState;

// The road from the main window's Datafile Selection: the file window in mode "OPEN"
// with title, the decode with its progress window, then the analysis window. A file that
// cannot be read is said and picked again; the road ends when a file window is cancelled,
// a decode yields no report or fails with "Data Error", or the analysis window closes.
// A pickedPath (a file named on the command line or dropped on the main window) starts
// the road at its decode, as if it had been picked: its folder becomes the current one.
void RunDataFileSelection(AppState& state, QWidget* opener, const QString& title,
                          const QString& pickedPath = {});

// Decodes the data file at path into store, showing the progress window above parent from
// the first reported group until the decode ends. Between groups the windows repaint but
// no user input is delivered, so no click can start a second decode over a half-written
// store.
[[nodiscard]] DecodeResult DecodeWithProgress(const QString& path, TelemetryStore& store,
                                              QWidget* parent);

}  // namespace kestrova::ui

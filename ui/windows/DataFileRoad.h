#pragma once

// The road of a data file through the windows: the file window picks it, the decode runs
// with its progress window, the analysis window shows the result, and the analysis
// window's Cancel leads back to a file window. Every way a data file reaches the analysis
// window takes it: picked, handed over from outside, dropped, or opened from the History
// window. The windows on the way only show; this unit takes the file from one to the next.

#include <QString>
#include <optional>
#include <string>

#include "utctime/UtcTime.h"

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

// The road of a pass opened from the History window, whose data file fileName is already
// in memory as fileBytes: the decode with its progress window, then the analysis window,
// as for a picked file. The pass is in the archive or waits for it, so it is not kept
// again; the road ends when the analysis window closes, whichever way. Its values are
// judged by the limits in force at passTime (none: now).
void OpenPassFromHistory(AppState& state, QWidget* opener, const QString& fileName,
                         const std::string& fileBytes,
                         std::optional<UnixSeconds> passTime = std::nullopt);

}  // namespace kestrova::ui

#pragma once

// The line graph window: one channel across the groups of the decoded file, as a picture.

#include <QDialog>
#include <QImage>
#include <QString>

#include "graphs/MirroredSurface.h"
#include "graphs/Oresen.h"
#include "graphs/QImageSurface.h"

class QLabel;
class QMenuBar;

namespace kestrova::ui {

class AppState;

// Owns the picture of the line graph, drawn when the window is made for the channel whose
// title the bar graph window keeps in the run's Title (the frame alone when none matches),
// and redrawn for every channel picked from its menu. Each drawing goes into two pictures:
// the one shown, at the screen's device pixel ratio so that it is sharp on a high-density
// screen, and the one saved as a BMP file and printed, at one pixel per window pixel.
// Cancel and the close box end exec() with Rejected.
class TlmOres : public QDialog {
    Q_OBJECT

public:
    TlmOres(AppState& state, QWidget* parent = nullptr);

    // The data file the graph comes from, named on the printout; the window's title names
    // it when there is none.
    void setDataFile(const QString& path) { dataFile_ = path; }

private:
    void onChannelItemTriggered(const OresenChannel& channel);
    void onSaveTriggered();
    void onPrintTriggered();
    void onBackTriggered();
    void onEndTriggered();

    void createMenus();
    void showPicture();

    AppState& state_;
    // Kept for the window's life: the font a trace leaves behind carries over to the
    // labels of the next drawing. The picture saved and printed, the one shown, and the
    // surface that draws on both.
    QImageSurface surface_;
    QImageSurface shownSurface_;
    MirroredSurface drawing_;
    // The name the file window hands back for a picture; empty outside a Save.
    QString nowFile_;
    QString dataFile_;

    QMenuBar* menuBar_;
    QLabel* picture_;
};

// Shows the line graph window of the data file at dataFilePath modally above opener.
void OpenLineGraph(AppState& state, QWidget* opener, const QString& dataFilePath);

}  // namespace kestrova::ui

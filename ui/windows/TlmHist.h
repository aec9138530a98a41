#pragma once

// The history window: one channel across every archived pass, against time.

#include <QDialog>
#include <map>
#include <memory>
#include <vector>

#include "archive/Archive.h"
#include "ui/state/PassSpool.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace kestrova::ui {

class AppState;
class HistoryPlotView;

// Shows the values of the chosen channel (the 21 analogue channels, spin period, sun
// angle) over the chosen range of time (all, the last 30 days, the last year, from a day
// to a day) and the passes in that range, those still waiting to go into the archive
// first. A pass opens in the analysis window and can be removed from the archive; the
// plot is saved as a PNG file through the file window and printed.
class TlmHist : public QDialog {
    Q_OBJECT

public:
    TlmHist(AppState& state, QWidget* parent = nullptr);

    // The range choices, in the order the range box lists them.
    enum RangeChoice { All, Last30Days, LastYear, FromTo };

    void chooseChannel(int channel);
    void chooseRange(RangeChoice choice);
    HistoryPlotView* plot() const { return plot_; }
    QTreeWidget* passList() const { return passList_; }

    // The tooltip of point index of the plot: pass, file, time, group and value.
    [[nodiscard]] QString pointText(std::size_t index) const;

    // Opens the pass with the given id in the analysis window, as if picked in the file
    // window.
    void openPass(std::int64_t id);

    // Asks whether the pass with the given id is to be removed from the archive, and on Yes
    // removes it, as kestrova-cli archive remove does.
    void removePass(std::int64_t id);

private:
    void onChannelChanged();
    void onRangeChanged();
    void onOpenComdClicked();
    void onSaveComdClicked();
    void onPrntComdClicked();
    void onRemoveComdClicked();
    void onWaitingChanged();

    // Reads the channel's values and the passes of the range from the archive and shows them.
    void load();
    [[nodiscard]] archive::TimeRange range() const;
    // The archive for reading, opened on first use; nullptr when it cannot be used, which
    // is told once a window.
    [[nodiscard]] archive::Archive* reader();
    // Tells outcome's trouble once a window and gives up the reading connection.
    void readFailed(const archive::ArchiveOutcome& outcome);

    AppState& state_;
    QComboBox* channel_;
    QComboBox* range_;
    QDateEdit* from_;
    QDateEdit* to_;
    HistoryPlotView* plot_;
    QTreeWidget* passList_;
    QLabel* summary_;
    QPushButton* openComd_;
    QPushButton* removeComd_;
    QPushButton* zoomComd_;
    QPushButton* saveComd_;
    QPushButton* prntComd_;
    QPushButton* closeComd_;

    std::vector<archive::HistoryPoint> points_;
    std::map<std::int64_t, archive::PassSummary> passes_;
    // The passes not yet in the archive, listed first with the word "waiting".
    std::vector<WaitingPass> waiting_;
    std::unique_ptr<archive::Archive> reader_;
    bool readTroubleTold_ = false;
};

// Shows the history window modally above opener.
void OpenHistory(AppState& state, QWidget* opener);

}  // namespace kestrova::ui

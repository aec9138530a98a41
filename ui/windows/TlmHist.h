#pragma once

// The history window: up to four channels across every archived pass against time, or one
// channel against another.

#include <QDialog>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "archive/Archive.h"
#include "archive/HistoryPairs.h"
#include "graphs/HistoryPlot.h"
#include "ui/state/HistoryChoices.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace kestrova::ui {

class AppState;
class DayEdit;
class HistoryPassList;
class HistoryPlotView;

// Shows the values of the chosen channels (the 21 analogue channels, spin period, sun
// angle) over the chosen range of time (all, the last 30 days, the last year, from a day
// to a day) and the passes of the span on screen, those still waiting to go into the
// archive first. A pass opens in the analysis window and can be removed from the archive;
// what is on screen is saved as a PNG picture or a CSV table and printed. The choices are
// kept for the next opening.
class TlmHist : public QDialog {
    Q_OBJECT

public:
    TlmHist(AppState& state, QWidget* parent = nullptr);

    // The range choices, in the order the range box lists them.
    enum RangeChoice { All, Last30Days, LastYear, FromTo };

    // Plots channel alone, against time.
    void chooseChannel(int channel);
    // Plots channels (1 to 4, indexes of the archived channels) together against time.
    void chooseChannels(const std::vector<int>& channels);
    // Plots channel y against channel x.
    void chooseAgainst(int y, int x);
    void chooseRange(RangeChoice choice);
    HistoryPlotView* plot() const { return plot_; }
    QTreeView* passList() const { return passList_; }

    // The tooltip of the plot against time where the mouse is: the pass and group, and each
    // channel's value; indexes are, per channel shown, the index of its point there or -1.
    [[nodiscard]] QString pointsText(const std::vector<long>& indexes) const;

    // Opens the pass with the given id in the analysis window, as if picked in the file
    // window.
    void openPass(std::int64_t id);

    // Asks whether the pass with the given id is to be removed from the archive, and on Yes
    // removes it, as kestrova-cli archive remove does.
    void removePass(std::int64_t id);

private:
    void onChannelsChanged();
    void onRangeChanged();
    void onShownSpanChanged(UnixSeconds from, UnixSeconds to);
    void onOpenComdClicked();
    void onSaveComdClicked();
    void onPrntComdClicked();
    void onRemoveComdClicked();
    void onWaitingChanged();

    // Reads the passes of the range and the values of the channels chosen from the archive
    // and shows them.
    void load();
    // Reads the values of the channels chosen that the range has not read yet.
    void readValues();
    void showPlot();
    void updateSummary(UnixSeconds from, UnixSeconds to);
    void updateActions();
    void rememberChoices() const;
    void setChoices(const HistoryChoices& choices);
    [[nodiscard]] HistoryChoices choices() const;
    [[nodiscard]] archive::TimeRange range() const;
    [[nodiscard]] bool againstTime() const;
    // The CSV table of the values on screen.
    [[nodiscard]] std::string shownCsv() const;
    // The id of the pass selected in the list (kWaitingId for a waiting one), or none.
    [[nodiscard]] std::optional<qlonglong> selectedPassId() const;
    // The archive for reading, opened on first use; nullptr when it cannot be used, which
    // is told once a window.
    [[nodiscard]] archive::Archive* reader();
    // Tells outcome's trouble once a window and gives up the reading connection.
    void readFailed(const archive::ArchiveOutcome& outcome);

    AppState& state_;
    std::array<QComboBox*, HistoryChoices::kMostChannels> channels_;
    QComboBox* against_;
    QComboBox* range_;
    DayEdit* from_;
    DayEdit* to_;
    HistoryPlotView* plot_;
    QTreeView* passList_;
    HistoryPassList* passes_;
    QLabel* summary_;
    QPushButton* openComd_;
    QPushButton* removeComd_;
    QPushButton* zoomComd_;
    QPushButton* saveComd_;
    QPushButton* prntComd_;
    QPushButton* closeComd_;

    // The range read, and each channel's values in it as read so far.
    archive::TimeRange loaded_;
    std::map<int, std::vector<archive::HistoryPoint>> values_;
    // The values of channels read but not shown now, as the plot takes them: the plot
    // borrows a channel's series while it shows it, so that adding or switching a channel
    // copies none of those read before.
    std::map<int, PlotSeries> plotted_;
    // What the plot shows: the channels against time, or the pairs of channel y against x.
    std::vector<int> shownChannels_;
    std::vector<archive::HistoryPair> pairs_;
    // No pass at all, archived or waiting: the plot says how passes get in.
    bool archiveEmpty_ = false;
    std::unique_ptr<archive::Archive> reader_;
    bool readTroubleTold_ = false;
};

// Shows the history window modally above opener.
void OpenHistory(AppState& state, QWidget* opener);

}  // namespace kestrova::ui

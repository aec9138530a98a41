#pragma once

// The history window: up to four channels across every archived pass against time, or one
// channel against another.

#include <QDialog>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "graphs/HistoryPlot.h"
#include "history/HistoryLimits.h"
#include "history/HistoryModel.h"
#include "ui/parts/HistoryPlotView.h"
#include "ui/parts/SavePicture.h"
#include "ui/state/HistoryChoices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace kestrova::ui {

class AppState;
class DayEdit;
class HistoryLimitList;
class HistoryPassList;

// Shows the values of the chosen channels (the 21 analogue channels, spin period, sun
// angle) over the chosen range of time (all, the last 30 days, the last year, from a day
// to a day) and the passes of the span on screen, those still waiting to go into the
// archive first. A pass opens in the analysis window and can be removed from the archive;
// what is on screen is saved as a PNG picture of a chosen size, an SVG drawing or a CSV
// table, and printed anew at the printer's resolution. The choices are kept for the next
// opening. With limits, each panel shows its channels' limits and the values out of them,
// the summary counts those on screen, and a list beside the passes names the times a
// channel went out of limits, each a click away from its pass; the Limits dialog edits the
// limits file, and the window shows the limits saved at once.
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
    QTreeView* limitList() const { return limitList_; }

    // The tooltip of the plot against time for the mouse at time at: the pass and group, and
    // each channel's value nearest at in [from, to], as read from the archive; empty when no
    // channel drawn has one there.
    [[nodiscard]] QString pointsText(UnixSeconds from, UnixSeconds to, UnixSeconds at);

    // Opens the pass with the given id in the analysis window, as if picked in the file
    // window.
    void openPass(std::int64_t id);

    // Asks whether the pass with the given id is to be removed from the archive, and on Yes
    // removes it, as kestrova-cli archive remove does.
    void removePass(std::int64_t id);

private:
    void onChannelsChanged();
    void onRangeChanged();
    void onFromChanged();
    void onToChanged();
    void onShownSpanChanged(UnixSeconds from, UnixSeconds to);
    void onOpenComdClicked();
    void onSaveComdClicked();
    void onPrntComdClicked();
    void onRemoveComdClicked();
    void onLimitsComdClicked();
    void onLimitListClicked(const QModelIndex& index);
    void onLimitsChanged();
    void onWaitingChanged();
    // Settings made the program read another archive or club.
    void onArchiveChanged();
    void onSeriesHiddenChanged(std::size_t series, bool hidden);
    // Selects the pass of a clicked point: of the passes in [from, to], the one nearest at.
    void onPointClicked(UnixSeconds from, UnixSeconds to, UnixSeconds at);
    // The colour of each channel shown: the one it had, unless another shown channel has it.
    void keepColours();

    // Reads the passes of the range and the values of the channels chosen from the archive
    // and shows them, keeping the span on screen or showing the whole range as view says.
    void load(HistoryPlotView::View view);
    // Reads the values of the channels chosen that the range has not read yet.
    void readValues();
    // What the choices ask of the history model.
    [[nodiscard]] history::HistoryRequest request() const;
    void showPlot(HistoryPlotView::View view);
    void updateSummary(UnixSeconds from, UnixSeconds to);
    // The summary of the span with the count of passes not yet at the club, which changes
    // as the pushes in the background go on.
    void showSummary();
    // Judges the values of the channels shown against time by the run's limits, as they are
    // read from the archive.
    void judgeValues();
    // "; 3 values out of limits (1 red, 2 yellow)" of [from, to], or empty without limits.
    [[nodiscard]] QString outOfLimitsText(UnixSeconds from, UnixSeconds to) const;
    void updateActions();
    void rememberChoices() const;
    void setChoices(const HistoryChoices& choices);
    // A channel chosen in one box cannot be chosen in another: its item there is disabled.
    void markChosenChannels();
    [[nodiscard]] HistoryChoices choices() const;
    [[nodiscard]] archive::TimeRange range() const;
    [[nodiscard]] bool againstTime() const;
    // The plot as shown, drawn anew for a printer or a file.
    [[nodiscard]] PictureDrawing plotDrawing() const;
    // Writes the CSV table of the values on screen to path; false when it could not, said.
    bool saveCsv(const QString& path);
    // The id of the pass selected in the list (kWaitingId for a waiting one), or none.
    [[nodiscard]] std::optional<qlonglong> selectedPassId() const;
    // Tells outcome's trouble, once a window; nothing when it is Ok.
    void tellTrouble(const archive::ArchiveOutcome& outcome);
    // Tells outcome's trouble once the event at hand is done.
    void tellTroubleLater(const archive::ArchiveOutcome& outcome);
    // The channels the plot draws against time: those shown, but the hidden ones.
    [[nodiscard]] std::vector<int> drawnChannels() const;
    // Tells that the archive is read as a copy, when it is and that was not told yet.
    void tellCopyNote();

    AppState& state_;
    std::array<QComboBox*, history::kMostChannels> channels_;
    QComboBox* against_;
    QComboBox* range_;
    DayEdit* from_;
    DayEdit* to_;
    HistoryPlotView* plot_;
    QTabWidget* lists_;
    QTreeView* passList_;
    HistoryPassList* passes_;
    QTreeView* limitList_;
    HistoryLimitList* wentOut_;
    QLabel* summary_;
    QPushButton* openComd_;
    QPushButton* removeComd_;
    QPushButton* zoomComd_;
    QPushButton* saveComd_;
    QPushButton* prntComd_;
    QPushButton* limitsComd_;
    QPushButton* closeComd_;
    QCheckBox* perChannel_;

    // The passes and values read, and what the plot shows of them: the channels against
    // time, or channel y against x.
    history::HistoryModel model_;
    history::HistoryRequest shown_;
    // Each channel's colour (an index of SeriesColour), kept wherever it is chosen, and
    // the channels whose series the user hid.
    std::map<int, std::size_t> colours_;
    std::set<int> hidden_;
    // Per channel shown against time that has limits, its values judged by them.
    std::vector<history::ChannelJudgement> judgements_;
    // The channels judgements_ judge, and whether the range or the limits changed since.
    std::vector<int> judgedChannels_;
    bool judgementsStale_ = true;
    // No pass at all, archived or waiting: the plot says how passes get in.
    bool archiveEmpty_ = false;
    bool readTroubleTold_ = false;
    // What opening an older archive that cannot be written said: it is read as a copy. Told
    // once, after the window shows what it read.
    QString copyNote_;
    // What the summary says of the span on screen.
    QString spanSummary_;
};

// Shows the history window beside opener's, not modal, so that passes decoded meanwhile
// show in it at once; one a program: when it is open already, it comes to the front.
void OpenHistory(AppState& state, QWidget* opener);

}  // namespace kestrova::ui

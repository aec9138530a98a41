/*
 * The archive's history window: it plots the chosen channels over time, or the first channel
 * against another, and lists the passes and the values out of limits that fall in the span on
 * screen. The combo boxes are read through choices() and written through setChoices(), and every
 * change is remembered. A new range goes through load(), which reads the passes through model_,
 * fills the pass list, reads the pairs when plotting against a channel, and has showPlot() hand
 * series or pairs to the plot view. The span the plot then shows comes back through
 * onShownSpanChanged(), which filters both lists to it and rewrites the date boxes and the summary
 * line. Trouble reading the archive is told once per archive, and trouble met inside drawing or
 * tooltip callbacks is told only after a zero-delay timer fires.
 */
#include "ui/windows/TlmHist.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "archive/HistoryCsv.h"
#include "decoder/ChannelCatalogue.h"
#include "fileio/FileWriter.h"
#include "ui/base/BusyPointer.h"
#include "ui/base/Keys.h"
#include "ui/base/Messages.h"
#include "ui/base/Placement.h"
#include "ui/parts/DayEdit.h"
#include "ui/parts/HistoryPlotView.h"
#include "ui/parts/PictureSizeDialog.h"
#include "ui/parts/SavePicture.h"
#include "ui/parts/YesNoQuestion.h"
#include "ui/printing/PrintPicture.h"
#include "ui/state/AppState.h"
#include "ui/state/FileLogic.h"
#include "ui/windows/DataFileRoad.h"
#include "ui/windows/HistoryLimitList.h"
#include "ui/windows/HistoryPassList.h"
#include "ui/windows/LimitsDialog.h"
#include "ui/windows/TlmOpSv.h"

namespace kestrova::ui {

namespace {

// The dots per inch of a screen at 100 %, which the plot is measured for.
constexpr double kScreenDpi = 96;

// The item data of the channel boxes for "no channel" and of the against box for time.
constexpr int kNoChannel = -1;

// The index is a position in ArchiveChannels(), as stored in the combo boxes' item data;
// kNoChannel must be filtered out before any call.
const archive::ArchiveChannel& ChannelAt(int index) {
    return archive::ArchiveChannels()[static_cast<std::size_t>(index)];
}

// The length is passed explicitly because a string_view need not end in a terminator.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The caption of a channel in the boxes: its name, then its unit in brackets.
QString channelCaption(int index) {
    const archive::ArchiveChannel& channel = ChannelAt(index);
    return fromUtf8(channel.name) + QStringLiteral(" [") + fromUtf8(channel.unit) +
           QLatin1Char(']');
}

// The time as FormatMinuteTime writes it, used in tooltips, the summary, the damaged-pass text and
// the remove question.
QString timeText(UnixSeconds time) {
    return QString::fromStdString(FormatMinuteTime(time));
}

// The value is written with one decimal, so 3.14159 shows as "name: 3.1 unit".
QString valueText(const archive::ArchiveChannel& channel, double value) {
    return fromUtf8(channel.name) + QStringLiteral(": ") + QString::number(value, 'f', 1) +
           QLatin1Char(' ') + fromUtf8(channel.unit);
}

// The stations that received a pass, on a line of its own after the pass's heading; nothing
// where the archive names none.
QString StationsLine(const archive::PassSummary* pass) {
    // A pass that findPass did not find arrives here as null; it adds nothing, so the tooltip
    // layout stays the same.
    if (pass == nullptr || pass->stations.empty()) return {};
    QStringList stations;
    for (const std::string& station : pass->stations) stations << fromUtf8(station);
    return QStringLiteral("\nreceived by ") + stations.join(QStringLiteral(", "));
}

// A message of the archive or the club as a window shows it: a sentence, capitalised and
// ended, whichever layer worded it.
QString AsSentence(QString message) {
    // The empty message returns at once because message[0] would not exist.
    if (message.isEmpty()) return message;
    message[0] = message[0].toUpper();
    // For example "cannot read" becomes "Cannot read.", while "busy?" becomes "Busy?" and gets no
    // full stop.
    if (!QStringLiteral(".?!").contains(message.back())) message += QLatin1Char('.');
    return message;
}

// The first second of date in UTC, as passes are told, and the day of a time.
UnixSeconds DayStart(const QDate& date) {
    // QDate months run from 1 to 12; the call passes month - 1, so UtcDayStart receives months
    // counted from 0.
    return UtcDayStart(date.year(), date.month() - 1, date.day());
}
QDate DayOf(UnixSeconds time) {
    // Read in UTC like DayStart, so DayOf(DayStart(d)) gives back d and the date boxes agree with
    // range().
    return QDateTime::fromSecsSinceEpoch(time, Qt::UTC).date();
}

// "1 pass", "3 passes".
QString Counted(std::size_t count, const char* one, const char* many) {
    // Only a count of exactly 1 takes the singular: 0 gives "0 passes".
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

// Why a group holds no value of channel.
QString whyLeftOut(int channel) {
    // The sun-sensor slot gets its own reason; every other channel is reported as not decoded.
    return channel == kSunSlot ? QStringLiteral("the sun sensor saw no sun")
                               : QStringLiteral("not decoded");
}

// What the summary says of the damaged passes the reading left out: the first few named
// by id, time and file, so that the user can find them (archive check names them all).
QString damagedText(const std::vector<archive::DamagedPass>& damaged) {
    // At most three passes are named; five damaged passes give three names followed by "2 more".
    constexpr std::size_t kNamed = 3;
    if (damaged.empty()) return {};
    QStringList named;
    for (std::size_t d = 0; d < std::min(damaged.size(), kNamed); ++d) {
        named << QStringLiteral("pass %1 (%2, %3)")
                     .arg(damaged[d].id)
                     .arg(timeText(damaged[d].time),
                          QFile::decodeName(damaged[d].fileName.c_str()));
    }
    // The remainder is counted only when more than kNamed passes were damaged.
    if (damaged.size() > kNamed) named << QStringLiteral("%1 more").arg(damaged.size() - kNamed);
    // The text starts with "; " because it is appended to the summary line.
    return QStringLiteral("; damaged, left out: ") + named.join(QStringLiteral(", "));
}

}  // namespace

// Every widget is created in the initializer list as a child of the dialog, so Qt owns and deletes
// it. model_ receives an opener that it calls whenever it needs an archive reader.
TlmHist::TlmHist(AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      state_(state),
      channels_{new QComboBox(this), new QComboBox(this), new QComboBox(this), new QComboBox(this)},
      against_(new QComboBox(this)),
      range_(new QComboBox(this)),
      from_(new DayEdit(this)),
      to_(new DayEdit(this)),
      plot_(new HistoryPlotView(this)),
      lists_(new QTabWidget(this)),
      passList_(new QTreeView(this)),
      passes_(new HistoryPassList(this)),
      limitList_(new QTreeView(this)),
      wentOut_(new HistoryLimitList(this)),
      summary_(new QLabel(this)),
      openComd_(new QPushButton(QStringLiteral("&Open Pass"), this)),
      removeComd_(new QPushButton(QStringLiteral("R&emove Pass"), this)),
      zoomComd_(new QPushButton(QStringLiteral("&Whole Range"), this)),
      saveComd_(new QPushButton(QStringLiteral("&Save"), this)),
      prntComd_(new QPushButton(QStringLiteral("&Print"), this)),
      limitsComd_(new QPushButton(QStringLiteral("&Limits…"), this)),
      closeComd_(new QPushButton(QStringLiteral("&Close"), this)),
      perChannel_(new QCheckBox(QStringLiteral("Panel per c&hannel"), this)),
      model_(history::ReaderOpener([this, &state](archive::ArchiveOutcome& outcome) {
          // The reader is opened under a busy pointer because opening can take a while.
          BusyPointer busy;
          return state.archive().openReader(outcome, [this](const std::string& sentence) {
              // A note about reading a copy is only stored here; tellCopyNote shows it at the end
              // of load, after the drawing is done.
              copyNote_ = QString::fromStdString(sentence);
          });
      })) {
    setObjectName(QStringLiteral("TlmHist"));
    setWindowTitle(QStringLiteral("kestrova History"));
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        // The boxes are named "Channel", "Channel2", "Channel3" and "Channel4": the first has no
        // number.
        channels_[c]->setObjectName(c == 0 ? QStringLiteral("Channel")
                                           : QStringLiteral("Channel%1").arg(c + 1));
    }
    against_->setObjectName(QStringLiteral("Against"));
    range_->setObjectName(QStringLiteral("Range"));
    from_->setObjectName(QStringLiteral("From"));
    to_->setObjectName(QStringLiteral("To"));
    plot_->setObjectName(QStringLiteral("Plot"));
    passList_->setObjectName(QStringLiteral("Passes"));
    limitList_->setObjectName(QStringLiteral("OutOfLimits"));
    lists_->setObjectName(QStringLiteral("Lists"));
    summary_->setObjectName(QStringLiteral("Summary"));
    openComd_->setObjectName(QStringLiteral("OpenComd"));
    removeComd_->setObjectName(QStringLiteral("RemoveComd"));
    zoomComd_->setObjectName(QStringLiteral("ZoomComd"));
    saveComd_->setObjectName(QStringLiteral("SaveComd"));
    prntComd_->setObjectName(QStringLiteral("PrntComd"));
    limitsComd_->setObjectName(QStringLiteral("LimitsComd"));
    limitsComd_->setToolTip(QStringLiteral("Edit the limits values are marked by"));
    closeComd_->setObjectName(QStringLiteral("CloseComd"));

    // The first channel box always names a channel; the others may stay empty.
    for (QComboBox* box : channels_) {
        // The other boxes start with "—", which carries kNoChannel. The first box has no such
        // item, so it can only be given a real channel.
        if (box != channels_.front()) box->addItem(QStringLiteral("—"), kNoChannel);
        for (int channel = 0; channel < archive::kArchiveChannelCount; ++channel) {
            box->addItem(channelCaption(channel), channel);
        }
        // The whole channel list opens without a scroll bar.
        box->setMaxVisibleItems(box->count());
    }
    // "Time" carries kNoChannel, so againstTime() is a check for this item.
    against_->addItem(QStringLiteral("Time"), kNoChannel);
    for (int channel = 0; channel < archive::kArchiveChannelCount; ++channel) {
        against_->addItem(channelCaption(channel), channel);
    }
    against_->setMaxVisibleItems(against_->count());
    // The order of these items has to match RangeChoice: currentIndex() is compared with All,
    // Last30Days, LastYear and FromTo, and set from them directly.
    range_->addItems({QStringLiteral("All"), QStringLiteral("Last 30 days"),
                      QStringLiteral("Last year"), QStringLiteral("From - to")});

    passList_->setModel(passes_);
    passList_->setRootIsDecorated(false);
    passList_->setUniformRowHeights(true);
    passList_->setAlternatingRowColors(true);
    passList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    passList_->header()->setStretchLastSection(true);
    // The pass list keeps at least 90 pixels, so the splitter cannot squeeze it out of sight.
    passList_->setMinimumHeight(90);
    limitList_->setModel(wentOut_);
    limitList_->setRootIsDecorated(false);
    limitList_->setUniformRowHeights(true);
    limitList_->setAlternatingRowColors(true);
    limitList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    limitList_->header()->setStretchLastSection(true);
    lists_->addTab(passList_, QStringLiteral("Passes"));
    lists_->addTab(limitList_, QStringLiteral("Out of limits"));
    summary_->setWordWrap(true);

    // Row 0 holds the Channels label and the first box in columns 0 and 1, then the other three
    // boxes in columns 2 to 4. Row 1 holds Against in columns 0 and 1, then the range row.
    auto* choices = new QGridLayout;
    // The buddy makes the & letter of the caption move focus to the field.
    const auto labelled = [&](int row, int column, const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        choices->addWidget(label, row, column);
        choices->addWidget(field, row, column + 1);
    };
    labelled(0, 0, QStringLiteral("&Channels:"), channels_[0]);
    // Box c goes into column c + 1, so boxes 1 to 3 fill columns 2 to 4.
    for (std::size_t c = 1; c < channels_.size(); ++c) {
        choices->addWidget(channels_[c], 0, static_cast<int>(c) + 1);
    }
    labelled(1, 0, QStringLiteral("&Against:"), against_);
    auto* rangeChoices = new QHBoxLayout;
    const auto rangeLabelled = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        rangeChoices->addWidget(label);
        rangeChoices->addWidget(field);
    };
    rangeLabelled(QStringLiteral("&Range:"), range_);
    rangeLabelled(QStringLiteral("&From:"), from_);
    rangeLabelled(QStringLiteral("&To:"), to_);
    rangeChoices->addSpacing(12);
    rangeChoices->addWidget(perChannel_);
    rangeChoices->addStretch();
    // The range row spans columns 2 to 4, beside the Against box.
    choices->addLayout(rangeChoices, 1, 2, 1, 3);
    perChannel_->setObjectName(QStringLiteral("PanelPerChannel"));
    perChannel_->setToolTip(
        QStringLiteral("A panel for each channel, or one for each unit its channels share"));

    // The empty column 5 takes the spare width, so the boxes keep their size on the left.
    choices->setColumnStretch(5, 1);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(plot_);
    splitter->addWidget(lists_);
    // The plot gets three parts of the height for every one part the lists get.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary_, 1);
    for (QPushButton* button :
         {openComd_, removeComd_, zoomComd_, saveComd_, prntComd_, limitsComd_, closeComd_}) {
        // No button becomes the default, so Enter does not close the dialog;
        // LetEnterPressFocusedButton decides what Enter does.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // The choices of last time are in place before anything reads the archive: the window
    // reads it once as it opens.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // The fallback when nothing is remembered is the battery voltage against time, range All, with
    // the dates set to the last kRecentDays days up to today in UTC.
    setChoices(RememberedHistoryChoices(
        {{kBatteryVoltageSlot}, kNoChannel, All, today.addDays(-kRecentDays), today}));

    // The signals are connected only after setChoices, so restoring the remembered choices neither
    // reloads nor remembers anything.
    for (QComboBox* box : channels_) {
        connect(box, &QComboBox::currentIndexChanged, this, &TlmHist::onChannelsChanged);
    }
    connect(against_, &QComboBox::currentIndexChanged, this, &TlmHist::onChannelsChanged);
    connect(range_, &QComboBox::currentIndexChanged, this, &TlmHist::onRangeChanged);
    connect(from_, &QDateEdit::dateChanged, this, &TlmHist::onFromChanged);
    connect(to_, &QDateEdit::dateChanged, this, &TlmHist::onToChanged);
    connect(plot_, &HistoryPlotView::shownSpanChanged, this, &TlmHist::onShownSpanChanged);
    connect(plot_, &HistoryPlotView::seriesHiddenChanged, this, &TlmHist::onSeriesHiddenChanged);
    connect(plot_, &HistoryPlotView::pointClicked, this, &TlmHist::onPointClicked);
    // The checkbox reaches the plot through this lambda; setChoices does the same directly,
    // because it blocks this signal.
    connect(perChannel_, &QCheckBox::toggled, this, [this](bool perChannel) {
        plot_->setPanelPerSeries(perChannel);
        rememberChoices();
    });
    // Activating a row opens its pass, just as Open Pass does.
    connect(passList_, &QTreeView::activated, this, &TlmHist::onOpenComdClicked);
    // Open and Remove follow the current row of the pass list.
    connect(passList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TlmHist::updateActions);
    connect(openComd_, &QPushButton::clicked, this, &TlmHist::onOpenComdClicked);
    connect(removeComd_, &QPushButton::clicked, this, &TlmHist::onRemoveComdClicked);
    // A change in the passes waiting for the archive can reload the window; see onWaitingChanged.
    connect(&state_.archive(), &ArchiveAccess::waitingChanged, this, &TlmHist::onWaitingChanged);
    connect(&state_, &AppState::archiveChanged, this, &TlmHist::onArchiveChanged);
    // A change in the club state rewrites only the summary, with no reload.
    connect(&state_.clubPusher(), &ClubPusher::notAtClubChanged, this, &TlmHist::showSummary);
    connect(zoomComd_, &QPushButton::clicked, plot_, &HistoryPlotView::zoomOut);
    connect(saveComd_, &QPushButton::clicked, this, &TlmHist::onSaveComdClicked);
    connect(prntComd_, &QPushButton::clicked, this, &TlmHist::onPrntComdClicked);
    connect(limitsComd_, &QPushButton::clicked, this, &TlmHist::onLimitsComdClicked);
    // One click on a time out of limits opens its pass.
    connect(limitList_, &QTreeView::clicked, this, &TlmHist::onLimitListClicked);
    connect(&state_, &AppState::limitsChanged, this, &TlmHist::onLimitsChanged);
    // Close ends the dialog with Rejected.
    connect(closeComd_, &QPushButton::clicked, this, &QDialog::reject);

    LetEnterPressFocusedButton(this);
    // CentreOnScreen fits the window to a smaller screen: the plot and the list shrink.
    resize(980, 680);
    // Laid out before anything is read, the plot is first drawn at the size it shows at: every
    // drawing reads the values of its span anew.
    layout->activate();
    // This is the only load while the window opens.
    load(HistoryPlotView::View::Whole);
    // The columns are sized after the first load, to fit what it put in the lists.
    passList_->header()->resizeSections(QHeaderView::ResizeToContents);
    limitList_->header()->resizeSections(QHeaderView::ResizeToContents);
    // The window is centred only once its size is set.
    CentreOnScreen(this);
}

// The signals of all nine inputs are blocked for this scope, so no handler reloads or remembers
// while the choices go in; callers such as chooseChannels run onChannelsChanged themselves
// afterwards. A box with no channel left in choices.channels is set to kNoChannel, which selects
// "—".
void TlmHist::setChoices(const HistoryChoices& choices) {
    const QSignalBlocker blockers[] = {
        QSignalBlocker(channels_[0]), QSignalBlocker(channels_[1]), QSignalBlocker(channels_[2]),
        QSignalBlocker(channels_[3]), QSignalBlocker(against_),     QSignalBlocker(range_),
        QSignalBlocker(from_),        QSignalBlocker(to_),          QSignalBlocker(perChannel_)};
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const int channel = c < choices.channels.size() ? choices.channels[c] : kNoChannel;
        channels_[c]->setCurrentIndex(channels_[c]->findData(channel));
    }
    against_->setCurrentIndex(against_->findData(choices.against));
    // The range is used as a box index, which relies on the item order set in the constructor.
    range_->setCurrentIndex(choices.range);
    // The dates are written only for From - to; for any other range the boxes keep their dates
    // until onShownSpanChanged sets them to the span on screen.
    if (choices.range == FromTo) {
        from_->setDate(choices.from);
        to_->setDate(choices.to);
    }
    const bool fromTo = choices.range == FromTo;
    from_->setEnabled(fromTo);
    to_->setEnabled(fromTo);
    perChannel_->setChecked(choices.panelPerChannel);
    // The plot is set directly because the checkbox's toggled signal is blocked here.
    plot_->setPanelPerSeries(choices.panelPerChannel);
    // Against a channel, the first channel alone is plotted.
    for (std::size_t c = 1; c < channels_.size(); ++c) {
        channels_[c]->setEnabled(choices.against == kNoChannel);
    }
    markChosenChannels();
}

// In each box, the channels chosen in the other boxes are greyed, so no channel can be picked
// twice. "—" stays enabled everywhere. The cast relies on QComboBox's default model being a
// QStandardItemModel.
void TlmHist::markChosenChannels() {
    for (QComboBox* box : channels_) {
        auto* items = qobject_cast<QStandardItemModel*>(box->model());
        for (int i = 0; i < box->count(); ++i) {
            const int channel = box->itemData(i).toInt();
            const bool elsewhere =
                channel != kNoChannel &&
                std::any_of(channels_.begin(), channels_.end(), [&](const QComboBox* other) {
                    return other != box && other->currentData().toInt() == channel;
                });
            items->item(i)->setEnabled(!elsewhere);
        }
    }
}

// The channels are taken in box order without "—" and without repeats: boxes holding 3, —, 5, 3
// give {3, 5}. The dates are read even when the range is not From - to.
HistoryChoices TlmHist::choices() const {
    HistoryChoices choices;
    for (const QComboBox* box : channels_) {
        const int channel = box->currentData().toInt();
        if (channel != kNoChannel && std::find(choices.channels.begin(), choices.channels.end(),
                                               channel) == choices.channels.end()) {
            choices.channels.push_back(channel);
        }
    }
    choices.against = against_->currentData().toInt();
    choices.range = range_->currentIndex();
    choices.from = from_->date();
    choices.to = to_->date();
    choices.panelPerChannel = perChannel_->isChecked();
    return choices;
}

void TlmHist::rememberChoices() const {
    RememberHistoryChoices(choices());
}

void TlmHist::chooseChannel(int channel) {
    chooseChannels({channel});
}

// The channels are always plotted against time. Because setChoices blocks the signals,
// onChannelsChanged is called here to remember the choice, read the values and redraw.
void TlmHist::chooseChannels(const std::vector<int>& channels) {
    HistoryChoices wanted = choices();
    wanted.channels = channels;
    wanted.against = kNoChannel;
    setChoices(wanted);
    onChannelsChanged();
}

// Channel y is plotted alone against channel x; the boxes for the other channels are disabled by
// setChoices.
void TlmHist::chooseAgainst(int y, int x) {
    HistoryChoices wanted = choices();
    wanted.channels = {y};
    wanted.against = x;
    setChoices(wanted);
    onChannelsChanged();
}

// This is not blocked: a new index reloads through onRangeChanged, but choosing the range already
// shown emits nothing and so reloads nothing.
void TlmHist::chooseRange(RangeChoice choice) {
    range_->setCurrentIndex(choice);
}

bool TlmHist::againstTime() const {
    return against_->currentData().toInt() == kNoChannel;
}

// The second to fourth boxes take part only against time. The range is not read again here, only
// the values of the new channels.
void TlmHist::onChannelsChanged() {
    for (std::size_t c = 1; c < channels_.size(); ++c) channels_[c]->setEnabled(againstTime());
    markChosenChannels();
    rememberChoices();
    BusyPointer busy;
    readValues();
    // The span on screen stays whatever the channels: they are compared over it.
    showPlot(HistoryPlotView::View::Keep);
}

// Setting a from date after the to date moves the to date to that same day. to_ is blocked so that
// onToChanged does not reload a second time.
void TlmHist::onFromChanged() {
    // Typed past the other end, the range is that one day: the other end follows only
    // when they cross.
    if (from_->date() > to_->date()) {
        const QSignalBlocker blocker(to_);
        to_->setDate(from_->date());
    }
    onRangeChanged();
}

void TlmHist::onToChanged() {
    if (to_->date() < from_->date()) {
        const QSignalBlocker blocker(from_);
        from_->setDate(to_->date());
    }
    onRangeChanged();
}

// A new range always reloads the archive and shows the whole of it.
void TlmHist::onRangeChanged() {
    const bool fromTo = range_->currentIndex() == FromTo;
    from_->setEnabled(fromTo);
    to_->setEnabled(fromTo);
    rememberChoices();
    load(HistoryPlotView::View::Whole);
}

// The time range asked of the archive, measured from the current time. All falls to the default
// case and returns a value-initialised TimeRange.
archive::TimeRange TlmHist::range() const {
    const auto now = static_cast<UnixSeconds>(std::time(nullptr));
    switch (range_->currentIndex()) {
        case Last30Days:
            return {now - kRecentDays * kSecondsPerDay, now};
        case LastYear:
            // A year here is 365 days counted back from now, not a calendar year.
            return {now - 365 * kSecondsPerDay, now};
        case FromTo: {
            const UnixSeconds from = DayStart(from_->date());
            // Adding kSecondsPerDay - 1 reaches the last second of the to day, so a range of one
            // day covers that whole UTC day.
            return {from, DayStart(to_->date()) + kSecondsPerDay - 1};
        }
        default:
            return {};
    }
}

// Only the first failure is told; onArchiveChanged clears readTroubleTold_ so that a new archive
// can be told about again. Outcomes that are ok are ignored.
void TlmHist::tellTrouble(const archive::ArchiveOutcome& outcome) {
    if (outcome.ok() || readTroubleTold_) return;
    readTroubleTold_ = true;
    state_.archive().tellReadTrouble(this, AsSentence(QString::fromStdString(outcome.message)));
}

void TlmHist::tellTroubleLater(const archive::ArchiveOutcome& outcome) {
    // Said from a drawing or a mouse move: the message box waits until they are done.
    if (outcome.ok()) return;
    // The outcome is copied into the lambda. With this as the context object, the call is dropped
    // if the window is gone before the timer fires.
    QTimer::singleShot(0, this, [this, outcome] { tellTrouble(outcome); });
}

void TlmHist::tellCopyNote() {
    // Only the station's own archive file is ever read as a copy, never a club.
    const auto* reader = dynamic_cast<const archive::Archive*>(model_.openedArchive());
    // The note is shown once and then cleared, so a later load does not repeat it.
    if (reader == nullptr || !reader->readsACopy() || copyNote_.isEmpty()) return;
    state_.archive().tellReadTrouble(this, copyNote_);
    copyNote_.clear();
}

// Against time the request holds every chosen channel and no against channel; against a channel it
// holds only the first chosen channel together with the against channel.
history::HistoryRequest TlmHist::request() const {
    const HistoryChoices chosen = choices();
    history::HistoryRequest wanted{chosen.channels, std::nullopt};
    if (!againstTime()) wanted = {{chosen.channels.front()}, chosen.against};
    return wanted;
}

// Steps in order: read the range's passes, mark the limit judgements stale, put the archive passes
// and the waiting passes in the list, read the pairs, draw, then tell any copy note. The archive
// counts as empty only when it has no passes and none are waiting.
void TlmHist::load(HistoryPlotView::View view) {
    BusyPointer busy;
    tellTrouble(model_.load(range()));
    judgementsStale_ = true;
    std::vector<archive::PassSummary> passes = model_.passes();
    std::vector<WaitingPass> waiting = state_.archive().waitingPasses();
    archiveEmpty_ = model_.archiveEmpty() && waiting.empty();
    passes_->setPasses(std::move(waiting), std::move(passes));
    readValues();
    showPlot(view);
    tellCopyNote();
}

void TlmHist::readValues() {
    // Against time the plot reads what it draws; pairs are held.
    const history::HistoryRequest wanted = request();
    // Only pairs are read ahead of drawing; series are read by the plot through the thinning
    // callback.
    if (wanted.against) tellTrouble(model_.read(wanted));
}

// The empty text depends on the case: an archive with no passes at all, no passes in the range, or
// passes but no values. shown_ is set here, and the tooltips, the summary, hiding, clicks and CSV
// saving all go by it until the next call.
void TlmHist::showPlot(HistoryPlotView::View view) {
    if (archiveEmpty_) {
        plot_->setEmptyText(
            QStringLiteral("The archive holds no passes yet.\n"
                           "Decode a data file (Datafile Selection) and its passes come here,\n"
                           "or add data files with kestrova-cli archive add."));
    } else if (passes_->groupCount() == 0) {
        plot_->setEmptyText(
            QStringLiteral("No passes in this range.\n"
                           "Range \"All\" shows every pass."));
    } else {
        plot_->setEmptyText(QStringLiteral("No values in this range."));
    }
    shown_ = request();
    // The time axis covers the span that model_ reports for its passes, with the current time
    // passed in.
    const PlotSpan span = model_.span(static_cast<PlotTime>(std::time(nullptr)));
    if (shown_.against) {
        const int y = shown_.channels.front();
        const int x = *shown_.against;
        plot_->setPairs(
            history::HistoryModel::plotPairs(shown_, model_.pairs(shown_)), span.from, span.to,
            [this, y, x](long index) {
                const archive::HistoryPair& pair =
                    model_.pairs(shown_)[static_cast<std::size_t>(index)];
                const archive::PassSummary* pass = model_.findPass(pair.passId);
                return QStringLiteral("Pass %1: %2%3\n%4, group %5\n%6\n%7")
                    .arg(pair.passId)
                    .arg(pass != nullptr ? QFile::decodeName(pass->fileName.c_str()) : QString(),
                         StationsLine(pass), timeText(pair.time))
                    .arg(pair.group)
                    .arg(valueText(ChannelAt(y), pair.y), valueText(ChannelAt(x), pair.x));
            },
            view);
    } else {
        // Colours are settled before the series are built, since each series takes its colour by
        // channel.
        keepColours();
        judgeValues();
        std::vector<PlotSeries> series;
        for (const int channel : shown_.channels) {
            PlotSeries& one = series.emplace_back();
            one.name = ChannelAt(channel).name;
            one.unit = ChannelAt(channel).unit;
            one.colour = colours_[channel];
            // Hiding is kept by channel rather than by position, so a hidden channel stays hidden
            // when the channel list changes.
            one.hidden = hidden_.count(channel) != 0;
            // Only a channel that has limit tables has a judgement, so only such a channel gets
            // limit lines.
            for (const history::ChannelJudgement& judged : judgements_) {
                if (judged.channel == channel)
                    one.limits = history::PlotLimitsOf(state_.limits(), judged);
            }
        }
        plot_->setSeries(
            std::move(series), span.from, span.to,
            [this](PlotTime at, PlotTime reach) { return pointsText(at - reach, at + reach, at); },
            view,
            [this, channels = shown_.channels](PlotTime from, PlotTime to, int columns) {
                std::vector<std::vector<PlotColumn>> thinned;
                tellTroubleLater(model_.thin(channels, from, to, columns, thinned));
                return thinned;
            },
            model_.groupCount() > 0);
    }
    // The date boxes, the lists and the summary are brought up to the span the plot now shows.
    onShownSpanChanged(plot_->shownFrom(), plot_->shownTo());
}

// Only channels that have limit tables are judged, and none when plotting against a channel.
void TlmHist::judgeValues() {
    std::vector<int> judged;
    for (const int channel : shown_.against ? std::vector<int>() : shown_.channels) {
        if (!state_.limits().tables(channel).empty()) judged.push_back(channel);
    }
    // Judging reads every value of the range: only new channels or limits ask for it again.
    if (!judgementsStale_ && judged == judgedChannels_) return;
    // The result goes into judgements_, which also feeds the limit lines, the tooltips, the
    // summary and the out-of-limits list.
    tellTrouble(model_.judge(state_.limits(), judged, judgements_));
    // The comparison above is by order too: {1, 2} followed by {2, 1} judges again.
    judgedChannels_ = std::move(judged);
    judgementsStale_ = false;
    wentOut_->setJudgements(judgements_);
}

// New limits force a fresh judgement while the span on screen stays the same.
void TlmHist::onLimitsChanged() {
    judgementsStale_ = true;
    showPlot(HistoryPlotView::View::Keep);
}

void TlmHist::onLimitsComdClicked() {
    EditLimits(state_, this);
}

void TlmHist::onLimitListClicked(const QModelIndex& index) {
    if (!index.isValid()) return;
    openPass(index.data(HistoryLimitList::kPassIdRole).toLongLong());
}

// Red and yellow counts are summed over every judged channel within the span. For example, 2 red
// and 3 yellow give "; 5 values out of limits (2 red, 3 yellow)", and none gives "; 0 values out
// of limits". Nothing is added when no channel is judged.
QString TlmHist::outOfLimitsText(UnixSeconds from, UnixSeconds to) const {
    if (judgements_.empty()) return {};
    history::OutCounts all;
    for (const history::ChannelJudgement& judged : judgements_) {
        const history::OutCounts counts = history::CountOut(judged, from, to);
        all.red += counts.red;
        all.yellow += counts.yellow;
    }
    const std::size_t out = all.red + all.yellow;
    QString text =
        QStringLiteral("; ") + Counted(out, "value", "values") + QStringLiteral(" out of limits");
    if (out > 0) text += QStringLiteral(" (%1 red, %2 yellow)").arg(all.red).arg(all.yellow);
    return text;
}

// Called by the plot whenever its span changes, and by showPlot after each drawing.
void TlmHist::onShownSpanChanged(UnixSeconds from, UnixSeconds to) {
    // The boxes name the days on screen, whichever range put them there.
    {
        const QSignalBlocker fromBlocker(from_);
        const QSignalBlocker toBlocker(to_);
        from_->setDate(DayOf(from));
        to_->setDate(DayOf(to));
    }
    // The selected pass is read before the list is filtered and selected again by its id
    // afterwards, provided it is still in the span.
    const std::optional<qlonglong> selected = selectedPassId();
    passes_->showSpan(from, to);
    wentOut_->showSpan(from, to);
    // Tab 1, Out of limits, is usable only when some channel is judged, and its title counts the
    // rows shown in the span.
    lists_->setTabEnabled(1, !judgements_.empty());
    lists_->setTabText(1, judgements_.empty()
                              ? QStringLiteral("Out of limits")
                              : QStringLiteral("Out of limits (%1)").arg(wentOut_->shownCount()));
    if (selected) {
        const int row = passes_->rowOf(*selected);
        if (row >= 0) passList_->setCurrentIndex(passes_->index(row, 0));
    }
    updateSummary(from, to);
    updateActions();
}

// Each shown channel keeps the colour index it had before, unless an earlier shown channel has
// already taken it; the rest get the lowest free indices in order. With {3: 0, 5: 1} kept and
// channels {5, 7} shown, 5 keeps 1 and 7 gets 0. Entries for channels no longer shown stay, so a
// channel that comes back gets its old colour if it is free.
void TlmHist::keepColours() {
    std::set<std::size_t> taken;
    std::vector<int> newcomers;
    for (const int channel : shown_.channels) {
        const auto kept = colours_.find(channel);
        if (kept != colours_.end() && taken.insert(kept->second).second) continue;
        newcomers.push_back(channel);
    }
    for (const int channel : newcomers) {
        std::size_t colour = 0;
        while (taken.count(colour) != 0) ++colour;
        taken.insert(colour);
        colours_[channel] = colour;
    }
}

// The plot reports hiding by series position, which is mapped to the channel at that position in
// shown_; pairs and positions out of range are ignored.
void TlmHist::onSeriesHiddenChanged(std::size_t series, bool hidden) {
    if (shown_.against || series >= shown_.channels.size()) return;
    const int channel = shown_.channels[series];
    if (hidden) {
        hidden_.insert(channel);
    } else {
        hidden_.erase(channel);
    }
}

// Selects in the pass list the pass nearest the clicked point. Against a channel this is the first
// pass PointsIn finds between from and to; against time it is the pass of the nearest value drawn.
void TlmHist::onPointClicked(UnixSeconds from, UnixSeconds to, UnixSeconds at) {
    std::int64_t passId = 0;
    if (shown_.against) {
        const std::vector<archive::PassSummary>& passes = model_.passes();
        const auto [begin, end] = archive::PointsIn(passes, from, to);
        if (begin == end) return;
        passId = passes[begin].id;
    } else {
        // The pass of the value drawn nearest the click, of the channels on screen.
        const std::vector<int> channels = drawnChannels();
        std::vector<archive::HistoryRow> rows;
        tellTrouble(model_.rows(channels, from, to, rows));
        // One row index per channel, -1 where that channel has no value in the span.
        const std::vector<long> nearest = history::NearestRows(rows, channels.size(), at);
        const auto distance = [&](long r) {
            const UnixSeconds time = rows[static_cast<std::size_t>(r)].time;
            return time > at ? time - at : at - time;
        };
        // The closest row wins, and on a tie the lower row index wins: rows 4 and 9, both 30 s
        // from at, give row 4.
        long best = -1;
        for (const long r : nearest) {
            if (r >= 0 && (best < 0 || distance(r) < distance(best) ||
                           (distance(r) == distance(best) && r < best)))
                best = r;
        }
        if (best < 0) return;
        passId = rows[static_cast<std::size_t>(best)].passId;
    }
    const int row = passes_->rowOf(passId);
    // A pass that is not in the list filtered to the span selects nothing.
    if (row < 0) return;
    const QModelIndex index = passes_->index(row, 0);
    // The list of times out of limits may stand in front: the pass selected is shown.
    lists_->setCurrentWidget(passList_);
    passList_->setCurrentIndex(index);
    passList_->scrollTo(index);
}

// The summary line is built in parts: passes and values or pairs, then the values left out per
// channel, the values out of limits, the waiting passes and the damaged passes. A single left-out
// entry reads as "3 name values left out: not decoded".
void TlmHist::updateSummary(UnixSeconds from, UnixSeconds to) {
    // Against time, the values are those the plot read for its drawing of the span.
    const history::HistoryCounts counts =
        shown_.against ? model_.counts(shown_, from, to)
                       : model_.counts(shown_, from, to, plot_->frame().valueCounts);
    QString summary = Counted(counts.passes, "pass", "passes") + QStringLiteral(", ") +
                      (shown_.against ? Counted(counts.values, "pair", "pairs")
                                      : Counted(counts.values, "value", "values"));
    for (const auto& [channel, missing] : counts.leftOut) {
        const auto many = static_cast<std::size_t>(missing);
        // Against a channel, groups are counted and no channel is named.
        summary += QStringLiteral("; ") +
                   (shown_.against ? Counted(many, "group", "groups")
                                   : QStringLiteral("%1 %2 %3")
                                         .arg(missing)
                                         .arg(fromUtf8(ChannelAt(channel).name),
                                              many == 1 ? QStringLiteral("value")
                                                        : QStringLiteral("values"))) +
                   QStringLiteral(" left out: ") + whyLeftOut(channel);
    }
    summary += outOfLimitsText(from, to);
    if (!passes_->waiting().empty()) {
        summary += QStringLiteral("; %1 waiting for the archive").arg(passes_->waiting().size());
    }
    summary += damagedText(model_.skippedPasses());
    spanSummary_ = summary;
    showSummary();
}

// Kept apart from updateSummary so that a change in the club state rewrites only the end of the
// line.
void TlmHist::showSummary() {
    const QString notAtClub = NotAtClubText(state_.clubPusher().notAtClub());
    summary_->setText(notAtClub.isEmpty() ? spanSummary_
                                          : spanSummary_ + QStringLiteral("; ") + notAtClub);
}

// Save, Print and Whole Range need values on the plot. Open needs a selected row; Remove also
// needs that row to be an archived pass, and the archive must not be a club's.
void TlmHist::updateActions() {
    const bool values = plot_->hasValues();
    saveComd_->setEnabled(values);
    prntComd_->setEnabled(values);
    zoomComd_->setEnabled(values);
    const bool selected = selectedPassId().has_value();
    openComd_->setEnabled(selected);
    // A club's passes leave it through its keeper, not through a station's window.
    removeComd_->setEnabled(selected && *selectedPassId() != HistoryPassList::kWaitingId &&
                            !state_.archive().readsClub());
}

// The id is read from column 0 of the current row, whichever column was clicked.
std::optional<qlonglong> TlmHist::selectedPassId() const {
    const QModelIndex current = passList_->currentIndex();
    if (!current.isValid()) return std::nullopt;
    return current.siblingAtColumn(0).data(HistoryPassList::kPassIdRole).toLongLong();
}

// The reader of the old archive is dropped and trouble may be told again; the new archive is shown
// whole.
void TlmHist::onArchiveChanged() {
    model_.forgetArchive();
    readTroubleTold_ = false;
    load(HistoryPlotView::View::Whole);
}

// Only the number of waiting passes is compared.
void TlmHist::onWaitingChanged() {
    // The list changes only when passes came or went, so a selection is not lost meanwhile.
    if (state_.archive().waitingPasses().size() != passes_->waiting().size()) {
        load(HistoryPlotView::View::Keep);
    }
}

// The channels shown and not hidden, in series order; empty against a channel.
std::vector<int> TlmHist::drawnChannels() const {
    std::vector<int> channels;
    if (shown_.against) return channels;
    for (const int channel : shown_.channels) {
        if (hidden_.count(channel) == 0) channels.push_back(channel);
    }
    return channels;
}

// For each drawn channel, the value nearest at within from..to. The values of a row are indexed in
// the same order as the channels passed to rows, so row.values[s] belongs to channels[s].
QString TlmHist::pointsText(UnixSeconds from, UnixSeconds to, UnixSeconds at) {
    // The pass and group come from the first channel with a value there; a channel whose
    // nearest value lies in another group says which.
    const std::vector<int> channels = drawnChannels();
    std::vector<archive::HistoryRow> rows;
    tellTroubleLater(model_.rows(channels, from, to, rows));
    const std::vector<long> nearest = history::NearestRows(rows, channels.size(), at);
    const archive::HistoryRow* first = nullptr;
    QStringList lines;
    for (std::size_t s = 0; s < channels.size(); ++s) {
        if (nearest[s] < 0) continue;
        const archive::HistoryRow& row = rows[static_cast<std::size_t>(nearest[s])];
        // The header names the pass and group of the first channel that has a value.
        if (first == nullptr) first = &row;
        QString line = valueText(ChannelAt(channels[s]), *row.values[s]);
        for (const history::ChannelJudgement& judged : judgements_) {
            if (judged.channel != channels[s]) continue;
            if (const history::OutValue* out =
                    history::OutCheck(judged, row.time, row.passId, row.group)) {
                line += QStringLiteral(" (%1 %2, limit %3)")
                            .arg(QLatin1String(limits::LevelName(out->check.level)),
                                 QLatin1String(limits::SideName(out->check.side)),
                                 QString::fromStdString(limits::NumberText(out->check.limit)));
            }
        }
        if (row.passId != first->passId || row.group != first->group) {
            line += QStringLiteral(" (pass %1, group %2)").arg(row.passId).arg(row.group);
        }
        lines << line;
    }
    // When no drawn channel has a value near at, the text is empty.
    if (first == nullptr) return {};
    const archive::PassSummary* pass = model_.findPass(first->passId);
    return QStringLiteral("Pass %1: %2%3\n%4, group %5\n")
               .arg(first->passId)
               .arg(pass != nullptr ? QFile::decodeName(pass->fileName.c_str()) : QString(),
                    StationsLine(pass), timeText(first->time))
               .arg(first->group) +
           lines.join(QLatin1Char('\n'));
}

// Opens the archived pass with this id in the pass window, using its raw text, file name and time.
void TlmHist::openPass(std::int64_t id) {
    archive::ArchiveOutcome outcome;
    archive::ArchiveReader* archive = model_.archive(outcome);
    if (archive == nullptr) {
        tellTrouble(outcome);
        return;
    }
    archive::PassSummary pass;
    std::string rawText;
    bool found = false;
    // outcome is reused, so a failure in passText is told like a failure to open the reader.
    if (outcome = archive->passText(id, pass, rawText, found); !outcome.ok()) {
        tellTrouble(outcome);
        return;
    }
    if (!found) {
        ShowMessage(this, QStringLiteral("Pass %1 is no longer in the archive.").arg(id));
        // The reload drops the pass that is gone from the list.
        load(HistoryPlotView::View::Keep);
        return;
    }
    OpenPassFromHistory(state_, this, QFile::decodeName(pass.fileName.c_str()), rawText, pass.time);
}

void TlmHist::removePass(std::int64_t id) {
    // The pass is named as the list shows it, so that the question says which one goes.
    QString named = QString::number(id);
    if (const archive::PassSummary* pass = model_.findPass(id)) {
        named += QStringLiteral(" (%1, %2)")
                     .arg(QFile::decodeName(pass->fileName.c_str()), timeText(pass->time));
    }
    // Removing the wrong pass cannot be undone: the question starts on No.
    YesNoQuestion question(QStringLiteral("TlmMsgr"), QStringLiteral("Remove pass %1 ?").arg(named),
                           {0.0, true, true, 2.0}, this);
    QApplication::beep();
    if (question.exec() != QDialog::Accepted) return;
    // removed stays false when the archive no longer holds the pass even though the outcome is ok;
    // that case gets its own message below.
    bool removed = false;
    archive::ArchiveOutcome outcome;
    {
        BusyPointer busy;
        // The archive is opened read-write only within this scope, under the busy pointer.
        if (auto writable = state_.archive().open(archive::Access::ReadWrite, outcome)) {
            outcome = writable->removePass(id, removed);
        }
    }
    if (!outcome.ok()) {
        ShowMessage(this, QString::fromStdString(outcome.message));
        return;
    }
    // A pass already gone is still followed by the reload, which takes it out of the list.
    if (!removed) ShowMessage(this, QStringLiteral("Pass %1 is no longer in the archive.").arg(id));
    // The list stays where it was: the pass that took the removed one's row is selected.
    const int row = passList_->currentIndex().row();
    load(HistoryPlotView::View::Keep);
    const int rows = passes_->rowCount();
    if (row >= 0 && rows > 0) {
        const QModelIndex next = passes_->index(std::min(row, rows - 1), 0);
        passList_->setCurrentIndex(next);
        passList_->scrollTo(next);
    }
}

// An archived pass is opened by its id. A waiting pass is not yet archived and is opened from its
// queued raw text, found through kWaitingRole.
void TlmHist::onOpenComdClicked() {
    const std::optional<qlonglong> id = selectedPassId();
    if (!id) return;
    if (*id != HistoryPassList::kWaitingId) {
        openPass(*id);
        return;
    }
    const auto w = passList_->currentIndex()
                       .siblingAtColumn(0)
                       .data(HistoryPassList::kWaitingRole)
                       .toULongLong();
    // The stored index is checked against the current waiting list before use.
    if (w < passes_->waiting().size()) {
        const archive::PassInput& pass = passes_->waiting()[w].pass;
        OpenPassFromHistory(state_, this, QFile::decodeName(pass.fileName.c_str()), pass.rawText,
                            pass.time);
    }
}

// Waiting passes cannot be removed from here.
void TlmHist::onRemoveComdClicked() {
    const std::optional<qlonglong> id = selectedPassId();
    if (id && *id != HistoryPassList::kWaitingId) removePass(*id);
}

// Writes the values of shown_ within the span on screen to path. The write callback returns false
// after a failed write so that the model can stop. The file is committed only when both the
// archive read and every write succeeded. An archive error is reported before a write error. The
// result is true only when the file was committed.
bool TlmHist::saveCsv(const QString& path) {
    BusyPointer busy;
    AtomicFileWriter file;
    WriteResult written = file.open(QFile::encodeName(path).toStdString());
    archive::ArchiveOutcome outcome;
    if (written.ok) {
        outcome = model_.writeCsv(shown_, {plot_->shownFrom(), plot_->shownTo()},
                                  [&](std::string_view piece) {
                                      written = file.write(piece);
                                      return written.ok;
                                  });
    }
    if (written.ok && outcome.ok()) written = file.commit();
    if (!outcome.ok()) {
        ShowMessage(this, QString::fromStdString(outcome.message));
        return false;
    }
    if (!written.ok) {
        ShowMessage(this, QStringLiteral("The file %1 could not be saved: %2")
                              .arg(path, QString::fromStdString(written.reason)));
    }
    return written.ok;
}

// The drawing captures only the plot pointer. The scale is the device's dots per inch over 96, so
// a 300 dpi printer draws at 3.125 times the screen size.
PictureDrawing TlmHist::plotDrawing() const {
    // Drawn at the device's resolution, so that a page or a file is as sharp as it can be.
    return [plot = plot_](QPainter& painter, const QRectF& area) {
        plot->drawInto(painter, area, painter.device()->logicalDpiY() / kScreenDpi);
    };
}

// The extension chooses the format: .csv writes values, .svg a vector picture, and anything else a
// PNG.
void TlmHist::onSaveComdClicked() {
    QString name;
    {
        // The file window lives only in this block, so it is closed before any saving starts.
        TlmOpSv fileWindow(state_, this);
        fileWindow.Prepare(kModeOres, QStringLiteral("kestrova Save as PNG, SVG or CSV"));
        fileWindow.setPictureExtensions(
            {QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".csv")});
        if (fileWindow.exec() == QDialog::Accepted) name = fileWindow.handedName();
    }
    if (name.isEmpty()) return;
    // The file window made its folder the current one; the name is relative to it.
    if (name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        saveCsv(QDir::current().absoluteFilePath(name));
        return;
    }
    const QSize shown = plot_->size();
    if (name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        SaveSvgAs(this, plotDrawing(), shown, windowTitle(), name);
        return;
    }
    // Twice the plot's size on a screen at 100 % unless the user asks for another; a size of
    // other proportions is filled at the scale that fits it.
    const std::optional<QSize> size = AskPictureSize(this, shown * 2);
    if (!size) return;
    // The smaller ratio keeps the proportions: a 800 × 500 plot saved at 1600 × 1200 gives min(2,
    // 2.4) = 2.
    const double scale =
        std::min(double(size->width()) / shown.width(), double(size->height()) / shown.height());
    QImage picture;
    {
        BusyPointer busy;
        picture = plot_->pictureOf(*size, scale);
    }
    SavePictureAs(this, picture, name, PictureFormat::Png);
}

void TlmHist::onPrntComdClicked() {
    // No title is passed to the print call.
    ChooseAndPrintDrawing(this, state_.printer(), plotDrawing(), QString());
}

// At most one History window is kept as a direct child of opener; otherwise a new one is made,
// shown without blocking, and deleted when closed.
void OpenHistory(AppState& state, QWidget* opener) {
    // One History window beside the others: asked for again, it comes to the front.
    if (auto* open = opener->findChild<TlmHist*>(QString(), Qt::FindDirectChildrenOnly)) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new TlmHist(state, opener);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

}  // namespace kestrova::ui

#include "moc_TlmHist.cpp"

#include "ui/windows/TlmHist.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <ctime>

#include "decoder/ChannelCatalogue.h"
#include "ui/base/BusyPointer.h"
#include "ui/base/Keys.h"
#include "ui/base/Messages.h"
#include "ui/base/Placement.h"
#include "ui/parts/HistoryPlotView.h"
#include "ui/parts/SavePicture.h"
#include "ui/parts/YesNoQuestion.h"
#include "ui/printing/PrintPicture.h"
#include "ui/state/AppState.h"
#include "ui/state/FileLogic.h"
#include "ui/windows/DataFileRoad.h"
#include "ui/windows/TlmOpSv.h"

namespace kestrova::ui {

namespace {

// The pass's id in the archive, or kWaitingId and its place in the waiting list.
constexpr int kPassIdRole = Qt::UserRole;
constexpr int kWaitingRole = Qt::UserRole + 1;
constexpr qlonglong kWaitingId = -1;

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString timeText(archive::UnixSeconds time) {
    return QString::fromStdString(FormatMinuteTime(time));
}

// The first second of date in UTC, as passes are told.
archive::UnixSeconds DayStart(const QDate& date) {
    return UtcDayStart(date.year(), date.month() - 1, date.day());
}

QString valueText(double value) {
    return QString::number(value, 'f', 1);
}

}  // namespace

TlmHist::TlmHist(AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      state_(state),
      channel_(new QComboBox(this)),
      range_(new QComboBox(this)),
      from_(new QDateEdit(this)),
      to_(new QDateEdit(this)),
      plot_(new HistoryPlotView(this)),
      passList_(new QTreeWidget(this)),
      summary_(new QLabel(this)),
      openComd_(new QPushButton(QStringLiteral("&Open Pass"), this)),
      removeComd_(new QPushButton(QStringLiteral("R&emove Pass"), this)),
      zoomComd_(new QPushButton(QStringLiteral("&Whole Range"), this)),
      saveComd_(new QPushButton(QStringLiteral("&Save"), this)),
      prntComd_(new QPushButton(QStringLiteral("&Print"), this)),
      closeComd_(new QPushButton(QStringLiteral("&Close"), this)) {
    setObjectName(QStringLiteral("TlmHist"));
    setWindowTitle(QStringLiteral("kestrova History"));
    channel_->setObjectName(QStringLiteral("Channel"));
    range_->setObjectName(QStringLiteral("Range"));
    from_->setObjectName(QStringLiteral("From"));
    to_->setObjectName(QStringLiteral("To"));
    plot_->setObjectName(QStringLiteral("Plot"));
    passList_->setObjectName(QStringLiteral("Passes"));
    summary_->setObjectName(QStringLiteral("Summary"));
    openComd_->setObjectName(QStringLiteral("OpenComd"));
    removeComd_->setObjectName(QStringLiteral("RemoveComd"));
    zoomComd_->setObjectName(QStringLiteral("ZoomComd"));
    saveComd_->setObjectName(QStringLiteral("SaveComd"));
    prntComd_->setObjectName(QStringLiteral("PrntComd"));
    closeComd_->setObjectName(QStringLiteral("CloseComd"));

    for (const archive::ArchiveChannel& channel : archive::ArchiveChannels()) {
        channel_->addItem(fromUtf8(channel.name) + QStringLiteral(" [") + fromUtf8(channel.unit) +
                          QLatin1Char(']'));
    }
    channel_->setMaxVisibleItems(channel_->count());
    range_->addItems({QStringLiteral("All"), QStringLiteral("Last 30 days"),
                      QStringLiteral("Last year"), QStringLiteral("From - to")});
    const QDate today = QDateTime::currentDateTimeUtc().date();
    for (QDateEdit* edit : {from_, to_}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
    }
    from_->setDate(today.addDays(-kRecentDays));
    to_->setDate(today);

    passList_->setHeaderLabels({QStringLiteral("Pass"), QStringLiteral("Time"),
                                QStringLiteral("Groups"), QStringLiteral("File")});
    passList_->setRootIsDecorated(false);
    passList_->setUniformRowHeights(true);
    passList_->setAlternatingRowColors(true);
    passList_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    passList_->setMinimumHeight(90);

    auto* choices = new QHBoxLayout;
    const auto labelled = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        choices->addWidget(label);
        choices->addWidget(field);
    };
    labelled(QStringLiteral("&Channel:"), channel_);
    choices->addSpacing(12);
    labelled(QStringLiteral("&Range:"), range_);
    choices->addSpacing(6);
    labelled(QStringLiteral("&From:"), from_);
    choices->addSpacing(6);
    labelled(QStringLiteral("&To:"), to_);
    choices->addStretch();

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(plot_);
    splitter->addWidget(passList_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary_, 1);
    for (QPushButton* button :
         {openComd_, removeComd_, zoomComd_, saveComd_, prntComd_, closeComd_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    connect(channel_, &QComboBox::currentIndexChanged, this, &TlmHist::onChannelChanged);
    connect(range_, &QComboBox::currentIndexChanged, this, &TlmHist::onRangeChanged);
    connect(from_, &QDateEdit::dateChanged, this, &TlmHist::load);
    connect(to_, &QDateEdit::dateChanged, this, &TlmHist::load);
    connect(passList_, &QTreeWidget::itemActivated, this, &TlmHist::onOpenComdClicked);
    connect(openComd_, &QPushButton::clicked, this, &TlmHist::onOpenComdClicked);
    connect(removeComd_, &QPushButton::clicked, this, &TlmHist::onRemoveComdClicked);
    connect(&state_.archive(), &ArchiveAccess::waitingChanged, this, &TlmHist::onWaitingChanged);
    connect(zoomComd_, &QPushButton::clicked, plot_, &HistoryPlotView::zoomOut);
    connect(saveComd_, &QPushButton::clicked, this, &TlmHist::onSaveComdClicked);
    connect(prntComd_, &QPushButton::clicked, this, &TlmHist::onPrntComdClicked);
    connect(closeComd_, &QPushButton::clicked, this, &QDialog::reject);

    channel_->setCurrentIndex(kBatteryVoltageSlot);
    load();
    LetEnterPressFocusedButton(this);
    // CentreOnScreen fits the window to a smaller screen: the plot and the list shrink.
    resize(980, 680);
    CentreOnScreen(this);
}

void TlmHist::chooseChannel(int channel) {
    channel_->setCurrentIndex(channel);
}

void TlmHist::chooseRange(RangeChoice choice) {
    range_->setCurrentIndex(choice);
}

void TlmHist::onChannelChanged() {
    load();
}

void TlmHist::onRangeChanged() {
    const bool fromTo = range_->currentIndex() == FromTo;
    from_->setEnabled(fromTo);
    to_->setEnabled(fromTo);
    load();
}

archive::TimeRange TlmHist::range() const {
    const auto now = static_cast<archive::UnixSeconds>(std::time(nullptr));
    switch (range_->currentIndex()) {
        case Last30Days:
            return {now - kRecentDays * kSecondsPerDay, now};
        case LastYear:
            return {now - 365 * kSecondsPerDay, now};
        case FromTo: {
            const archive::UnixSeconds from = DayStart(from_->date());
            const archive::UnixSeconds to = DayStart(to_->date()) + kSecondsPerDay - 1;
            return {from, std::max(from, to)};
        }
        default:
            return {};
    }
}

archive::Archive* TlmHist::reader() {
    if (reader_) return reader_.get();
    archive::ArchiveOutcome outcome;
    reader_ = state_.archive().open(archive::Access::ReadOnly, outcome);
    // No archive yet is an empty one.
    if (!reader_ && outcome.status != archive::ArchiveStatus::Missing) readFailed(outcome);
    return reader_.get();
}

void TlmHist::readFailed(const archive::ArchiveOutcome& outcome) {
    reader_.reset();
    if (readTroubleTold_) return;
    readTroubleTold_ = true;
    ShowMessage(this, QString::fromStdString(outcome.message));
}

void TlmHist::load() {
    BusyPointer busy;
    points_.clear();
    passes_.clear();
    passList_->clear();
    const archive::TimeRange range = this->range();
    const int channelIndex = channel_->currentIndex();
    std::vector<archive::PassSummary> passes;
    if (archive::Archive* archive = reader()) {
        archive::ArchiveOutcome outcome = archive->history(channelIndex, range, points_);
        if (outcome.ok()) outcome = archive->listPasses(range, passes);
        if (!outcome.ok()) {
            points_.clear();
            passes.clear();
            readFailed(outcome);
        }
    }
    waiting_ = state_.archive().waitingPasses();

    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(waiting_.size() + passes.size()));
    // Newest first: the pass just received is the one most often looked for.
    for (std::size_t w = waiting_.size(); w-- > 0;) {
        const archive::PassInput& pass = waiting_[w].pass;
        auto* item = new QTreeWidgetItem({QStringLiteral("waiting"), timeText(pass.time),
                                          QString::number(pass.groups.size()),
                                          QFile::decodeName(pass.fileName.c_str())});
        item->setData(0, kPassIdRole, kWaitingId);
        item->setData(0, kWaitingRole, QVariant::fromValue<qulonglong>(w));
        item->setTextAlignment(0, Qt::AlignRight);
        item->setTextAlignment(2, Qt::AlignRight);
        items.append(item);
    }
    for (auto it = passes.rbegin(); it != passes.rend(); ++it) {
        auto* item = new QTreeWidgetItem({QString::number(it->id), timeText(it->time),
                                          QString::number(it->groupCount),
                                          QFile::decodeName(it->fileName.c_str())});
        item->setData(0, kPassIdRole, QVariant::fromValue<qlonglong>(it->id));
        if (it->mistypedRows > 0) {
            item->setIcon(3, style()->standardIcon(QStyle::SP_MessageBoxWarning));
            item->setToolTip(3,
                             it->mistypedRows == 1
                                 ? QStringLiteral("1 row looked mistyped")
                                 : QStringLiteral("%1 rows looked mistyped").arg(it->mistypedRows));
        }
        item->setTextAlignment(0, Qt::AlignRight);
        item->setTextAlignment(2, Qt::AlignRight);
        items.append(item);
    }
    passList_->addTopLevelItems(items);
    for (archive::PassSummary& pass : passes) {
        const std::int64_t id = pass.id;
        passes_.emplace(id, std::move(pass));
    }

    std::vector<TimeValue> values;
    values.reserve(points_.size());
    for (const archive::HistoryPoint& point : points_) values.push_back({point.time, point.value});
    const PlotSpan span = SpanOf(range.from, range.to, values, std::time(nullptr));
    const archive::ArchiveChannel& channel =
        archive::ArchiveChannels()[static_cast<std::size_t>(channelIndex)];
    plot_->setPoints(std::move(values), span.from, span.to, fromUtf8(channel.name),
                     fromUtf8(channel.unit),
                     [this](std::size_t index) { return pointText(index); });
    QString summary =
        QStringLiteral("%1 passes, %2 values").arg(passes_.size()).arg(points_.size());
    if (!waiting_.empty()) {
        summary += QStringLiteral("; %1 waiting for the archive").arg(waiting_.size());
    }
    summary_->setText(summary);
}

void TlmHist::onWaitingChanged() {
    // The list changes only when passes came or went, so a selection is not lost meanwhile.
    if (state_.archive().waitingPasses().size() != waiting_.size()) load();
}

QString TlmHist::pointText(std::size_t index) const {
    if (index >= points_.size()) return {};
    const archive::HistoryPoint& point = points_[index];
    const auto pass = passes_.find(point.passId);
    const QString file =
        pass != passes_.end() ? QFile::decodeName(pass->second.fileName.c_str()) : QString();
    const archive::ArchiveChannel& channel =
        archive::ArchiveChannels()[static_cast<std::size_t>(channel_->currentIndex())];
    return QStringLiteral("Pass %1: %2\n%3, group %4\n%5: %6 %7")
        .arg(point.passId)
        .arg(file, timeText(point.time))
        .arg(point.group)
        .arg(fromUtf8(channel.name), valueText(point.value), fromUtf8(channel.unit));
}

void TlmHist::openPass(std::int64_t id) {
    archive::Archive* archive = reader();
    if (archive == nullptr) return;
    archive::PassSummary pass;
    std::string rawText;
    bool found = false;
    if (const archive::ArchiveOutcome outcome = archive->passText(id, pass, rawText, found);
        !outcome.ok()) {
        readFailed(outcome);
        return;
    }
    if (!found) {
        ShowMessage(this, QStringLiteral("Pass %1 is no longer in the archive.").arg(id));
        load();
        return;
    }
    OpenPassFromHistory(state_, this, QFile::decodeName(pass.fileName.c_str()), rawText);
}

void TlmHist::removePass(std::int64_t id) {
    // Removing the wrong pass cannot be undone: the question starts on No.
    YesNoQuestion question(QStringLiteral("TlmMsgr"), QStringLiteral("Remove pass %1 ?").arg(id),
                           {0.0, true, true, 2.0}, this);
    QApplication::beep();
    if (question.exec() != QDialog::Accepted) return;
    bool removed = false;
    archive::ArchiveOutcome outcome;
    {
        BusyPointer busy;
        if (auto writable = state_.archive().open(archive::Access::ReadWrite, outcome)) {
            outcome = writable->removePass(id, removed);
        }
    }
    if (!outcome.ok()) {
        ShowMessage(this, QString::fromStdString(outcome.message));
        return;
    }
    if (!removed) ShowMessage(this, QStringLiteral("Pass %1 is no longer in the archive.").arg(id));
    load();
}

void TlmHist::onOpenComdClicked() {
    const QTreeWidgetItem* item = passList_->currentItem();
    if (item == nullptr) {
        ShowMessage(this, QStringLiteral("Select a pass in the list first."));
        return;
    }
    const qlonglong id = item->data(0, kPassIdRole).toLongLong();
    if (id != kWaitingId) {
        openPass(id);
        return;
    }
    const auto w = item->data(0, kWaitingRole).toULongLong();
    if (w < waiting_.size()) {
        const archive::PassInput& pass = waiting_[w].pass;
        OpenPassFromHistory(state_, this, QFile::decodeName(pass.fileName.c_str()), pass.rawText);
    }
}

void TlmHist::onRemoveComdClicked() {
    const QTreeWidgetItem* item = passList_->currentItem();
    if (item == nullptr) {
        ShowMessage(this, QStringLiteral("Select a pass in the list first."));
        return;
    }
    const qlonglong id = item->data(0, kPassIdRole).toLongLong();
    if (id == kWaitingId) {
        ShowMessage(this,
                    QStringLiteral("A waiting pass can be removed once it is in the archive."));
        return;
    }
    removePass(id);
}

void TlmHist::onSaveComdClicked() {
    QString name;
    {
        TlmOpSv fileWindow(state_, this);
        fileWindow.Prepare(kModeOres, QStringLiteral("kestrova Save with PNG"));
        fileWindow.setPictureExtension(QStringLiteral(".png"));
        if (fileWindow.exec() == QDialog::Accepted) name = fileWindow.handedName();
    }
    // The file window made its folder the current one; the name is relative to it.
    if (!name.isEmpty()) SavePictureAs(this, plot_->picture(), name, PictureFormat::Png);
}

void TlmHist::onPrntComdClicked() {
    ChooseAndPrintPicture(this, state_.printer(), plot_->picture(), QString());
}

void OpenHistory(AppState& state, QWidget* opener) {
    TlmHist window(state, opener);
    window.exec();
}

}  // namespace kestrova::ui

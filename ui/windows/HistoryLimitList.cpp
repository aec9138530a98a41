/*
 * A table model over the moments channels went out of limits. setJudgements flattens the wentOut
 * indices of every judgement into entries, sorts them and shows all of them. showSpan narrows the
 * shown range to a time span with two binary searches over that order. data reads the range back
 * to front, so the newest entry is row 0. Two user roles give each row's pass id and time, for
 * opening its pass.
 */
#include "ui/windows/HistoryLimitList.h"

#include <QColor>
#include <algorithm>

#include "graphs/LimitDrawing.h"

namespace kestrova::ui {

namespace {

// The order of the columns; OutColumnCount is both the column count and the size of the header
// table.
enum LimitListColumn {
    WentOutColumn,
    OutPassColumn,
    OutGroupColumn,
    OutWhatColumn,
    OutColumnCount
};

// Red for a Red level and yellow for any other, the colours the plot draws limits in.
QColor levelColour(limits::LimitLevel level) {
    const Rgb rgb = level == limits::LimitLevel::Red ? plot::kLimitRed : plot::kLimitYellow;
    return {rgb.red, rgb.green, rgb.blue};
}

}  // namespace

HistoryLimitList::HistoryLimitList(QObject* parent) : QAbstractTableModel(parent) {}

void HistoryLimitList::setJudgements(const std::vector<history::ChannelJudgement>& judgements) {
    // The whole list is rebuilt, so views are reset rather than told of single rows.
    beginResetModel();
    entries_.clear();
    for (const history::ChannelJudgement& judged : judgements) {
        // wentOut holds indices into judged.out; only the values it names become entries.
        for (const std::size_t i : judged.wentOut) {
            const history::OutValue& out = judged.out[i];
            entries_.push_back({out.time,
                                out.passId,
                                out.group,
                                {out.group, judged.channel, out.value, out.check}});
        }
    }
    // By time, then in the order of the channels shown.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        // Entries with equal times go by pass id, then by group; only entries tied on all three
        // keep the order of judgements, as the sort is stable.
        return a.time != b.time       ? a.time < b.time
               : a.passId != b.passId ? a.passId < b.passId
                                      : a.group < b.group;
    });
    // After a new set, every entry is shown until showSpan narrows the range.
    shownBegin_ = 0;
    shownEnd_ = entries_.size();
    endResetModel();
}

void HistoryLimitList::showSpan(UnixSeconds from, UnixSeconds to) {
    // Both comparisons look at time alone, which works because time is the first key of the sort.
    const auto before = [](const Entry& entry, UnixSeconds time) { return entry.time < time; };
    const auto after = [](UnixSeconds time, const Entry& entry) { return time < entry.time; };
    beginResetModel();
    // Both ends are inclusive: with times 10, 20, 20, 30 and the span [20, 25], lower_bound gives
    // 1 and upper_bound gives 3, so the two entries at 20 are shown.
    shownBegin_ = static_cast<std::size_t>(
        std::lower_bound(entries_.begin(), entries_.end(), from, before) - entries_.begin());
    shownEnd_ = static_cast<std::size_t>(
        std::upper_bound(entries_.begin(), entries_.end(), to, after) - entries_.begin());
    // When from is after to, the end can fall before the beginning (from 30, to 10: begin 3, end
    // 1); the clamp makes the range empty rather than letting shownCount wrap.
    shownEnd_ = std::max(shownBegin_, shownEnd_);
    endResetModel();
}

int HistoryLimitList::rowCount(const QModelIndex& parent) const {
    // A flat table: no item has children.
    return parent.isValid() ? 0 : static_cast<int>(shownCount());
}

int HistoryLimitList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : OutColumnCount;
}

QVariant HistoryLimitList::data(const QModelIndex& index, int role) const {
    // Row r is entries_[shownEnd_ - 1 - r]: with the shown range [2, 5), row 0 is entry 4 and row
    // 2 is entry 2. Rows past the shown count give nothing.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // Newest first, as the pass list.
    const Entry& entry = entries_[shownEnd_ - 1 - static_cast<std::size_t>(index.row())];
    // The pass id and time answer in every column, so any cell of a row leads to its pass.
    if (role == kPassIdRole) return qlonglong(entry.passId);
    if (role == kPassTimeRole) return qlonglong(entry.time);
    // The level's colour shows only beside the words of what was out.
    if (role == Qt::DecorationRole && index.column() == OutWhatColumn) {
        return levelColour(entry.violation.check.level);
    }
    if (role == Qt::ToolTipRole) return QStringLiteral("Click to open pass %1").arg(entry.passId);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case WentOutColumn:
            return QString::fromStdString(FormatMinuteTime(entry.time));
        case OutPassColumn:
            return qlonglong(entry.passId);
        case OutGroupColumn:
            return entry.group;
        case OutWhatColumn:
            return QString::fromStdString(limits::ViolationWords(entry.violation));
        default:
            return {};
    }
}

QVariant HistoryLimitList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The headers are indexed by the column enum; a section outside it gives an empty variant.
    static const char* const kHeaders[OutColumnCount] = {"Went out", "Pass", "Group",
                                                         "Out of limits"};
    return section >= 0 && section < OutColumnCount ? QString::fromLatin1(kHeaders[section])
                                                    : QVariant();
}

}  // namespace kestrova::ui

#include "moc_HistoryLimitList.cpp"

/*
 * A table model for the history window's pass list. Waiting passes come first, the last of
 * waiting_ at row 0, and the archived passes of the shown range follow from newest to oldest.
 * setPasses replaces both lists and shows every archived pass; showSpan narrows the archived range
 * by time and resets views only when that range changes; rowOf maps an id back to its row. data
 * hands each row to waitingData or passData, which answer the id role and the cell text, plus, for
 * archived passes, the mistyped icon and the tooltip.
 */
#include "ui/windows/HistoryPassList.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <algorithm>

namespace kestrova::ui {

namespace {

// The order of the columns; FileColumn is also the default branch of both waitingData and
// passData.
enum Column { PassColumn, TimeColumn, GroupsColumn, FileColumn, ColumnCount };

QString passTimeText(UnixSeconds time) {
    return QString::fromStdString(FormatMinuteTime(time));
}

// The Pass and Groups columns are right-aligned in the header and in the cells.
bool IsNumberColumn(int column) {
    return column == PassColumn || column == GroupsColumn;
}

}  // namespace

HistoryPassList::HistoryPassList(QObject* parent)
    : QAbstractTableModel(parent),
      mistypedIcon_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)) {}

void HistoryPassList::setPasses(std::vector<WaitingPass> waiting,
                                std::vector<archive::PassSummary> passes) {
    beginResetModel();
    // Both lists are moved in, so the caller's vectors are left moved-from.
    waiting_ = std::move(waiting);
    passes_ = std::move(passes);
    shownBegin_ = 0;
    shownEnd_ = passes_.size();
    groupCount_ = 0;
    for (const archive::PassSummary& pass : passes_) groupCount_ += pass.groupCount;
    endResetModel();
}

void HistoryPassList::showSpan(UnixSeconds from, UnixSeconds to) {
    // The comparison looks at time alone, so passes_ must be sorted by time, as setPasses expects.
    const auto byTime = [](const archive::PassSummary& pass, UnixSeconds time) {
        return pass.time < time;
    };
    const auto begin = std::lower_bound(passes_.begin(), passes_.end(), from, byTime);
    // Searching for to + 1 makes the span include passes at exactly to: with times 100, 200, 200,
    // 300 and the span [150, 200], begin is 1 and end is 3. Starting from begin keeps end at or
    // after begin, so a span with from after to shows nothing.
    const auto end = std::lower_bound(begin, passes_.end(), to + 1, byTime);
    const auto newBegin = static_cast<std::size_t>(begin - passes_.begin());
    const auto newEnd = static_cast<std::size_t>(end - passes_.begin());
    // An unchanged range skips the reset, so a span that moves without changing which passes fall
    // in it leaves the views' selection alone.
    if (newBegin == shownBegin_ && newEnd == shownEnd_) return;
    beginResetModel();
    shownBegin_ = newBegin;
    shownEnd_ = newEnd;
    endResetModel();
}

const archive::PassSummary* HistoryPassList::find(std::int64_t id) const {
    // The search covers every archived pass, not only the shown ones; an unknown id gives nullptr.
    const auto it = std::find_if(passes_.begin(), passes_.end(),
                                 [id](const archive::PassSummary& pass) { return pass.id == id; });
    return it == passes_.end() ? nullptr : &*it;
}

std::int64_t HistoryPassList::shownGroupCount() const {
    std::int64_t groups = 0;
    // Only the passes in the shown range are counted.
    for (std::size_t p = shownBegin_; p < shownEnd_; ++p) groups += passes_[p].groupCount;
    return groups;
}

int HistoryPassList::rowOf(qlonglong id) const {
    // Every waiting pass carries kWaitingId, so that id names no single row.
    if (id == kWaitingId) return -1;
    for (std::size_t p = shownBegin_; p < shownEnd_; ++p) {
        // The row is the waiting count plus the distance from the newest shown pass: with 2
        // waiting and the shown range [3, 6), the pass at 4 is on row 2 + (6 - 1 - 4) = 3. A pass
        // outside the range gives -1.
        if (passes_[p].id == id) return static_cast<int>(waiting_.size() + (shownEnd_ - 1 - p));
    }
    return -1;
}

int HistoryPassList::rowCount(const QModelIndex& parent) const {
    // The rows are the waiting passes plus the shown archived ones.
    return parent.isValid() ? 0 : static_cast<int>(waiting_.size() + shownPassCount());
}

int HistoryPassList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryPassList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole && IsNumberColumn(section)) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole) return {};
    static const QStringList captions = {QStringLiteral("Pass"), QStringLiteral("Time"),
                                         QStringLiteral("Groups"), QStringLiteral("File")};
    // value() turns a section outside the list into an empty string.
    return captions.value(section);
}

QVariant HistoryPassList::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    // Alignment is answered before the row is looked at, so it holds for every row of a number
    // column.
    if (role == Qt::TextAlignmentRole && IsNumberColumn(index.column())) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    }
    // Newest first: the pass just received is the one most often looked for.
    if (row < waiting_.size()) {
        // The last waiting pass comes first: with 3 waiting, row 0 is w = 2 and row 2 is w = 0.
        const std::size_t w = waiting_.size() - 1 - row;
        return waitingData(waiting_[w], w, index.column(), role);
    }
    const std::size_t shown = row - waiting_.size();
    // Rows past the shown passes give nothing.
    if (shown >= shownPassCount()) return {};
    // The shown passes also run newest first, from shownEnd_ - 1 down to shownBegin_.
    return passData(passes_[shownEnd_ - 1 - shown], index.column(), role);
}

QVariant HistoryPassList::waitingData(const WaitingPass& waiting, std::size_t w, int column,
                                      int role) const {
    const archive::PassInput& pass = waiting.pass;
    // Waiting passes share kWaitingId; kWaitingRole gives w, the index into waiting(), to tell
    // them apart.
    if (role == kPassIdRole) return kWaitingId;
    if (role == kWaitingRole) return QVariant::fromValue<qulonglong>(w);
    // Waiting passes have no icon and no tooltip.
    if (role != Qt::DisplayRole) return {};
    switch (column) {
        case PassColumn:
            return QStringLiteral("waiting");
        case TimeColumn:
            return passTimeText(pass.time);
        case GroupsColumn:
            // The count is of the groups decoded again from the spool file.
            return QString::number(pass.groups.size());
        default:
            return QFile::decodeName(pass.fileName.c_str());
    }
}

QVariant HistoryPassList::passData(const archive::PassSummary& pass, int column, int role) const {
    if (role == kPassIdRole) return QVariant::fromValue<qlonglong>(pass.id);
    // The mistyped mark only goes on the File column, though the tooltip below is answered in
    // every column.
    const bool mistyped = column == FileColumn && pass.mistypedRows > 0;
    if (mistyped && role == Qt::DecorationRole) return mistypedIcon_;
    if (role == Qt::ToolTipRole) {
        QStringList lines;
        if (mistyped) {
            // One row reads in the singular and any other count in the plural.
            lines << (pass.mistypedRows == 1
                          ? QStringLiteral("1 row looked mistyped")
                          : QStringLiteral("%1 rows looked mistyped").arg(pass.mistypedRows));
        }
        // The earlier version is kept: the user may want it back.
        if (pass.replaces != 0) {
            // A replaces of 0 means none; any other value is the id of the earlier pass, named
            // twice in the text.
            lines << QStringLiteral(
                         "It replaced an earlier version of its file, pass %1, which "
                         "is kept: kestrova-cli archive restore %1 brings it back")
                         .arg(pass.replaces);
        }
        if (!pass.stations.empty()) {
            QStringList stations;
            for (const std::string& station : pass.stations) {
                stations << QString::fromStdString(station);
            }
            lines << QStringLiteral("received by ") + stations.join(QStringLiteral(", "));
        }
        // With no lines there is no tooltip, rather than an empty one.
        return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
    }
    if (role != Qt::DisplayRole) return {};
    switch (column) {
        case PassColumn:
            return QString::number(pass.id);
        case TimeColumn:
            return passTimeText(pass.time);
        case GroupsColumn:
            return QString::number(pass.groupCount);
        default:
            return QFile::decodeName(pass.fileName.c_str());
    }
}

}  // namespace kestrova::ui

#include "moc_HistoryPassList.cpp"

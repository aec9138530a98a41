#pragma once

// The list of the history window's times out of limits: each time a channel shown went out
// of its limits after being within, in the span the plot shows, newest first, with its
// pass, group and what was out.

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

#include "history/HistoryLimits.h"

namespace kestrova::ui {

class HistoryLimitList : public QAbstractTableModel {
    Q_OBJECT

public:
    // The pass's id in the archive and its time, for opening it.
    static constexpr int kPassIdRole = Qt::UserRole;
    static constexpr int kPassTimeRole = Qt::UserRole + 1;

    // One time a channel went out of limits.
    struct Entry {
        UnixSeconds time = 0;
        std::int64_t passId = 0;
        int group = 0;
        limits::Violation violation;
    };

    explicit HistoryLimitList(QObject* parent = nullptr);

    // The times judgements name, all shown.
    void setJudgements(const std::vector<history::ChannelJudgement>& judgements);
    // Shows those of [from, to] alone.
    void showSpan(UnixSeconds from, UnixSeconds to);
    [[nodiscard]] std::size_t shownCount() const { return shownEnd_ - shownBegin_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // Every entry, oldest first; the shown ones are entries_[shownBegin_, shownEnd_).
    std::vector<Entry> entries_;
    std::size_t shownBegin_ = 0;
    std::size_t shownEnd_ = 0;
};

}  // namespace kestrova::ui

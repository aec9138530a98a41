#pragma once

// The pass list of the history window: the passes still waiting for the archive, then the
// archived passes of the span the plot shows, newest first.

#include <QAbstractTableModel>
#include <QIcon>
#include <cstdint>
#include <vector>

#include "archive/Archive.h"
#include "ui/state/PassSpool.h"

namespace kestrova::ui {

class HistoryPassList : public QAbstractTableModel {
    Q_OBJECT

public:
    // The pass's id in the archive, or kWaitingId for a waiting pass.
    static constexpr int kPassIdRole = Qt::UserRole;
    // A waiting pass's place in waiting().
    static constexpr int kWaitingRole = Qt::UserRole + 1;
    static constexpr qlonglong kWaitingId = -1;

    explicit HistoryPassList(QObject* parent = nullptr);

    // passes oldest first (ties by id), as Archive::listPasses gives them; all are shown.
    void setPasses(std::vector<WaitingPass> waiting, std::vector<archive::PassSummary> passes);
    // Shows the archived passes of [from, to] alone; the waiting ones stay.
    void showSpan(UnixSeconds from, UnixSeconds to);

    const std::vector<WaitingPass>& waiting() const { return waiting_; }
    // The archived pass with that id, or nullptr.
    [[nodiscard]] const archive::PassSummary* find(std::int64_t id) const;
    // The archived passes shown, oldest first, and the groups they hold.
    [[nodiscard]] std::size_t shownPassCount() const { return shownEnd_ - shownBegin_; }
    [[nodiscard]] std::int64_t shownGroupCount() const;
    // The row that shows the pass with that id, or -1.
    [[nodiscard]] int rowOf(qlonglong id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    [[nodiscard]] QVariant waitingData(const WaitingPass& waiting, std::size_t w, int column,
                                       int role) const;
    [[nodiscard]] QVariant passData(const archive::PassSummary& pass, int column, int role) const;

    std::vector<WaitingPass> waiting_;
    std::vector<archive::PassSummary> passes_;
    // The shown passes, passes_[shownBegin_, shownEnd_).
    std::size_t shownBegin_ = 0;
    std::size_t shownEnd_ = 0;
    QIcon mistypedIcon_;
};

}  // namespace kestrova::ui

#pragma once

// The channel menus of the two graph windows: groups of channel items, built from a table.

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace kestrova::ui {

// A channel item, or a group of channel items that opens as a sub-menu.
struct ChannelMenuEntry {
    QString name;  // the item's name; also the object name of its action or sub-menu
    QString caption;
    std::vector<ChannelMenuEntry> items;  // empty for a channel item
};

// Adds entries to menu in order, a sub-menu for each group, and returns the actions of
// the channel items, each named after its item.
QList<QAction*> AddChannelEntries(QMenu* menu, const std::vector<ChannelMenuEntry>& entries);

// A window's channel item of a catalogue slot, or none when the window has no item for it.
using ChannelItemOfSlot = std::function<std::optional<ChannelMenuEntry>(int slot)>;

// The item of slot from a graph window's channel table, whose rows name their menu item,
// its caption and their slot.
template <typename ChannelTable>
std::optional<ChannelMenuEntry> ChannelItemFromTable(const ChannelTable& table, int slot) {
    for (const auto& row : table) {
        if (row.slot != slot) continue;
        return ChannelMenuEntry{
            QString::fromLatin1(row.menuItem().data(), qsizetype(row.menuItem().size())),
            QString::fromLatin1(row.caption.data(), qsizetype(row.caption.size())),
            {}};
    }
    return std::nullopt;
}

// The Select menu of both graph windows: a group each of the currents, the voltages, the
// powers and the temperatures, their items in catalogue order, then the spin period and
// the sun angle. The windows caption the temperature group differently.
std::vector<ChannelMenuEntry> GraphSelectMenuEntries(const ChannelItemOfSlot& itemOfSlot,
                                                     const QString& temperatureCaption);

}  // namespace kestrova::ui

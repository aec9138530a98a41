#pragma once

// The channel menus of the two graph windows: groups of channel items, built from a table.

#include <QList>
#include <QString>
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

}  // namespace kestrova::ui

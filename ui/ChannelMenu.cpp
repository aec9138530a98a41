/*
 * Walks the entry table depth first. A leaf becomes a named action; a group becomes a named
 * sub-menu filled by a recursive call. The leaves' actions are collected in menu order.
 */
#include "ui/ChannelMenu.h"

#include <QAction>
#include <QMenu>

namespace kestrova::ui {

QList<QAction*> AddChannelEntries(QMenu* menu, const std::vector<ChannelMenuEntry>& entries) {
    QList<QAction*> channelItems;
    for (const ChannelMenuEntry& entry : entries) {
        if (entry.items.empty()) {
            QAction* action = menu->addAction(entry.caption);
            action->setObjectName(entry.name);
            channelItems << action;
            continue;
        }
        QMenu* group = menu->addMenu(entry.caption);
        group->setObjectName(entry.name);
        channelItems << AddChannelEntries(group, entry.items);
    }
    return channelItems;
}

}  // namespace kestrova::ui

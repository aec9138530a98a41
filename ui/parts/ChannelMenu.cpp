/*
 * Builds the channel menus of the graph windows. GraphSelectMenuEntries turns kChannelGroups and
 * the catalogue's report channels into a tree of entries, asking the window through itemOfSlot for
 * each slot's item. AddChannelEntries turns such a tree into sub-menus and actions and returns
 * only the actions.
 */
#include "ui/parts/ChannelMenu.h"

#include <QAction>
#include <QMenu>
#include <string_view>

#include "decoder/ChannelCatalogue.h"

namespace kestrova::ui {

namespace {

// The groups of the Select menu, each of the catalogue's channels in one unit.
struct ChannelGroup {
    // Matched by exact text, leading space and brackets included, so a channel whose unit matches
    // no group lands in no group.
    std::string_view unit;  // as the catalogue writes it
    const char* name;
    const char* caption;  // nullptr: the window's temperature caption
};
constexpr ChannelGroup kChannelGroups[] = {
    {" [mA]", "Amp", "Current"},
    {" [V]", "Vol", "Voltage"},
    {" [mW]", "Watt", "Power"},
    {" [C]", "Temp", nullptr},
};

}  // namespace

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
        // Actions of a sub-menu join the list where the sub-menu stands, so the result is flat and
        // in menu order.
        channelItems << AddChannelEntries(group, entry.items);
    }
    return channelItems;
}

std::vector<ChannelMenuEntry> GraphSelectMenuEntries(const ChannelItemOfSlot& itemOfSlot,
                                                     const QString& temperatureCaption) {
    std::vector<ChannelMenuEntry> entries;
    for (const ChannelGroup& group : kChannelGroups) {
        ChannelMenuEntry entry{
            QString::fromLatin1(group.name),
            group.caption ? QString::fromLatin1(group.caption) : temperatureCaption,
            {}};
        for (const ReportChannel& channel : ReportChannels()) {
            if (channel.unit != group.unit) continue;
            if (auto item = itemOfSlot(channel.slot)) entry.items.push_back(std::move(*item));
        }
        entries.push_back(std::move(entry));
    }
    // Spin period and sun angle follow the four groups at the top level, each only if the window
    // has an item for it.
    for (const int slot : {kSpinSlot, kSunSlot}) {
        if (auto item = itemOfSlot(slot)) entries.push_back(std::move(*item));
    }
    return entries;
}

}  // namespace kestrova::ui

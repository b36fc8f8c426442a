#include "app/panels/history/HistoryMenuEntry.h"

#include <utility>

namespace tavrilune {

HistoryMenuEntry HistoryMenuEntry::action(std::string title, std::optional<std::string> symbol,
                                          std::function<void()> run) {
    HistoryMenuEntry entry;
    entry.id = RandomUuidSource().next();
    entry.title = std::move(title);
    entry.symbol = std::move(symbol);
    entry.kind = Action{std::move(run)};
    return entry;
}

HistoryMenuEntry HistoryMenuEntry::submenu(std::string title, std::optional<std::string> symbol,
                                           std::vector<HistoryMenuEntry> entries) {
    HistoryMenuEntry entry;
    entry.id = RandomUuidSource().next();
    entry.title = std::move(title);
    entry.symbol = std::move(symbol);
    entry.kind = Submenu{std::move(entries)};
    return entry;
}

HistoryMenuEntry HistoryMenuEntry::separator() {
    HistoryMenuEntry entry;
    entry.id = RandomUuidSource().next();
    entry.kind = Separator{};
    return entry;
}

} // namespace tavrilune

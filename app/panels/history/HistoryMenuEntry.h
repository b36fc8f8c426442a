#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/support/Uuid.h"

namespace tavrilune {

// One entry of a history menu, as every history surface describes its menus; the list
// order is the order shown. Each build draws new ids, so two builds never share one.
struct HistoryMenuEntry {
    // Runs on the main thread when the entry is chosen. It owns what it captured and
    // must be safe to run after the panel that built it has gone.
    struct Action {
        std::function<void()> run;
    };
    struct Submenu {
        std::vector<HistoryMenuEntry> entries;
    };
    struct Separator {};

    Uuid id;
    std::string title;
    // A symbol name of the icon table; absent: no icon.
    std::optional<std::string> symbol;
    bool isChecked = false;
    bool isDestructive = false;
    bool isEnabled = true;
    std::variant<Action, Submenu, Separator> kind;

    static HistoryMenuEntry action(std::string title, std::optional<std::string> symbol, std::function<void()> run);
    static HistoryMenuEntry submenu(std::string title, std::optional<std::string> symbol,
                                    std::vector<HistoryMenuEntry> entries);
    static HistoryMenuEntry separator();
};

} // namespace tavrilune

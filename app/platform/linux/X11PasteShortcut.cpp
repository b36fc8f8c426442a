#include "app/platform/linux/X11PasteShortcut.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace tavrilune {

namespace {

struct Entry {
    // Lower case: window classes are compared without letter case.
    std::string_view windowClass;
    PasteShortcut shortcut;
};

constexpr PasteShortcut kShiftV = PasteShortcut::controlShiftV;

// Every window class whose paste keys are not Ctrl+V.
constexpr std::array<Entry, 40> kPasteShortcuts = {{
    {"xterm", PasteShortcut::none},
    {"uxterm", PasteShortcut::none},
    {"urxvt", PasteShortcut::controlAltV},
    {"rxvt", PasteShortcut::controlAltV},
    {"urxvt-unicode", PasteShortcut::controlAltV},
    {"gnome-terminal", kShiftV},
    {"gnome-terminal-server", kShiftV},
    {"org.gnome.terminal", kShiftV},
    {"konsole", kShiftV},
    {"org.kde.konsole", kShiftV},
    {"xfce4-terminal", kShiftV},
    {"alacritty", kShiftV},
    {"kitty", kShiftV},
    {"terminator", kShiftV},
    {"tilix", kShiftV},
    {"com.gexperts.tilix", kShiftV},
    {"st", kShiftV},
    {"st-256color", kShiftV},
    {"wezterm", kShiftV},
    {"org.wezfurlong.wezterm", kShiftV},
    {"foot", kShiftV},
    {"footclient", kShiftV},
    {"lxterminal", kShiftV},
    {"mate-terminal", kShiftV},
    {"qterminal", kShiftV},
    {"sakura", kShiftV},
    {"terminology", kShiftV},
    {"guake", kShiftV},
    {"tilda", kShiftV},
    {"yakuake", kShiftV},
    {"kgx", kShiftV},
    {"org.gnome.console", kShiftV},
    {"ptyxis", kShiftV},
    {"org.gnome.ptyxis", kShiftV},
    {"contour", kShiftV},
    {"cool-retro-term", kShiftV},
    {"deepin-terminal", kShiftV},
    {"eterm", kShiftV},
    {"aterm", kShiftV},
    {"termite", kShiftV},
}};

std::optional<PasteShortcut> lookUp(std::string_view name) {
    std::string lowered(name);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto found = std::find_if(kPasteShortcuts.begin(), kPasteShortcuts.end(),
                                    [&](const Entry& entry) { return entry.windowClass == lowered; });
    return found == kPasteShortcuts.end() ? std::nullopt : std::optional<PasteShortcut>(found->shortcut);
}

} // namespace

std::string_view rawValue(PasteShortcut shortcut) {
    switch (shortcut) {
    case PasteShortcut::controlV: return "Ctrl+V";
    case PasteShortcut::controlShiftV: return "Ctrl+Shift+V";
    case PasteShortcut::controlAltV: return "Ctrl+Alt+V";
    case PasteShortcut::none: return "none";
    }
    return "Ctrl+V";
}

PasteShortcut pasteShortcutForWindowClass(std::string_view wmClass) {
    std::vector<std::string_view> names;
    while (!wmClass.empty()) {
        const std::size_t end = wmClass.find('\0');
        names.push_back(wmClass.substr(0, end));
        wmClass = end == std::string_view::npos ? std::string_view() : wmClass.substr(end + 1);
    }
    // The class first, then the instance.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (const auto shortcut = lookUp(*name)) {
            return *shortcut;
        }
    }
    return PasteShortcut::controlV;
}

} // namespace tavrilune

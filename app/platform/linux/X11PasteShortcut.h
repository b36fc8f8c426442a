#pragma once

#include <string_view>

namespace tavrilune {

// The keys that paste the clipboard into a window. Most programs take Ctrl+V; a terminal
// emulator leaves Ctrl+V to the program running in it and takes Ctrl+Shift+V, except
// rxvt-unicode (Ctrl+Alt+V), and xterm binds no key to the clipboard at all (its own
// paste keys, Shift+Insert and the middle button, read the primary selection): a paste
// into it types nothing, and the user pastes there by hand.
enum class PasteShortcut { controlV, controlShiftV, controlAltV, none };

std::string_view rawValue(PasteShortcut shortcut);

// The paste keys of a window told by its WM_CLASS property: the instance and the class
// names, each ending in a zero byte. The class decides where both are known (a terminal
// started with another instance name keeps its class), then the instance; a window no
// entry names takes Ctrl+V.
PasteShortcut pasteShortcutForWindowClass(std::string_view wmClass);

} // namespace tavrilune

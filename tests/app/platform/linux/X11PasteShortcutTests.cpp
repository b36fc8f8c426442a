#include "app/platform/linux/X11PasteShortcut.h"

#include <string>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using namespace std::string_literals;

// WM_CLASS as a window carries it: instance and class, each ending in a zero byte.
std::string wmClass(const std::string& instance, const std::string& windowClass) {
    return instance + '\0' + windowClass + '\0';
}

TEST(X11PasteShortcut, EachWindowClassGetsItsOwnPasteKeysOrNone) {
    struct Case {
        std::string wmClass;
        PasteShortcut expected;
    };
    for (const Case& test : {
             // xterm reads only the primary selection from its keys: nothing can paste.
             Case{wmClass("xterm", "XTerm"), PasteShortcut::none},
             Case{wmClass("uxterm", "UXTerm"), PasteShortcut::none},
             Case{wmClass("myshell", "XTerm"), PasteShortcut::none},
             Case{wmClass("urxvt", "URxvt"), PasteShortcut::controlAltV},
             Case{wmClass("rxvt", "URxvt"), PasteShortcut::controlAltV},
             Case{wmClass("sakura", "Sakura"), PasteShortcut::controlShiftV},
             Case{wmClass("gnome-terminal-server", "Gnome-terminal"), PasteShortcut::controlShiftV},
             Case{wmClass("Alacritty", "Alacritty"), PasteShortcut::controlShiftV},
             Case{wmClass("st-256color", "st-256color"), PasteShortcut::controlShiftV},
             // The class decides over a terminal's instance name.
             Case{wmClass("xterm", "kitty"), PasteShortcut::controlShiftV},
             Case{wmClass("gedit", "Gedit"), PasteShortcut::controlV},
             Case{wmClass("zenity", "Zenity"), PasteShortcut::controlV},
             // A class only a terminal's name starts with is not that terminal.
             Case{wmClass("xterminal-notes", "XTerminal-notes"), PasteShortcut::controlV},
             Case{"xterm"s, PasteShortcut::none},
             Case{"xterm\0"s, PasteShortcut::none},
             Case{""s, PasteShortcut::controlV},
         }) {
        SCOPED_TRACE(test.wmClass);
        EXPECT_EQ(pasteShortcutForWindowClass(test.wmClass), test.expected)
            << rawValue(pasteShortcutForWindowClass(test.wmClass));
    }
}

} // namespace
} // namespace tavrilune

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Which glyph draws each symbol name of the program. The names follow the system-symbol
// naming the panels use ("star.fill", "doc.on.clipboard"); the glyphs come from the
// Material Icons font, a few of them turned or marked to show what the name means.
namespace tavrilune {

struct MaterialGlyph {
    enum class Mark {
        none,
        slash,   // a diagonal stroke across the glyph, cut free of it
        badge,   // a half-size glyph in the bottom-right corner, cut free of the base
        overlay, // a second glyph drawn over the base at full size
    };

    char32_t codepoint = 0;
    int quarterTurns = 0; // clockwise
    Mark mark = Mark::none;
    char32_t markCodepoint = 0;

    friend bool operator==(const MaterialGlyph&, const MaterialGlyph&) = default;
};

namespace AppSymbolTable {

// The application's icon set: symbol name → glyph name, 94 entries. Names whose filled
// and outlined forms the panels treat alike share one glyph.
const std::unordered_map<std::string, std::string>& iconSetNames();

// A glyph of the icon set by its glyph name.
std::optional<MaterialGlyph> iconSetGlyph(std::string_view glyphName);

// The desktop's stand-in for the system's own symbols, by symbol name: the names the
// panels ask for outside the icon set.
std::optional<MaterialGlyph> systemSymbolGlyph(std::string_view symbolName);

} // namespace AppSymbolTable
} // namespace tavrilune

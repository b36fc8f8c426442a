#pragma once

#include <string_view>

#include <QColor>
#include <QImage>

// Symbol names turned into square template images: the icon set of the program first,
// then the desktop's stand-in for system symbols, else an empty square. A template
// image is black with the glyph in its alpha channel; callers tint it.
namespace tavrilune {

// Where glyph images come from.
class SymbolGlyphSource {
public:
    virtual ~SymbolGlyphSource() = default;
    // The icon set's glyph of that name at `pixelSize`, or a null image.
    virtual QImage iconSetGlyph(std::string_view glyphName, int pixelSize) const = 0;
    // The system symbol of that name at `pixelSize`, or a null image.
    virtual QImage systemSymbol(std::string_view symbolName, int pixelSize) const = 0;
};

// Glyphs drawn from the Material Icons font. The font file is located once; without
// it the font of that family that the desktop has installed serves.
class MaterialGlyphSource final : public SymbolGlyphSource {
public:
    static const MaterialGlyphSource& shared();

    QImage iconSetGlyph(std::string_view glyphName, int pixelSize) const override;
    QImage systemSymbol(std::string_view symbolName, int pixelSize) const override;
};

namespace AppSymbols {

// A new image of pointSize × pointSize points (square whatever the glyph's own shape),
// at `devicePixelRatio` pixels per point. Never fails.
QImage image(std::string_view name, double pointSize, double devicePixelRatio = 1);
QImage image(std::string_view name, double pointSize, double devicePixelRatio, const SymbolGlyphSource& source);

// The template image coloured with `color`.
QImage tinted(const QImage& templateImage, const QColor& color);

} // namespace AppSymbols
} // namespace tavrilune

#include "core/theme/AppSymbolTable.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

// Keys that deliberately draw one glyph; every other key has a glyph of its own.
const std::vector<std::set<std::string>> kSharedGlyphs = {
    {"star", "star.fill"},
    {"trash", "trash.fill"},
    {"pin", "pin.fill"},
    {"folder", "folder.fill"},
    {"photo", "photo.fill"},
    {"hand.raised", "hand.raised.fill"},
    {"doc.on.doc", "doc.on.doc.fill"},
    {"exclamationmark.triangle", "exclamationmark.triangle.fill"},
    {"stop.circle", "stop.circle.fill"},
    {"inset.filled.rectangle", "rectangle.grid.2x2"},
    {"photo.on.rectangle", "photo.on.rectangle.angled"},
};

TEST(AppSymbolTableTests, SharesGlyphsExactlyWhereTheNamesMeanTheSameIcon) {
    const auto& names = AppSymbolTable::iconSetNames();
    EXPECT_EQ(names.size(), 94u);

    std::map<std::string, std::set<std::string>> keysByGlyph;
    for (const auto& [symbol, glyph] : names) {
        keysByGlyph[glyph].insert(symbol);
    }
    std::vector<std::set<std::string>> shared;
    for (const auto& [glyph, keys] : keysByGlyph) {
        if (keys.size() > 1) {
            shared.push_back(keys);
        }
    }
    EXPECT_EQ(std::set(shared.begin(), shared.end()), std::set(kSharedGlyphs.begin(), kSharedGlyphs.end()));
    EXPECT_NE(names.at("checkmark.circle"), names.at("checkmark.circle.fill"));
    EXPECT_NE(names.at("record.circle"), names.at("record.circle.fill"));
}

TEST(AppSymbolTableTests, EveryGlyphOfTheIconSetIsDrawableAndDistinctGlyphsLookDifferent) {
    std::map<MaterialGlyph, std::string, decltype([](const MaterialGlyph& a, const MaterialGlyph& b) {
                 return std::tie(a.codepoint, a.quarterTurns, a.mark, a.markCodepoint) <
                        std::tie(b.codepoint, b.quarterTurns, b.mark, b.markCodepoint);
             })>
        glyphNameByDrawing;
    for (const auto& [symbol, glyphName] : AppSymbolTable::iconSetNames()) {
        const auto glyph = AppSymbolTable::iconSetGlyph(glyphName);
        ASSERT_TRUE(glyph) << symbol << " → " << glyphName;
        EXPECT_GE(glyph->codepoint, 0xe000u) << glyphName; // the font's private-use area
        const auto [it, inserted] = glyphNameByDrawing.emplace(*glyph, glyphName);
        EXPECT_TRUE(inserted || it->second == glyphName) << glyphName << " draws like " << it->second;
    }
}

TEST(AppSymbolTableTests, SystemStandInsCoverTheNamesPanelsUseOutsideTheIconSet) {
    for (const char* name : {"envelope", "lock.shield", "sun.min", "arrow.down.doc.fill", "tray.and.arrow.down.fill",
                             "xmark.circle", "chevron.down", "arrow.up.right.and.arrow.down.left", "bell",
                             "rectangle.topthird.inset.filled", "rectangle.bottomthird.inset.filled",
                             "rectangle.leftthird.inset.filled", "rectangle.rightthird.inset.filled"}) {
        EXPECT_TRUE(AppSymbolTable::systemSymbolGlyph(name)) << name;
        EXPECT_EQ(AppSymbolTable::iconSetNames().count(name), 0u) << name;
    }
    EXPECT_NE(AppSymbolTable::systemSymbolGlyph("rectangle.leftthird.inset.filled"),
              AppSymbolTable::systemSymbolGlyph("rectangle.rightthird.inset.filled"));
    EXPECT_FALSE(AppSymbolTable::systemSymbolGlyph("no.such.symbol"));
    EXPECT_FALSE(AppSymbolTable::iconSetGlyph("star.fill")); // glyph names, not symbol names
}

} // namespace
} // namespace tavrilune

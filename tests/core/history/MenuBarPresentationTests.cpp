#include "core/history/MenuBarPresentation.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using Tab = MenuBarDropdownTab;

TEST(MenuBarPresentationTests, TabsMatchRawValuesExactlyAndStepRoundBothWays) {
    EXPECT_EQ(fromRawValue<Tab>("qrCodes"), Tab::qrCodes);
    EXPECT_EQ(fromRawValue<Tab>("Favorites"), std::nullopt);
    EXPECT_EQ(advanced(Tab::text, 7), Tab::todos);
    EXPECT_EQ(advanced(Tab::text, -7), Tab::qrCodes);
    EXPECT_EQ(advanced(Tab::favorites, -1), Tab::qrCodes);
    EXPECT_EQ(advanced(Tab::qrCodes, 1), Tab::favorites);
    EXPECT_EQ(title(Tab::qrCodes), "二维码");
    EXPECT_EQ(MenuBarPresentation::defaultPresentation().symbolName, "doc.on.clipboard");
}

TEST(MenuBarPresentationTests, MediaThumbLengthHasAFloorOf64) {
    EXPECT_EQ(MenuBarDropdownLayout::mediaThumbLength(320), 148);
    EXPECT_EQ(MenuBarDropdownLayout::mediaThumbLength(100), 64);
}

TEST(MenuBarPresentationTests, DropdownUnderTheStatusItemStaysInsideTheVisibleFrame) {
    struct Case {
        const char* name;
        PanelScreenFrame button;
        PanelScreenFrame visible;
        double preferredWidth;
        PanelScreenFrame expected;
    };
    const PanelScreenFrame screen{0, 0, 1440, 875};
    const Case cases[] = {
        {"centred below", {1196, 873, 36, 32}, screen, 320, {1054, 427, 320, 440}},
        {"pulled back from the right", {1400, 873, 36, 32}, screen, 320, {1120, 427, 320, 440}},
        {"above when no room below", {100, 100, 36, 32}, screen, 320, {0, 138, 320, 440}},
        {"touching the bottom stays below", {100, 446, 36, 32}, screen, 320, {0, 0, 320, 440}},
        {"wider than the screen", {700, 873, 36, 32}, screen, 2000, {0, 427, 1440, 440}},
        {"fits on neither side", {100, 398, 36, 32}, {0, 0, 800, 400}, 320, {0, 0, 320, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MenuBarDropdownAnchor::frame(c.button, c.preferredWidth, 440, 6, c.visible), c.expected);
    }
}

TEST(MenuBarPresentationTests, PanelBesideThePointerPrefersRightAndBelow) {
    struct Case {
        PanelPoint cursor;
        PanelScreenFrame visible;
        PanelScreenFrame expected;
    };
    const PanelScreenFrame screen{0, 0, 1440, 875};
    const Case cases[] = {
        {{500, 500}, screen, {508, 52, 320, 440}},           {{1300, 100}, screen, {972, 108, 320, 440}},
        {{300, 250}, {0, 0, 600, 500}, {140, 30, 320, 440}}, {{1112, 500}, screen, {1120, 52, 320, 440}},
        {{1113, 500}, screen, {785, 52, 320, 440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cursor.x << "," << c.cursor.y);
        EXPECT_EQ(CursorPanelAnchor::frame(c.cursor, 320, 440, c.visible), c.expected);
    }
}

} // namespace
} // namespace tavrilune

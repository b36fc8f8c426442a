#include "core/capture/PickedColorParsing.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(PickedColorParsing, ReadsHexFunctionAndBareFormsAndRefusesEverythingElse) {
    struct Case {
        std::string text;
        std::optional<PickedColor> color;
    };
    const Case cases[] = {
        {" \t#abc \n", PickedColor(170, 187, 204)},
        {"0X1a2B3c", PickedColor(26, 43, 60)},
        {"#FF3B30CC", PickedColor(255, 59, 48)},
        {"#12345", std::nullopt},
        {"#", std::nullopt},
        {"#GGGGGG", std::nullopt},
        {"#+12", std::nullopt},
        {"FF3B30", std::nullopt},
        {"RGBA(10, 20, 30, 0.5)", PickedColor(10, 20, 30)},
        {"rgb(100%, 50%, 0%)", PickedColor(255, 128, 0)},
        {"rgb(300, -5, 12.5)", PickedColor(255, 0, 13)},
        {"rgb(1,,2,3)", PickedColor(1, 2, 3)},
        {"rgb(1, , 2, 3)", std::nullopt},
        {"rgb(1, 2)", std::nullopt},
        {"rgb 1, 2, 3", std::nullopt},
        {"10, 20", std::nullopt},
        {"10, 20, 30, 40", std::nullopt},
        {"10,,20,30", PickedColor(10, 20, 30)},
        {"+7, 1e2, -0.4", PickedColor(7, 100, 0)},
        {"nan, inf, 1", std::nullopt},
        {"1e400, 2, 3", std::nullopt},
        {"99999999999999999999, 2, 3", PickedColor(255, 2, 3)},
        {"", std::nullopt},
        {" \n ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PickedColorParsing::parse(c.text), c.color);
    }
}

TEST(PickedColorParsing, RefusesTextsOfMoreThanSixtyFourCharacters) {
    // Padded with zeros after the sign, each number still reads as itself.
    const std::string sixtyFour = "1, 2, +" + std::string(57, '0');
    ASSERT_EQ(sixtyFour.size(), 64u);
    EXPECT_EQ(PickedColorParsing::parse(sixtyFour), PickedColor(1, 2, 0));
    EXPECT_EQ(PickedColorParsing::parse(sixtyFour + "3"), std::nullopt);
    // Characters, not bytes: what follows the closing bracket is ignored, and 22 Chinese
    // characters are 66 bytes.
    std::string wide = "rgb(1,2,3)";
    for (int i = 0; i < 22; ++i) {
        wide += "色";
    }
    EXPECT_EQ(PickedColorParsing::parse(wide), PickedColor(1, 2, 3));
}

TEST(PickedColorParsing, LuminanceDecidesTheForegroundStrictlyAboveFiftyFivePercent) {
    EXPECT_DOUBLE_EQ(PickedColorParsing::relativeLuminance(PickedColor(255, 255, 255)), 1.0);
    EXPECT_DOUBLE_EQ(PickedColorParsing::relativeLuminance(PickedColor(0, 0, 0)), 0.0);
    EXPECT_NEAR(PickedColorParsing::relativeLuminance(PickedColor(255, 59, 48)), 0.246, 0.001);
    EXPECT_NEAR(PickedColorParsing::relativeLuminance(PickedColor(196, 196, 196)), 0.552, 0.001);
    EXPECT_TRUE(PickedColorParsing::prefersDarkForeground(PickedColor(196, 196, 196)));
    EXPECT_FALSE(PickedColorParsing::prefersDarkForeground(PickedColor(195, 195, 195)));
}

} // namespace
} // namespace tavrilune

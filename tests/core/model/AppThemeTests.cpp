#include "core/model/AppTheme.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(AppThemeTests, RawValuesRoundTripAndUnknownNamesAreRefused) {
    for (AppTheme theme : allAppThemes()) {
        EXPECT_EQ(fromRawValue<AppTheme>(rawValue(theme)), theme);
        EXPECT_EQ(fromJson<AppTheme>(toJson(theme)), theme);
    }
    EXPECT_EQ(fromRawValue<AppTheme>("Ink"), std::nullopt);
    EXPECT_THROW(fromJson<AppTheme>(JsonValue("neon")), JsonDecodingError);
    EXPECT_THROW(fromJson<AppAppearance>(JsonValue(1)), JsonDecodingError);
    EXPECT_EQ(fromJson<AppAppearance>(JsonValue("light")), AppAppearance::light);
}

TEST(AppThemeTests, OnlyPaperAndGlassAreLightAndLegacyAppearancePicksPaperOrInk) {
    std::vector<AppTheme> light;
    for (AppTheme theme : allAppThemes()) {
        if (appearance(theme) == AppAppearance::light) {
            light.push_back(theme);
        }
    }
    EXPECT_EQ(light, (std::vector<AppTheme>{AppTheme::paper, AppTheme::glass}));
    EXPECT_EQ(themeForLegacyAppearance(AppAppearance::light), AppTheme::paper);
    EXPECT_EQ(themeForLegacyAppearance(AppAppearance::dark), AppTheme::ink);
}

} // namespace
} // namespace tavrilune

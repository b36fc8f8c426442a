#include "core/settings/AppSettings.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

constexpr std::int64_t kMiB = 1048576;

ClipboardHistoryLimits customLimits() { return {7, 500, 2 * kMiB, 32 * kMiB, 3 * kMiB, 2000000, 2 * 1073741824LL}; }

TEST(AppSettingsTests, DefaultsCarryTheFactoryBudgetInkThemeAndNoSolidity) {
    const AppSettings settings = AppSettings::defaults();
    const ClipboardHistoryLimits expected{30, 10000, 1048576, 67108864, 10485760, 40000000, 1073741824};
    EXPECT_EQ(settings.historyLimits, expected);
    EXPECT_EQ(settings.theme, AppTheme::ink);
    EXPECT_EQ(settings.lastCollageTemplateID, "1x1-4");
    EXPECT_EQ(settings.collageExportScale, CollageExportScale::x2);
    EXPECT_EQ(settings.quickActions.size(), 15u);
    EXPECT_TRUE(settings.autoHidePanels);
    EXPECT_TRUE(settings.themeSurfaceSolidity.empty());
}

TEST(AppSettingsTests, ConstructorBuildsTheBudgetFromLegacyNumbersUnlessLimitsAreGiven) {
    struct Case {
        std::int64_t retentionDays;
        std::int64_t maxImageBytes;
        std::optional<ClipboardHistoryLimits> historyLimits;
        std::int64_t expectedRetention;
        std::int64_t expectedImageBytes;
    };
    const std::vector<Case> cases{
        {-5, 10 * kMiB, std::nullopt, 0, 10 * kMiB},
        {5000, 10 * kMiB, std::nullopt, 3650, 10 * kMiB},
        {3650, 10 * kMiB, std::nullopt, 3650, 10 * kMiB},
        // The image size is not clamped here: checking the budget is the settings update's job.
        {30, 5, std::nullopt, 30, 5},
        {7000, -1, customLimits(), 7, 3 * kMiB},
    };
    for (const Case& c : cases) {
        AppSettings::Arguments arguments;
        arguments.retentionDays = c.retentionDays;
        arguments.maxImageBytes = c.maxImageBytes;
        arguments.historyLimits = c.historyLimits;
        const AppSettings settings(arguments);
        EXPECT_EQ(settings.retentionDays(), c.expectedRetention) << c.retentionDays;
        EXPECT_EQ(settings.maxImageBytes(), c.expectedImageBytes) << c.maxImageBytes;
        EXPECT_EQ(settings.historyLimits.maximumRecordCount, c.historyLimits ? 500 : 10000);
    }
}

TEST(AppSettingsTests, GivenAppearanceOverridesTheTheme) {
    AppSettings::Arguments arguments;
    arguments.theme = AppTheme::blueprint;
    EXPECT_EQ(AppSettings(arguments).theme, AppTheme::blueprint);
    arguments.appearance = AppAppearance::light;
    EXPECT_EQ(AppSettings(arguments).theme, AppTheme::paper);
    arguments.appearance = AppAppearance::dark;
    EXPECT_EQ(AppSettings(arguments).theme, AppTheme::ink);
}

TEST(AppSettingsTests, ComputedBudgetMembersWriteThroughToTheLimits) {
    AppSettings settings = AppSettings::defaults();
    settings.setMaxImageBytes(-1);
    EXPECT_EQ(settings.historyLimits.maximumImageBytes, 0);
    settings.setMaxImageBytes(4 * kMiB);
    EXPECT_EQ(settings.historyLimits.maximumImageBytes, 4 * kMiB);
    // Unlike the constructor, the setter stores the retention as given.
    settings.setRetentionDays(9000);
    EXPECT_EQ(settings.historyLimits.retentionDays, 9000);
}

TEST(AppSettingsTests, SurfaceSolidityReadsTheCurrentThemesClampedEntry) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> stored;
        double expected;
    };
    for (const Case& c :
         std::vector<Case>{{std::nullopt, 0}, {1.7, 1}, {nan, 0}, {infinity, 0}, {-0.5, 0}, {0.25, 0.25}}) {
        AppSettings settings = AppSettings::defaults();
        settings.theme = AppTheme::glass;
        settings.themeSurfaceSolidity[AppTheme::ink] = 0.9;
        if (c.stored) {
            settings.themeSurfaceSolidity[AppTheme::glass] = *c.stored;
        }
        EXPECT_EQ(settings.surfaceSolidity(), c.expected) << (c.stored ? *c.stored : -99);
    }
}

TEST(AppSettingsTests, SettingSurfaceSolidityClampsAndTouchesOnlyTheCurrentTheme) {
    AppSettings settings = AppSettings::defaults();
    settings.themeSurfaceSolidity[AppTheme::paper] = 0.4;
    settings.theme = AppTheme::glass;
    settings.setSurfaceSolidity(2);
    EXPECT_EQ(settings.themeSurfaceSolidity,
              (std::map<AppTheme, double>{{AppTheme::paper, 0.4}, {AppTheme::glass, 1}}));
    settings.setSurfaceSolidity(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(settings.themeSurfaceSolidity.at(AppTheme::glass), 0);
}

TEST(AppSettingsTests, AppearanceFollowsTheThemeAndPicksPaperOrInk) {
    AppSettings settings = AppSettings::defaults();
    settings.theme = AppTheme::glass;
    EXPECT_EQ(settings.appearance(), AppAppearance::light);
    settings.theme = AppTheme::brutalism;
    EXPECT_EQ(settings.appearance(), AppAppearance::dark);
    settings.setAppearance(AppAppearance::light);
    EXPECT_EQ(settings.theme, AppTheme::paper);
    settings.setAppearance(AppAppearance::dark);
    EXPECT_EQ(settings.theme, AppTheme::ink);
}

struct ChangeCase {
    std::string name;
    std::function<void(AppSettings&)> edit;
    AppSettingsChange expected;
};

AppSettingsChange flags(bool hotKeys, bool autoHide, bool theme, bool style, bool placement) {
    AppSettingsChange change(hotKeys, autoHide, theme, style);
    change.panelPlacementChanged = placement;
    return change;
}

TEST(AppSettingsTests, ChangeRecordFlagsEachGroupOfSettings) {
    const std::vector<ChangeCase> cases{
        {"nothing", [](AppSettings&) {}, flags(false, false, false, false, false)},
        {"history key bit 0x800 only", [](AppSettings& s) { s.historyHotKey.modifierFlags ^= 0x800; },
         flags(true, false, false, false, false)},
        {"next region key",
         [](AppSettings& s) {
             s.nextScreenshotRegionHotKey = HotKey{48, 0};
         },
         flags(true, false, false, false, false)},
        {"quick actions reordered", [](AppSettings& s) { std::swap(s.quickActions[0], s.quickActions[1]); },
         flags(true, false, false, false, false)},
        {"quick action removed", [](AppSettings& s) { s.quickActions.pop_back(); },
         flags(true, false, false, false, false)},
        {"auto hide", [](AppSettings& s) { s.autoHidePanels = false; }, flags(false, true, false, false, false)},
        {"theme", [](AppSettings& s) { s.theme = AppTheme::pixel; }, flags(false, false, true, false, false)},
        {"current theme solidity", [](AppSettings& s) { s.themeSurfaceSolidity[AppTheme::ink] = 0.3; },
         flags(false, false, true, false, false)},
        // Both clamp to 0, so nothing drawn changes.
        {"current theme solidity below zero", [](AppSettings& s) { s.themeSurfaceSolidity[AppTheme::ink] = -2; },
         flags(false, false, false, false, false)},
        {"history panel style", [](AppSettings& s) { s.historyPanelStyle = HistoryPanelStyle::clothesline; },
         flags(false, false, false, true, false)},
        {"history placement", [](AppSettings& s) { s.historyPanelPlacement = HistoryPanelPlacement::top; },
         flags(false, false, false, false, true)},
        {"todo placement", [](AppSettings& s) { s.todoPanelPlacement = TodoPanelPlacement::left; },
         flags(false, false, false, false, true)},
        {"budget, pause, capture and collage settings",
         [](AppSettings& s) {
             s.historyLimits = customLimits();
             s.isMonitoringPaused = true;
             s.rememberScreenshotScreen = true;
             s.pickedColorFormat = PickedColorFormat::rgb;
             s.screenshotStyle.shadowEnabled = true;
             s.screenRecordSettings.recordMicrophone = true;
             s.collageExportScale = CollageExportScale::x3;
             s.favoriteCollageTemplateIDs = {"1x1-4"};
         },
         flags(false, false, false, false, false)},
    };
    const AppSettings previous = AppSettings::defaults();
    for (const ChangeCase& c : cases) {
        AppSettings next = previous;
        c.edit(next);
        EXPECT_EQ(AppSettingsChange(previous, next), c.expected) << c.name;
    }
}

TEST(AppSettingsTests, AnotherThemesSolidityChangesTheValueButRaisesNoFlag) {
    const AppSettings previous = AppSettings::defaults();
    AppSettings next = previous;
    next.themeSurfaceSolidity[AppTheme::glass] = 0.8;
    EXPECT_NE(previous, next);
    EXPECT_EQ(AppSettingsChange(previous, next), flags(false, false, false, false, false));
}

TEST(AppSettingsTests, AppearanceChangedIsTheThemeFlag) {
    AppSettingsChange change(false, false, true, false);
    EXPECT_TRUE(change.appearanceChanged());
    EXPECT_FALSE(change.panelPlacementChanged);
    change.setAppearanceChanged(false);
    EXPECT_FALSE(change.themeChanged);
}

} // namespace
} // namespace tavrilune

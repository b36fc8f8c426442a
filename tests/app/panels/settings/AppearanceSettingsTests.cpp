#include <gtest/gtest.h>

#include "tests/app/panels/settings/SettingsTestSupport.h"

namespace tavrilune::testing {
namespace {

class AppearanceSettingsTest : public SettingsPanelFixture {
protected:
    AppearanceSettingsTest() {
        state->updateSettings([](AppSettings& settings) { settings.theme = AppTheme::glass; });
    }
};

TEST_F(AppearanceSettingsTest, TheSliderStoresStepsOfFivePercentAndOnlyNewSteps) {
    SettingsPanelModel& panel = makeModel();
    EXPECT_EQ(panel.surfaceSolidityDetail(), "主题原样");

    int published = 0;
    QObject::connect(state.get(), &AppState::settingsChanged, [&published] { ++published; });
    panel.setSurfaceSolidity(0.024);
    EXPECT_EQ(published, 0);

    struct Case {
        double dragged;
        double stored;
        const char* detail;
    };
    for (const Case& row : {Case{0.53, 0.55, "调实 55%"}, Case{0.52, 0.5, "调实 50%"}, Case{1.0, 1.0, "调实 100%"}}) {
        SCOPED_TRACE(row.dragged);
        panel.setSurfaceSolidity(row.dragged);
        EXPECT_DOUBLE_EQ(state->settings().themeSurfaceSolidity.at(AppTheme::glass), row.stored);
        EXPECT_EQ(panel.surfaceSolidityDetail(), row.detail);
    }

    // A drag within the step in force writes nothing.
    published = 0;
    panel.setSurfaceSolidity(0.99);
    EXPECT_EQ(published, 0);

    panel.resetSurfaceSolidity();
    EXPECT_EQ(panel.surfaceSolidity(), 0);
    EXPECT_EQ(state->settings().themeSurfaceSolidity.count(AppTheme::glass), 1u);
}

TEST_F(AppearanceSettingsTest, EachThemeKeepsItsOwnSolidity) {
    SettingsPanelModel& panel = makeModel();
    panel.setSurfaceSolidity(0.4);
    panel.setTheme("ink");
    EXPECT_EQ(state->settings().theme, AppTheme::ink);
    EXPECT_EQ(panel.surfaceSolidity(), 0);
    panel.setTheme("glass");
    EXPECT_DOUBLE_EQ(panel.surfaceSolidity(), 0.4);
}

} // namespace
} // namespace tavrilune::testing

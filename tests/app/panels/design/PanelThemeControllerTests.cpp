#include "app/panels/design/PanelThemeController.h"

#include <limits>

#include <gtest/gtest.h>

#include "app/panels/design/PanelTheme.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "core/theme/ThemeCatalog.h"

namespace tavrilune {
namespace {

class PanelThemeControllerTests : public ::testing::Test {
protected:
    void SetUp() override { PanelTheme::apply(AppTheme::ink, ThemeSurfaceSolidityMap{}); }
    void TearDown() override { PanelTheme::apply(AppTheme::ink, ThemeSurfaceSolidityMap{}); }
};

TEST_F(PanelThemeControllerTests, AppliesTheThemeBeforePublishingItAndThenRaisesTheRevision) {
    PanelThemeController controller;
    std::vector<std::string> events;
    QObject::connect(&controller, &PanelThemeController::themeChanged, [&] {
        EXPECT_EQ(PanelTheme::theme(), AppTheme::pixel);
        EXPECT_EQ(controller.revision(), 0u);
        events.push_back("theme");
    });
    QObject::connect(&controller, &PanelThemeController::revisionChanged, [&] {
        EXPECT_EQ(PanelTheme::current(), ThemeCatalog::pixel());
        EXPECT_EQ(controller.theme(), AppTheme::pixel);
        events.push_back("revision " + std::to_string(controller.revision()));
    });

    controller.applyTheme(AppTheme::pixel, std::nullopt);
    // The theme already in force still raises the revision, so views redraw after a
    // change of solidity or appearance.
    controller.applyTheme(AppTheme::pixel, std::nullopt);
    EXPECT_EQ(events, (std::vector<std::string>{"theme", "revision 1", "revision 2"}));
    EXPECT_EQ(controller.themeName(), "pixel");
}

TEST_F(PanelThemeControllerTests, TheRevisionWrapsAfterTheLargestValue) {
    PanelThemeController controller(std::numeric_limits<std::uint64_t>::max());
    controller.applyTheme(AppTheme::paper, std::nullopt);
    EXPECT_EQ(controller.revision(), 0u);
}

TEST_F(PanelThemeControllerTests, CallersWithoutAMapKeepTheStoredSolidity) {
    PanelThemeController controller;
    controller.applyTheme(AppTheme::glass, ThemeSurfaceSolidityMap{{AppTheme::glass, 0.5}});
    controller.applyTheme(AppTheme::ink, std::nullopt);
    EXPECT_EQ(PanelTheme::surfaceSolidity(), 0);
    controller.applyTheme(AppTheme::glass, std::nullopt);
    EXPECT_NEAR(PanelTheme::current().palette.bgSidebar.alpha, 0.81, 1e-12);
    EXPECT_EQ(PanelTheme::surfaceSolidity(), 0.5);
}

TEST_F(PanelThemeControllerTests, TheSharedControllerStartsFromTheThemeInForce) {
    PanelTheme::apply(AppTheme::blueprint, std::nullopt);
    // The shared instance may already exist from an earlier test; a fresh one shows the
    // rule that a controller starts from what PanelTheme holds.
    PanelThemeController fresh;
    EXPECT_EQ(fresh.theme(), AppTheme::blueprint);
    EXPECT_EQ(fresh.revision(), 0u);
    EXPECT_EQ(&PanelThemeController::shared(), &PanelThemeController::shared());
}

TEST_F(PanelThemeControllerTests, AnnouncesAccessibilityWishesOnlyWhenTheyChange) {
    PanelThemeController controller;
    FakeSystemAccessibility desktop;
    int announcements = 0;
    QObject::connect(&controller, &PanelThemeController::accessibilityChanged, [&] { ++announcements; });

    controller.readAccessibility(desktop);
    EXPECT_EQ(announcements, 0);
    desktop.reduceMotionValue = true;
    desktop.reduceTransparencyValue = true;
    controller.readAccessibility(desktop);
    EXPECT_EQ(announcements, 1);
    EXPECT_TRUE(controller.reduceMotion());
    EXPECT_TRUE(controller.reduceTransparency());
}

} // namespace
} // namespace tavrilune

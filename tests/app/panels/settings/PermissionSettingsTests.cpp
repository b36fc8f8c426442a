#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/panels/settings/SettingsTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;

constexpr const char* kAccessibilityPurpose = "用于自动粘贴和录屏按键显示；未授权时仍会复制到剪贴板。";

class PermissionSettingsTest : public SettingsPanelFixture {};

TEST_F(PermissionSettingsTest, TheNoticeStandsUntilARefreshFindsTrust) {
    platform->accessibilityTrusted = false;
    SettingsPanelModel& panel = makeModel();
    state->setPermissionMessage("需要辅助功能权限才能自动粘贴，已复制到剪贴板。");
    EXPECT_EQ(panel.accessibilityDescription(), "需要辅助功能权限才能自动粘贴，已复制到剪贴板。");

    panel.refreshAccessibility();
    EXPECT_EQ(panel.accessibilityDescription(), "需要辅助功能权限才能自动粘贴，已复制到剪贴板。");

    platform->accessibilityTrusted = true;
    panel.refreshAccessibility();
    EXPECT_TRUE(panel.accessibilityGranted());
    EXPECT_EQ(state->permissionMessage(), std::nullopt);
    EXPECT_EQ(panel.accessibilityDescription(), kAccessibilityPurpose);
}

TEST_F(PermissionSettingsTest, EachRefreshReadsItsOwnPermissionAndLogsBoth) {
    platform->accessibilityTrusted = false;
    platform->screenCaptureGranted = false;
    SettingsPanelModel& panel = makeModel();
    platform->accessibilityTrusted = true;
    platform->screenCaptureGranted = true;

    panel.refreshScreenCapture();
    EXPECT_FALSE(panel.accessibilityGranted());
    EXPECT_TRUE(panel.screenCaptureGranted());
    platform->screenCaptureGranted = false;
    panel.refreshAccessibility();
    EXPECT_TRUE(panel.accessibilityGranted());
    EXPECT_TRUE(panel.screenCaptureGranted());

    EXPECT_THAT(logLines, ElementsAre(LogLine{DiagnosticLogLevel::info, DiagnosticLogCategory::permission,
                                              "refresh ax=false screen=true"},
                                      LogLine{DiagnosticLogLevel::info, DiagnosticLogCategory::permission,
                                              "refresh ax=true screen=true"}));
}

} // namespace
} // namespace tavrilune::testing

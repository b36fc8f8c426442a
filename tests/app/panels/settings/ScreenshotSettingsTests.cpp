#include <gtest/gtest.h>

#include "tests/app/panels/settings/SettingsTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

using ScreenshotSettingsTest = SettingsPanelFixture;

TEST_F(ScreenshotSettingsTest, NumbersShowRoundedAndAreStoredWholeWithinTheirRanges) {
    SettingsPanelModel& panel = makeModel();
    for (const auto& [stored, shown] : {std::pair{12.5, 13}, std::pair{12.4, 12}}) {
        state->updateSettings([stored = stored](AppSettings& settings) {
            settings.screenshotStyle.cornerRadius = stored;
            settings.screenshotStyle.contentPadding = stored;
        });
        EXPECT_EQ(panel.screenshotCornerRadius(), shown);
        EXPECT_EQ(panel.screenshotContentPadding(), shown);
    }
    panel.setScreenshotCornerRadius(250);
    panel.setScreenshotContentPadding(130);
    EXPECT_EQ(state->settings().screenshotStyle.cornerRadius, 200);
    EXPECT_EQ(state->settings().screenshotStyle.contentPadding, 120);
}

TEST_F(ScreenshotSettingsTest, TheDefaultToolMenuListsEveryToolAndStoresTheChoice) {
    SettingsPanelModel& panel = makeModel();
    EXPECT_EQ(panel.defaultAnnotationToolTitle(), "矩形");
    QStringList titles;
    for (const QVariant& option : panel.annotationToolOptions()) {
        titles.append(option.toMap().value("title").toString());
    }
    EXPECT_EQ(titles, (QStringList{"直线", "画笔", "矩形", "箭头", "马赛克", "文字"}));

    panel.setDefaultAnnotationTool("mosaic");
    EXPECT_EQ(state->settings().screenshotStyle.defaultAnnotationTool, ScreenshotAnnotationKind::mosaic);
    EXPECT_EQ(panel.defaultAnnotationToolTitle(), "马赛克");
}

// Two remembered regions, one with a snapshot of its screen on disk.
class RememberedScreensTest : public ScreenshotSettingsTest {
protected:
    RememberedScreensTest() {
        SettingsPanelModel& panel = makeModel();
        panel.setRememberScreenshotScreen(true);
        const std::string png = onePixelPNG();
        state->screenshotSnapshotStore().write(std::vector<std::uint8_t>(png.begin(), png.end()), "screen.png");
        ScreenshotScreenSnapshot snapshot{"screen.png", ScreenshotRect{0, 0, 100, 100}, std::nullopt, {}};
        std::vector<ScreenshotRegionMemoryEntry> entries = {
            ScreenshotRegionMemoryEntry::make(
                {"a", ScreenshotRect{10, 10, 20, 20}, ScreenshotScreenSnapshot::make(snapshot)}),
            ScreenshotRegionMemoryEntry::make({"b", ScreenshotRect{30, 30, 20, 20}, std::nullopt})};
        state->updateSettings([&entries](AppSettings& settings) {
            settings.recentScreenshotRegions = ScreenshotRegionMemory::fromEntries(entries);
        });
    }

    fs::path snapshotFile() const { return support / "ScreenshotSnapshots" / "screen.png"; }
};

TEST_F(RememberedScreensTest, ForgettingScreensDropsTheSnapshotsAndKeepsTheRegions) {
    model->setRememberScreenshotScreen(false);
    EXPECT_FALSE(model->rememberScreenshotScreen());
    EXPECT_FALSE(fs::exists(snapshotFile()));
    EXPECT_EQ(state->settings().recentScreenshotRegions.regions().size(), 2u);
    EXPECT_TRUE(state->settings().recentScreenshotRegions.snapshotFileNames().empty());
    EXPECT_FALSE(settingsOnDisk().rememberScreenshotScreen);
}

TEST_F(RememberedScreensTest, AFailedSaveTurnsTheSwitchBackOnAndKeepsTheFiles) {
    faults->failCall("writeAtomically", 1, EIO);
    model->setRememberScreenshotScreen(false);
    EXPECT_TRUE(model->rememberScreenshotScreen());
    EXPECT_TRUE(fs::exists(snapshotFile()));
    EXPECT_EQ(state->settings().recentScreenshotRegions.snapshotFileNames(), std::vector<std::string>{"screen.png"});
    EXPECT_TRUE(state->persistenceMessage().has_value());
}

} // namespace
} // namespace tavrilune::testing

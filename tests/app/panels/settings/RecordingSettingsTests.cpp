#include <gtest/gtest.h>

#include "tests/app/panels/settings/SettingsTestSupport.h"

namespace tavrilune::testing {
namespace {

using RecordingSettingsTest = SettingsPanelFixture;

const ScreenRecordSettings& recording(AppState& state) { return state.settings().screenRecordSettings; }

TEST_F(RecordingSettingsTest, DurationShowsWholeSecondsAndIsStoredWithinItsRange) {
    SettingsPanelModel& panel = makeModel();
    state->updateSettings([](AppSettings& settings) { settings.screenRecordSettings.durationSeconds = 2.5; });
    EXPECT_EQ(panel.recordDuration(), 3);
    panel.setRecordDuration(0);
    EXPECT_EQ(recording(*state).durationSeconds, 1);
    panel.setRecordDuration(5000);
    EXPECT_EQ(recording(*state).durationSeconds, 1800);
}

TEST_F(RecordingSettingsTest, TheRateMenuOffersExactlyTheAllowedRates) {
    SettingsPanelModel& panel = makeModel();
    QStringList titles;
    for (const QVariant& option : panel.recordFPSOptions()) {
        titles.append(option.toMap().value("title").toString());
    }
    EXPECT_EQ(titles, (QStringList{"10 fps", "15 fps", "24 fps", "30 fps", "60 fps"}));
    panel.setRecordFPS(30);
    EXPECT_EQ(panel.recordFPSTitle(), "30 fps");
    panel.setRecordFPS(12);
    EXPECT_EQ(recording(*state).framesPerSecond, 10);
}

TEST_F(RecordingSettingsTest, AutomaticZoomOnDismissesItsTipAndOffKeepsItsChoices) {
    SettingsPanelModel& panel = makeModel();
    panel.setRecordAutoZoom(true);
    EXPECT_TRUE(recording(*state).autoZoomTipDismissed);
    panel.setRecordAutoZoomIntensity("strong");
    panel.setRecordAutoZoomSensitivity("low");

    state->updateSettings([](AppSettings& settings) { settings.screenRecordSettings.autoZoomTipDismissed = false; });
    panel.setRecordAutoZoom(false);
    EXPECT_FALSE(recording(*state).autoZoomEnabled);
    EXPECT_FALSE(recording(*state).autoZoomTipDismissed);
    EXPECT_EQ(panel.recordAutoZoomIntensity(), "strong");
    EXPECT_EQ(panel.recordAutoZoomSensitivity(), "low");
}

TEST_F(RecordingSettingsTest, TheMicrophoneIsStoredOnlyAsTheAnswerSays) {
    SettingsPanelModel& panel = makeModel();
    EXPECT_EQ(panel.microphoneDetail(), "把你的讲解录进视频，使用系统默认的输入设备。");

    panel.setRecordMicrophone(true);
    EXPECT_FALSE(panel.recordMicrophone());
    ASSERT_EQ(microphone->pending(), 1u);
    microphone->answer(false);
    EXPECT_FALSE(panel.recordMicrophone());
    EXPECT_TRUE(panel.microphoneDenied());
    EXPECT_EQ(panel.microphoneDetail(), "没有可用的麦克风，请在系统的声音设置中检查输入设备。");

    // Two quick requests: each answer lands as it comes.
    panel.setRecordMicrophone(true);
    panel.setRecordMicrophone(true);
    microphone->answer(true);
    EXPECT_TRUE(panel.recordMicrophone());
    EXPECT_FALSE(panel.microphoneDenied());
    microphone->answer(false);
    EXPECT_FALSE(panel.recordMicrophone());

    panel.setRecordMicrophone(true);
    microphone->answer(true);
    panel.setRecordMicrophone(false);
    EXPECT_FALSE(panel.recordMicrophone());
    EXPECT_EQ(microphone->pending(), 0u);
}

TEST_F(RecordingSettingsTest, AnAnswerAfterTheWindowWentIsDropped) {
    makeModel().setRecordMicrophone(true);
    model.reset();
    microphone->answer(true);
    EXPECT_FALSE(recording(*state).recordMicrophone);
}

TEST_F(RecordingSettingsTest, ABuildWithoutMicrophoneSupportSaysSo) {
    microphoneSupported = false;
    SettingsPanelModel& panel = makeModel();
    EXPECT_FALSE(panel.microphoneSupported());
    EXPECT_EQ(panel.microphoneDetail(), "当前构建不支持录制麦克风。");
}

TEST_F(RecordingSettingsTest, TheFolderLineShowsTheTrimmedPathOrTheDefault) {
    SettingsPanelModel& panel = makeModel();
    EXPECT_EQ(panel.recordPathDetail(), "默认使用「视频/Tavrilune」。");
    EXPECT_FALSE(panel.hasCustomRecordOutputDirectory());

    state->updateSettings([](AppSettings& settings) { settings.screenRecordSettings.outputDirectoryPath = "   "; });
    EXPECT_EQ(panel.recordPathDetail(), "默认使用「视频/Tavrilune」。");
    EXPECT_TRUE(panel.hasCustomRecordOutputDirectory());

    state->updateSettings(
        [](AppSettings& settings) { settings.screenRecordSettings.outputDirectoryPath = " /data/录屏 "; });
    EXPECT_EQ(panel.recordPathDetail(), "/data/录屏");
    panel.resetRecordOutputDirectory();
    EXPECT_EQ(recording(*state).outputDirectoryPath, "");
    EXPECT_FALSE(panel.hasCustomRecordOutputDirectory());
}

TEST_F(RecordingSettingsTest, AChosenFolderBecomesTheDetailAndTheNextDialogStartsThere) {
    const std::filesystem::path chosen = support / "录屏";
    std::filesystem::create_directories(chosen);
    SettingsPanelModel& panel = makeModel();
    panel.chooseRecordOutputDirectory();
    ASSERT_EQ(fileDialogs->folders.size(), 1u);
    const ChooseFolderRequest& first = fileDialogs->folders[0].request;
    EXPECT_EQ(first.prompt, "选择");
    EXPECT_EQ(first.message, "选择录屏文件默认保存目录");
    EXPECT_EQ(first.startFolder, std::nullopt);
    fileDialogs->folders[0].answer(std::optional(chosen));
    settle();
    EXPECT_EQ(recording(*state).outputDirectoryPath, chosen.string());
    EXPECT_EQ(panel.recordPathDetail(), QString::fromStdString(chosen.string()));
    EXPECT_TRUE(panel.hasCustomRecordOutputDirectory());

    panel.chooseRecordOutputDirectory();
    ASSERT_EQ(fileDialogs->folders.size(), 2u);
    EXPECT_EQ(fileDialogs->folders[1].request.startFolder, chosen);
    fileDialogs->folders[1].answer(std::optional<std::filesystem::path>());
    settle();
    EXPECT_EQ(recording(*state).outputDirectoryPath, chosen.string());
}

TEST_F(RecordingSettingsTest, AFolderThatCannotTakeRecordingsIsRefusedAndTheRowSaysWhy) {
    SettingsPanelModel& panel = makeModel();
    panel.chooseRecordOutputDirectory();
    fileDialogs->folders[0].answer(std::optional<std::filesystem::path>("/proc/self"));
    settle();
    EXPECT_EQ(recording(*state).outputDirectoryPath, "");
    EXPECT_EQ(panel.recordPathDetail(), "「/proc/self」是系统的虚拟文件夹，不能存放录屏。保存位置未更改。");

    panel.resetRecordOutputDirectory();
    EXPECT_EQ(panel.recordPathDetail(), "默认使用「视频/Tavrilune」。");
}

TEST_F(RecordingSettingsTest, AFolderDialogStillOpenWhenTheWindowGoesAnswersNobody) {
    makeModel().chooseRecordOutputDirectory();
    model.reset();
    EXPECT_TRUE(fileDialogs->folders[0].wasRejected);
}

} // namespace
} // namespace tavrilune::testing

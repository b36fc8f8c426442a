// The record settings popover over a controller of doubles: its rules, and renders in a
// light and the brutal theme kept in build/test-renders/.

#include <functional>

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>

#include "app/capture/overlay/QtRecordingChrome.h"
#include "app/capture/overlay/RecordSettingsPanelViewModel.h"
#include "app/platform/fake/FakePanelWindowSystem.h"
#include "tests/app/capture/session/RecordingFixture.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

using PanelModel = RecordSettingsPanelViewModel;
using test::at;
using test::near;
using testing::Recorder;

TEST(RecordSettingsModel, GIFDimsTheSoundAndZoomRowsAndMP4BringsThemBack) {
    Recorder s;
    s.annotate({100, 100, 400, 300});
    s.controller->openRecordPopover();
    PanelModel model(*s.controller->recording());
    model.setRecordSystemAudio(true);
    model.setAutoZoomEnabled(true);

    model.setMP4(false);
    EXPECT_FALSE(model.isMP4());
    EXPECT_EQ(model.audioRowOpacity(), 0.45);
    EXPECT_EQ(model.zoomChoicesOpacity(), 0.45);
    EXPECT_FALSE(model.zoomChoicesEnabled());
    EXPECT_EQ(model.microphoneTitle(), QStringLiteral("麦克风（仅 MP4）"));
    EXPECT_EQ(model.autoZoomTitle(), QStringLiteral("自动运镜（仅 MP4）"));
    EXPECT_EQ(model.audioTooltip(), QStringLiteral("GIF 没有声音，选择 MP4 才能录制"));
    // The choices are only shown as unavailable, never cleared.
    EXPECT_TRUE(model.recordSystemAudio());
    EXPECT_TRUE(model.autoZoomEnabled());

    model.setMP4(true);
    EXPECT_EQ(model.audioRowOpacity(), 1);
    EXPECT_TRUE(model.zoomChoicesEnabled());
    EXPECT_EQ(model.microphoneTitle(), QStringLiteral("麦克风"));
    EXPECT_EQ(model.audioTooltip(), QStringLiteral("把电脑播放的声音和麦克风录进视频"));
    model.setAutoZoomEnabled(false);
    EXPECT_FALSE(model.zoomChoicesEnabled());
    EXPECT_EQ(model.zoomChoicesOpacity(), 0.45);
}

// Every control edits the draft; only the sound and zoom choices reach the stored settings
// before the recording starts, and a raw value that names no choice changes nothing.
TEST(RecordSettingsModel, EachControlEditsTheDraftAndOnlySoundAndZoomAreStoredAtOnce) {
    const struct {
        const char* control;
        std::function<void(PanelModel&)> edit;
        bool storedAtOnce;
    } cases[] = {
        {"帧率", [](PanelModel& m) { m.setFramesPerSecond(60); }, false},
        {"GIF", [](PanelModel& m) { m.setMP4(false); }, false},
        {"低", [](PanelModel& m) { m.setHighQuality(false); }, false},
        {"显示光标", [](PanelModel& m) { m.setShowsCursor(false); }, false},
        {"点击效果", [](PanelModel& m) { m.setShowClickEffects(false); }, false},
        {"按键显示", [](PanelModel& m) { m.setShowKeyHUD(false); }, false},
        {"倒计时", [](PanelModel& m) { m.setCountdownEnabled(false); }, false},
        {"系统声音", [](PanelModel& m) { m.setRecordSystemAudio(true); }, true},
        {"自动运镜", [](PanelModel& m) { m.setAutoZoomEnabled(true); }, true},
        {"镜头", [](PanelModel& m) { m.setIntensity(QStringLiteral("strong")); }, true},
        {"灵敏度", [](PanelModel& m) { m.setSensitivity(QStringLiteral("high")); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        Recorder s;
        AppState& store = s.withStore();
        s.annotate({100, 100, 400, 300});
        s.controller->openRecordPopover();
        PanelModel model(*s.controller->recording());
        c.edit(model);
        EXPECT_NE(s.controller->recordDraft(), ScreenRecordSettings::defaults());
        EXPECT_EQ(store.settings().screenRecordSettings != ScreenRecordSettings::defaults(), c.storedAtOnce);
    }

    Recorder s;
    s.annotate({100, 100, 400, 300});
    s.controller->openRecordPopover();
    PanelModel model(*s.controller->recording());
    model.setIntensity(QStringLiteral("Strong"));
    model.setSensitivity(QString());
    EXPECT_EQ(s.controller->recordDraft(), ScreenRecordSettings::defaults());
    EXPECT_EQ(model.intensity(), QStringLiteral("standard"));
}

TEST(RecordSettingsModel, PresetsHeaderAndDurationBox) {
    EXPECT_TRUE(PanelModel::presetSelected(30, 29.6));
    EXPECT_FALSE(PanelModel::presetSelected(30, 29.4));
    EXPECT_TRUE(PanelModel::presetSelected(15, 14.5));
    EXPECT_EQ(PanelModel::sizeTextFor(100.5, 50.4), QStringLiteral("101 × 50"));

    Recorder s;
    s.annotate({100, 100, 400, 300});
    PanelModel model(*s.controller->recording());
    model.applyDurationText(QStringLiteral("1"));
    model.applyDurationText(QStringLiteral("12"));
    model.applyDurationText(QStringLiteral("12.6"));
    EXPECT_EQ(model.durationSeconds(), 12);
    EXPECT_EQ(model.commitDurationText(QStringLiteral("12.6")), QStringLiteral("13"));
    EXPECT_EQ(model.durationSeconds(), 13);
    EXPECT_EQ(model.commitDurationText(QStringLiteral("abc")), QStringLiteral("13"));
    model.setDuration(60);
    EXPECT_EQ(model.durationTextAfterChange(QStringLiteral("13"), true), QStringLiteral("60"));
}

class RecordSettingsRenders : public test::ThemedControlTest {};

TEST_P(RecordSettingsRenders, ShowsEveryOptionAndDimsWhatTheFormatLeavesOut) {
    for (const bool gif : {false, true}) {
        Recorder s;
        s.annotate({100, 100, 1200, 800});
        s.controller->openRecordPopover();
        PanelModel(*s.controller->recording()).setMP4(!gif);
        if (gif) {
            // A long recording of a large region: the estimate warns.
            s.controller->recording()->setDuration(1800);
        }
        QtRecordingChrome chrome(std::make_shared<FakePanelWindowSystem>(), {}, nullptr);
        chrome.setController(s.controller.get());
        const double height = std::ceil(chrome.recordSettingsContentHeight(300));
        ASSERT_GT(height, 100);
        std::unique_ptr<QWindow> panel = chrome.showRecordSettings({100, 100, 300, height}, nullptr);
        auto* window = dynamic_cast<QQuickWindow*>(panel.get());
        ASSERT_NE(window, nullptr);
        window->setColor(QColor(128, 128, 128));
        QQuickItem& root = *window->contentItem()->childItems().front();
        const QImage image = window->grabWindow().convertToFormat(QImage::Format_ARGB32);
        keep(image, gif ? QStringLiteral("record-settings-gif") : QStringLiteral("record-settings-mp4"));
        EXPECT_EQ(test::item(root, "audioRow")->opacity(), gif ? 0.45 : 1.0);
        EXPECT_EQ(test::item(root, "intensityRow")->opacity(), 0.45);
        EXPECT_EQ(test::item(root, "autoZoomTip")->isVisible(), true);
        const QColor estimate = test::child(root, "estimate")->property("color").value<QColor>();
        EXPECT_EQ(estimate, gif ? palette(&ThemePalette::warning)
                                : test::child(root, "sizeText")->property("color").value<QColor>());
        EXPECT_EQ(test::child(root, "sizeText")->property("text").toString(), QStringLiteral("1200 × 800"));
        const QString preset = gif ? "record-duration-5-false" : "record-duration-5-true";
        EXPECT_NE(test::child(root, preset.toLatin1().constData()), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(LightAndBrutal, RecordSettingsRenders, ::testing::Values(AppTheme::paper, AppTheme::brutalism),
                         test::themeTestName);

} // namespace
} // namespace tavrilune

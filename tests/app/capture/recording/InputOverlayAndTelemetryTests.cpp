#include <gtest/gtest.h>

#include "app/capture/recording/ScreenRecordInputOverlay.h"
#include "app/capture/recording/ScreenRecordTelemetryRecorder.h"
#include "app/platform/fake/FakeInputEventMonitor.h"
#include "app/platform/fake/ManualScheduler.h"
#include "core/model/HotKey.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/SequentialUuidSource.h"

namespace tavrilune {
namespace {

using Type = InputEvent::Type;
// 400 × 300 points, its bottom-left corner at (100, 200) in desktop points.
const ScreenshotRect kWatchedSelection{100, 200, 400, 300};
constexpr std::uint32_t kC = 8;
constexpr std::uint32_t kA = 0;
constexpr std::uint32_t kShift = 56;

InputEvent mouse(Type type, double x, double y, double time = 0) {
    InputEvent event;
    event.type = type;
    event.location = {x, y};
    event.time = time;
    return event;
}

InputEvent key(std::uint32_t keyCode, std::uint32_t flags, std::string characters, bool modifierOnly = false) {
    InputEvent event;
    event.type = Type::keyDown;
    event.keyCode = keyCode;
    event.modifierFlags = flags;
    event.characters = std::move(characters);
    event.isModifierOnly = modifierOnly;
    return event;
}

struct Rig {
    std::shared_ptr<FakeInputEventMonitor> monitor = std::make_shared<FakeInputEventMonitor>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    ScreenRecordInputOverlay overlay{monitor, clock, std::make_shared<SequentialUuidSource>()};
    ScreenRecordTelemetryRecorder recorder{monitor, scheduler, clock};
};

TEST(ScreenRecordInputOverlay, PulsesOnlyForClicksInsideWithTheLeftAndBottomEdgesIn) {
    Rig rig;
    rig.overlay.start(kWatchedSelection, true, true, true);
    struct Case {
        const char* what;
        InputEvent event;
        std::optional<ScreenRecordClickPulse> pulse;
    };
    for (const Case& test : {
             Case{"left edge", mouse(Type::leftMouseDown, 100, 350), ScreenRecordClickPulse{{}, 0, 150}},
             Case{"bottom edge", mouse(Type::leftMouseDown, 300, 200), ScreenRecordClickPulse{{}, 200, 300}},
             Case{"right edge", mouse(Type::leftMouseDown, 500, 350), std::nullopt},
             Case{"top edge", mouse(Type::leftMouseDown, 300, 500), std::nullopt},
             Case{"right click", mouse(Type::rightMouseDown, 150, 450),
                  ScreenRecordClickPulse{{}, 50, 50, ScreenRecordClickButton::right}},
             Case{"a release", mouse(Type::leftMouseUp, 300, 300), std::nullopt},
         }) {
        SCOPED_TRACE(test.what);
        rig.clock->advance(1);
        rig.monitor->inject(test.event);
        const auto snapshot = rig.overlay.threadSafeSnapshot(rig.clock->monotonicSeconds());
        ASSERT_EQ(snapshot.pulses.size(), test.pulse ? 1u : 0u);
        if (test.pulse) {
            const auto& pulse = snapshot.pulses.front().pulse;
            EXPECT_EQ((Point{pulse.x, pulse.y}), (Point{test.pulse->x, test.pulse->y}));
            EXPECT_EQ(pulse.button, test.pulse->button);
            EXPECT_EQ(pulse.startedAt, rig.clock->monotonicSeconds());
        }
    }
    EXPECT_EQ(rig.overlay.pulseHistory().size(), 3u);
}

TEST(ScreenRecordInputOverlay, ChipsForShortcutsButNotTypingOrModifiersAlone) {
    Rig rig;
    rig.overlay.start(kWatchedSelection, true, true, true);
    rig.monitor->inject(key(kA, 0, "a"));
    rig.monitor->inject(key(kShift, HotKey::shiftFlag, "", true));
    // A Ctrl key alone carries its own flag; the monitor's modifier-only mark refuses it.
    rig.monitor->inject(key(59, HotKey::commandFlag, "", true));
    rig.monitor->inject(key(kC, HotKey::commandFlag, "c"));
    rig.monitor->inject(key(36, 0, "\r"));
    const auto snapshot = rig.overlay.threadSafeSnapshot(rig.clock->monotonicSeconds());
    ASSERT_EQ(snapshot.keys.size(), 2u);
    EXPECT_EQ(snapshot.keys[0].chip.label, "Ctrl+C");
    EXPECT_EQ(snapshot.keys[1].chip.label, "⏎");
    EXPECT_EQ(rig.overlay.keyHistory().size(), 2u);
}

TEST(ScreenRecordInputOverlay, KeepsTheNewest32PulsesAndPrunesExpiredOnes) {
    Rig rig;
    rig.overlay.start(kWatchedSelection, true, false, false);
    for (int i = 0; i < 40; ++i) {
        rig.monitor->inject(mouse(Type::leftMouseDown, 101 + i, 300));
    }
    const double now = rig.clock->monotonicSeconds();
    const auto snapshot = rig.overlay.threadSafeSnapshot(now);
    ASSERT_EQ(snapshot.pulses.size(), 32u);
    EXPECT_EQ(snapshot.pulses.front().pulse.x, 9);
    EXPECT_TRUE(rig.overlay.pulseHistory().empty()) << "history only when asked";
    EXPECT_EQ(rig.overlay.threadSafeSnapshot(now + 0.21).pulses.size(), 32u);
    EXPECT_TRUE(rig.overlay.threadSafeSnapshot(now + 0.23).pulses.empty());
    EXPECT_TRUE(rig.overlay.threadSafeSnapshot(now).pulses.empty()) << "pruned from the store";
}

TEST(ScreenRecordInputOverlay, AnEntryStampedAfterTheSnapshotTimeIsShownLater) {
    Rig rig;
    rig.overlay.start(kWatchedSelection, true, true, false);
    const double frameTime = rig.clock->monotonicSeconds();
    rig.clock->advance(0.01);
    rig.monitor->inject(mouse(Type::leftMouseDown, 200, 300));
    EXPECT_TRUE(rig.overlay.threadSafeSnapshot(frameTime).pulses.empty());
    EXPECT_EQ(rig.overlay.threadSafeSnapshot(frameTime + 0.02).pulses.size(), 1u);
}

TEST(ScreenRecordInputOverlay, StopAndRestartLeaveOneSubscriptionAndEmptyStores) {
    Rig rig;
    rig.overlay.stop();
    rig.overlay.start(kWatchedSelection, true, true, true);
    rig.monitor->inject(mouse(Type::leftMouseDown, 200, 300));
    rig.monitor->inject(key(kC, HotKey::commandFlag, "c"));
    rig.overlay.start(kWatchedSelection, true, true, true);
    EXPECT_EQ(rig.monitor->subscriberCount(), 1u);
    EXPECT_TRUE(rig.overlay.pulseHistory().empty());
    auto snapshot = rig.overlay.threadSafeSnapshot(rig.clock->monotonicSeconds());
    EXPECT_TRUE(snapshot.pulses.empty());
    EXPECT_TRUE(snapshot.keys.empty());

    rig.overlay.stop();
    EXPECT_EQ(rig.monitor->subscriberCount(), 0u);
    rig.monitor->inject(mouse(Type::leftMouseDown, 200, 300));
    EXPECT_TRUE(rig.overlay.threadSafeSnapshot(rig.clock->monotonicSeconds()).pulses.empty());
}

TEST(ScreenRecordInputOverlay, ReportsKeyCaptureUnavailableOnlyWhenKeysAreShown) {
    Rig rig;
    rig.monitor->setKeyCaptureAvailable(false);
    rig.overlay.start(kWatchedSelection, true, false, false);
    EXPECT_TRUE(rig.overlay.keyCaptureAvailable());
    rig.overlay.start(kWatchedSelection, true, true, false);
    EXPECT_FALSE(rig.overlay.keyCaptureAvailable());
}

TEST(ScreenRecordTelemetryRecorder, SamplesAtOnceThenEverySixtiethOfASecond) {
    Rig rig;
    rig.monitor->setPointer({300, 350});
    const double startedAt = rig.clock->monotonicSeconds();
    rig.recorder.start(ScreenshotRect{500, 500, -400, -300}, startedAt);
    ASSERT_EQ(rig.scheduler->repeatingTasks().size(), 1u);
    EXPECT_DOUBLE_EQ(rig.scheduler->repeatingTasks().front().intervalSeconds, 1.0 / 60.0);
    rig.monitor->setPointer({100, 500});
    rig.scheduler->advance(1.0 / 60.0);
    const ScreenRecordTelemetry telemetry = rig.recorder.finish(10);
    ASSERT_EQ(telemetry.cursor.size(), 2u);
    EXPECT_EQ(telemetry.cursor[0], (ScreenRecordCursorSample{0, 0.5, 0.5}));
    EXPECT_NEAR(telemetry.cursor[1].time, 1.0 / 60.0, 1e-9);
    EXPECT_EQ((Point{telemetry.cursor[1].x, telemetry.cursor[1].y}), (Point{0, 0}));
    EXPECT_EQ(telemetry.selectionWidth, 400);
    EXPECT_EQ(rig.scheduler->pendingCount(), 0u);
}

TEST(ScreenRecordTelemetryRecorder, RecordsPressesReleasesScrollsAndKeysButNotModifiersAlone) {
    Rig rig;
    const double startedAt = rig.clock->monotonicSeconds();
    rig.recorder.start(kWatchedSelection, startedAt);
    rig.monitor->inject(mouse(Type::leftMouseDown, 100, 500, startedAt + 0.5));
    rig.monitor->inject(mouse(Type::leftMouseUp, 500, 200, startedAt + 0.6));
    rig.monitor->inject(mouse(Type::rightMouseDown, 300, 350, startedAt + 0.7));
    rig.monitor->inject(mouse(Type::scroll, 300, 350, startedAt + 0.8));
    InputEvent pressed = key(kC, HotKey::commandFlag, "c");
    pressed.time = startedAt + 0.9;
    pressed.location = {300, 350};
    rig.monitor->inject(pressed);
    InputEvent shift = key(kShift, HotKey::shiftFlag, "", true);
    shift.time = startedAt + 1;
    rig.monitor->inject(shift);
    rig.monitor->inject(mouse(Type::leftMouseDown, 300, 350, startedAt - 0.1));

    rig.recorder.stop();
    rig.monitor->inject(mouse(Type::leftMouseDown, 300, 350, startedAt + 2));
    rig.scheduler->advance(1);

    const auto telemetry = rig.recorder.finish(5);
    using Kind = ScreenRecordInputEventKind;
    const std::vector<ScreenRecordInputEvent> expected{
        {0.5, Kind::mouseDown, 0, 0, ScreenRecordClickButton::left},
        {0.6, Kind::mouseUp, 1, 1, ScreenRecordClickButton::left},
        {0.7, Kind::mouseDown, 0.5, 0.5, ScreenRecordClickButton::right},
        {0.8, Kind::scroll, 0.5, 0.5, std::nullopt},
        {0.9, Kind::keyDown, 0.5, 0.5, std::nullopt},
    };
    ASSERT_EQ(telemetry.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(telemetry.events[i].time, expected[i].time, 1e-9);
        EXPECT_EQ(telemetry.events[i].kind, expected[i].kind);
        EXPECT_EQ(telemetry.events[i].button, expected[i].button);
        EXPECT_EQ((Point{telemetry.events[i].x, telemetry.events[i].y}), (Point{expected[i].x, expected[i].y}));
    }
    EXPECT_EQ(telemetry.cursor.size(), 1u) << "no samples after stop";
    EXPECT_EQ(rig.monitor->subscriberCount(), 0u);
}

} // namespace
} // namespace tavrilune

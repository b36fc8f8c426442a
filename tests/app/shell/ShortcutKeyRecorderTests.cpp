#include "app/shell/ShortcutKeyRecorder.h"

#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/platform/fake/FakeGlobalHotKeyBackend.h"
#include "app/shell/HotKeyManager.h"
#include "core/model/HotKeyDisplay.h"
#include "core/support/fake/ManualClock.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint32_t capsLock = 0x10000;

KeyEvent key(std::uint32_t keyCode, std::uint32_t flags = 0) { return KeyEvent{keyCode, flags, "", false}; }

class ShortcutRecorderTest : public ::testing::Test {
protected:
    std::unique_ptr<ShortcutRecorder> makeRecorder(HotKey hotKey, bool allowsUnmodified) {
        auto recorder = state.makeRecorder(hotKey, allowsUnmodified);
        recorder->onChange = [this](const HotKey& changed) { changes.push_back(changed); };
        recorder->onBeep = [this] { ++beeps; };
        return recorder;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ShortcutRecordingState state{clock};
    std::vector<HotKey> changes;
    int beeps = 0;
};

TEST_F(ShortcutRecorderTest, RecordsOnlyUsableCombinations) {
    struct Case {
        const char* name;
        bool allowsUnmodified;
        KeyEvent event;
        std::optional<HotKey> recorded; // nothing: refused
        const char* title;
    };
    const Case cases[] = {
        {"command shift K", false, key(40, 0x120000 | capsLock), HotKey{40, 0x120000}, "Ctrl+Shift+K"},
        {"K alone", false, key(40), std::nullopt, ""},
        {"K alone, unmodified allowed", true, key(40), std::nullopt, ""},
        {"comma alone, unmodified allowed", true, key(43), HotKey{43, 0}, ","},
        {"comma alone", false, key(43), std::nullopt, ""},
        {"minus alone, unmodified allowed", true, key(27), HotKey{27, 0}, "键27"},
        {"minus alone", false, key(27), std::nullopt, ""},
        {"F5 alone", false, key(96), HotKey{96, 0}, "F5"},
        {"caps lock counts as no modifier", false, key(40, capsLock), std::nullopt, ""},
        {"a key without a code, even modified", true, key(KeyEvent::unknownKeyCode, HotKey::commandFlag), std::nullopt,
         ""},
    };
    for (const auto& c : cases) {
        changes.clear();
        beeps = 0;
        auto recorder = makeRecorder(HotKey::historyDefault(), c.allowsUnmodified);
        recorder->startRecording();
        const auto result = recorder->keyDown(c.event);
        if (c.recorded) {
            EXPECT_EQ(result, ShortcutRecorder::KeyResult::accepted) << c.name;
            EXPECT_EQ(recorder->hotKey(), *c.recorded) << c.name;
            EXPECT_THAT(changes, ElementsAre(*c.recorded)) << c.name;
            EXPECT_EQ(recorder->title(), c.title) << c.name;
            EXPECT_FALSE(recorder->isRecording()) << c.name;
            EXPECT_EQ(beeps, 0) << c.name;
        } else {
            EXPECT_EQ(result, ShortcutRecorder::KeyResult::refused) << c.name;
            EXPECT_EQ(beeps, 1) << c.name;
            EXPECT_TRUE(recorder->isRecording()) << c.name;
            EXPECT_EQ(recorder->title(), "按下快捷键") << c.name;
            EXPECT_THAT(changes, IsEmpty()) << c.name;
            EXPECT_EQ(recorder->hotKey(), HotKey::historyDefault()) << c.name;
        }
    }
}

TEST_F(ShortcutRecorderTest, EscapeCancelsAndDeleteClears) {
    auto recorder = makeRecorder(HotKey::historyDefault(), false);
    EXPECT_EQ(recorder->title(), "Alt+V");
    EXPECT_EQ(recorder->keyDown(key(53)), ShortcutRecorder::KeyResult::notRecording);

    recorder->startRecording();
    EXPECT_EQ(recorder->keyDown(key(53, HotKey::commandFlag)), ShortcutRecorder::KeyResult::cancelled);
    EXPECT_EQ(recorder->hotKey(), HotKey::historyDefault());
    EXPECT_EQ(recorder->title(), "Alt+V");
    EXPECT_THAT(changes, IsEmpty());
    EXPECT_FALSE(state.isRecording());

    for (const std::uint32_t deleteKey : {51u, 117u}) {
        changes.clear();
        recorder->setHotKey(HotKey::historyDefault());
        recorder->startRecording();
        EXPECT_EQ(recorder->keyDown(key(deleteKey)), ShortcutRecorder::KeyResult::cleared);
        EXPECT_THAT(changes, ElementsAre(HotKey::unset()));
        EXPECT_EQ(recorder->title(), "未设置");
        EXPECT_FALSE(state.isRecording());
    }
}

TEST_F(ShortcutRecorderTest, LosingFocusCancelsAndLeavingTheWindowJustStops) {
    auto recorder = makeRecorder(HotKey::todoDefault(), false);
    recorder->startRecording();
    recorder->setHotKey(HotKey::historyDefault());
    EXPECT_EQ(recorder->title(), "按下快捷键") << "the binding does not overwrite a recording field";
    recorder->focusLost();
    EXPECT_EQ(recorder->title(), "Alt+T");
    EXPECT_FALSE(state.isRecording());

    recorder->startRecording();
    recorder->removedFromWindow();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(state.isRecording());
    EXPECT_EQ(recorder->title(), "按下快捷键");
}

TEST_F(ShortcutRecorderTest, EveryStopRestartsTheSuppressionWindow) {
    EXPECT_FALSE(state.suppressesGlobalActions());
    state.setRecording(false);
    EXPECT_TRUE(state.suppressesGlobalActions()) << "even a stop without a start";
    clock->advance(0.1);
    state.setRecording(false);
    clock->advance(0.1);
    EXPECT_TRUE(state.suppressesGlobalActions());
    clock->advance(0.05);
    EXPECT_FALSE(state.suppressesGlobalActions());
}

// The application delegate ties the recording state to the manager's suspension; the
// hot keys must stay off while focus moves from one recording field to the next.
TEST_F(ShortcutRecorderTest, HotKeysStayOffWhileFocusMovesBetweenRecorders) {
    auto backend = std::make_shared<FakeGlobalHotKeyBackend>();
    HotKeyAssignmentSet set;
    set.history = HotKey::historyDefault();
    HotKeyManager manager(set, {}, backend, state, [](DiagnosticLogLevel, std::string_view) {});
    std::vector<bool> transitions;
    state.onRecordingChange = [&](bool recording) {
        transitions.push_back(recording);
        manager.setSuspended(recording);
    };
    manager.start();
    auto first = makeRecorder(HotKey::historyDefault(), false);
    auto second = makeRecorder(HotKey::todoDefault(), false);

    first->startRecording();
    first->startRecording();
    second->startRecording();
    first->focusLost();
    EXPECT_TRUE(state.isRecording());
    EXPECT_THAT(backend->registeredIDs(), IsEmpty());

    second->keyDown(key(40, 0x120000));
    EXPECT_FALSE(state.isRecording());
    EXPECT_THAT(backend->registeredIDs(), ElementsAre(1u));
    EXPECT_THAT(transitions, ElementsAre(true, false));

    // A field destroyed mid-recording gives its count back.
    first->startRecording();
    first.reset();
    EXPECT_FALSE(state.isRecording());
    EXPECT_THAT(transitions, ElementsAre(true, false, true, false));
}

} // namespace
} // namespace tavrilune

#include "app/shell/HotKeyManager.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/platform/fake/FakeGlobalHotKeyBackend.h"
#include "core/support/fake/ManualClock.h"
#include "tests/app/shell/ShellLogLine.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

Uuid bindingID(int n) { return *Uuid::fromString(fmt::format("00000000-0000-0000-0000-{:012d}", n)); }

QuickActionBinding binding(int n, HotKey hotKey, std::int64_t position = 1) {
    return QuickActionBinding{bindingID(n), QuickAction::paste, QuickActionSource::all, position, hotKey};
}

HotKeyAssignmentSet defaultSet() {
    HotKeyAssignmentSet set;
    set.history = HotKey::historyDefault();
    set.todo = HotKey::todoDefault();
    set.collage = HotKey::collageDefault();
    set.screenshot = HotKey::screenshotDefault();
    set.ocrScreenshot = HotKey::ocrScreenshotDefault();
    set.pin = HotKey::pinDefault();
    set.copy = HotKey::copyDefault();
    set.previousScreenshotRegion = HotKey::previousScreenshotRegionDefault();
    set.nextScreenshotRegion = HotKey::nextScreenshotRegionDefault();
    set.favorite = HotKey::favoriteDefault();
    return set;
}

class HotKeyManagerTest : public ::testing::Test {
protected:
    void makeManager(HotKeyAssignmentSet set) {
        HotKeyManager::Actions actions;
        actions.onHistory = [this] { calls.push_back("history"); };
        actions.onTodo = [this] { calls.push_back("todo"); };
        actions.onCollage = [this] { calls.push_back("collage"); };
        actions.onScreenshot = [this] { calls.push_back("screenshot"); };
        actions.onOCRScreenshot = [this] { calls.push_back("ocrScreenshot"); };
        actions.onQuickAction = [this](const QuickActionBinding& b) { calls.push_back(b.id.uuidString()); };
        manager = std::make_unique<HotKeyManager>(std::move(set), std::move(actions), backend, recording,
                                                  [this](DiagnosticLogLevel level, std::string_view message) {
                                                      log.push_back({level, std::string(message)});
                                                  });
        manager->onRegistrationFailure = [this](const std::string& message) { failures.push_back(message); };
    }

    void press(std::uint32_t id) {
        backend->press(id);
        backend->deliverPresses();
    }

    bool logged(const LogLine& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ShortcutRecordingState recording{clock};
    std::shared_ptr<FakeGlobalHotKeyBackend> backend = std::make_shared<FakeGlobalHotKeyBackend>();
    std::unique_ptr<HotKeyManager> manager;
    std::vector<LogLine> log;
    std::vector<std::string> calls;
    std::vector<std::string> failures;
};

TEST_F(HotKeyManagerTest, StartRegistersAssignedFixedSlotsAndLogsEachRegistration) {
    auto set = defaultSet();
    set.ocrScreenshot = HotKey::unset();
    makeManager(set);

    EXPECT_TRUE(manager->start());

    EXPECT_THAT(backend->registeredIDs(), ElementsAre(1u, 2u, 3u, 4u));
    EXPECT_EQ(backend->registered().front().hotKey, HotKey::historyDefault());
    EXPECT_THAT(
        log, ElementsAre(LogLine{DiagnosticLogLevel::info, "handler install status=0"},
                         LogLine{DiagnosticLogLevel::info, "register id=历史 combo=Alt+V key=9 mods=0x80800 status=0"},
                         LogLine{DiagnosticLogLevel::info, "register id=待办 combo=Alt+T key=17 mods=0x80800 status=0"},
                         LogLine{DiagnosticLogLevel::info, "register id=拼图 combo=Alt+P key=35 mods=0x80800 status=0"},
                         LogLine{DiagnosticLogLevel::info, "register id=截图 combo=Alt+S key=1 mods=0x80800 status=0"},
                         LogLine{DiagnosticLogLevel::info, "start registered=4 failed=false"}));
    EXPECT_THAT(failures, IsEmpty());

    // The handler is installed once for the life of the manager.
    manager->start();
    EXPECT_EQ(backend->installCalls(), 1);
}

TEST_F(HotKeyManagerTest, StartWithoutHandlerRegistersNothing) {
    backend->installStatus = GlobalHotKeyBackend::unavailableStatus;
    makeManager(defaultSet());

    EXPECT_FALSE(manager->start());

    EXPECT_EQ(backend->registerCalls(), 0);
    EXPECT_THAT(log, ElementsAre(LogLine{DiagnosticLogLevel::error, "handler install status=-1"}));
}

TEST_F(HotKeyManagerTest, QuickActionsTakeFreshIdsEvenWhenUnset) {
    auto set = defaultSet();
    set.quickActions = {binding(1, HotKey{18, HotKey::commandFlag}), binding(2, HotKey::unset(), 2),
                        binding(3, HotKey{20, HotKey::commandFlag}, 3)};
    makeManager(set);
    manager->start();

    EXPECT_THAT(backend->registeredIDs(), ElementsAre(1u, 2u, 3u, 4u, 5u, 100u, 102u));
    EXPECT_EQ(manager->quickActionIDs(),
              (std::map<std::uint32_t, Uuid>{{100, bindingID(1)}, {101, bindingID(2)}, {102, bindingID(3)}}));
    EXPECT_TRUE(logged(
        {DiagnosticLogLevel::info, "register id=粘贴 · 全部 · 第 1 项 combo=Ctrl+1 key=18 mods=0x100000 status=0"}));

    // A press taken before the next pass but handled after it finds its id gone.
    backend->press(100);
    ASSERT_TRUE(manager->update(set));
    backend->deliverPresses();
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_EQ(log.back(), (LogLine{DiagnosticLogLevel::info, "pressed id=quickAction-100 suppressed=false"}));

    EXPECT_THAT(backend->registeredIDs(), ElementsAre(1u, 2u, 3u, 4u, 5u, 103u, 105u));
    press(105);
    EXPECT_THAT(calls, ElementsAre(bindingID(3).uuidString()));
    EXPECT_EQ(manager->nextQuickActionID(), 106u);
}

TEST_F(HotKeyManagerTest, EachFixedIdCallsItsAction) {
    makeManager(defaultSet());
    manager->start();
    for (std::uint32_t id = 1; id <= 5; ++id) {
        press(id);
    }
    press(0);
    EXPECT_THAT(calls, ElementsAre("history", "todo", "collage", "screenshot", "ocrScreenshot"));
    EXPECT_TRUE(logged({DiagnosticLogLevel::info, "pressed id=ocrScreenshot suppressed=false"}));
    EXPECT_EQ(log.back(), (LogLine{DiagnosticLogLevel::info, "pressed id=quickAction-0 suppressed=false"}));
}

TEST_F(HotKeyManagerTest, FailedKeysAreNamedInOneMessageAndTheOthersStillRegister) {
    auto set = defaultSet();
    set.quickActions = {binding(1, HotKey{18, HotKey::commandFlag})};
    backend->takenByOthers = {HotKey{9, HotKey::optionFlag}, HotKey{18, HotKey::commandFlag}};
    makeManager(set);

    EXPECT_TRUE(manager->start());

    EXPECT_THAT(backend->registeredIDs(), ElementsAre(2u, 3u, 4u, 5u));
    EXPECT_THAT(failures, ElementsAre("历史、粘贴 · 全部 · 第 1 项快捷键注册失败，可能被其他应用占用，请更换组合。"));
    EXPECT_TRUE(logged({DiagnosticLogLevel::error, "register id=历史 combo=Alt+V key=9 mods=0x80800 status=10"}));
    EXPECT_EQ(log.back(), (LogLine{DiagnosticLogLevel::info, "start registered=4 failed=true"}));
}

TEST_F(HotKeyManagerTest, UpdateRefusesInvalidSetsWithoutTouchingAnything) {
    makeManager(defaultSet());
    manager->start();
    const auto logSize = log.size();
    const int registerCalls = backend->registerCalls();

    auto sameUnderMask = defaultSet();
    sameUnderMask.history = HotKey{40, 0x120000};
    sameUnderMask.todo = HotKey{40, 0x120800};
    auto clashWithQuickAction = defaultSet();
    clashWithQuickAction.quickActions = {binding(1, HotKey{17, HotKey::optionFlag})};
    auto positionZero = defaultSet();
    positionZero.quickActions = {binding(1, HotKey::unset(), 0)};
    auto positionSix = defaultSet();
    positionSix.quickActions = {binding(1, HotKey::unset(), 6)};
    auto repeatedID = defaultSet();
    repeatedID.quickActions = {binding(1, HotKey::unset()), binding(1, HotKey::unset(), 2)};

    for (const auto& set : {sameUnderMask, clashWithQuickAction, positionZero, positionSix, repeatedID}) {
        EXPECT_FALSE(manager->update(set));
    }
    EXPECT_EQ(manager->assignments(), defaultSet());
    EXPECT_EQ(log.size(), logSize);
    EXPECT_EQ(backend->registerCalls(), registerCalls);
    EXPECT_THAT(backend->registeredIDs(), ElementsAre(1u, 2u, 3u, 4u, 5u));
}

TEST_F(HotKeyManagerTest, UpdateIgnoresPanelShortcutsAndUnsetDuplicates) {
    makeManager(defaultSet());
    manager->start();
    auto set = defaultSet();
    set.pin = set.history;
    set.favorite = set.todo;
    set.history = HotKey::unset();
    set.collage = HotKey{HotKey::unsetKeyCode, HotKey::optionFlag};

    EXPECT_TRUE(manager->update(set));

    EXPECT_EQ(manager->assignments(), set);
    EXPECT_THAT(backend->registeredIDs(), ElementsAre(2u, 4u, 5u));
    EXPECT_EQ(log.back(), (LogLine{DiagnosticLogLevel::info, "update applied registered=3"}));
}

TEST_F(HotKeyManagerTest, FailedUpdateRestoresAndReRegistersThePreviousSet) {
    makeManager(defaultSet());
    manager->start();
    auto next = defaultSet();
    next.history = HotKey{40, 0x120000};
    next.todo = HotKey{41, HotKey::commandFlag};
    backend->takenByOthers = {next.todo};

    EXPECT_FALSE(manager->update(next));

    EXPECT_EQ(manager->assignments(), defaultSet());
    std::vector<HotKey> keys;
    for (const auto& entry : backend->registered()) {
        keys.push_back(entry.hotKey);
    }
    EXPECT_THAT(keys, ElementsAre(HotKey::historyDefault(), HotKey::todoDefault(), HotKey::collageDefault(),
                                  HotKey::screenshotDefault(), HotKey::ocrScreenshotDefault()));
    EXPECT_EQ(manager->registeredCount(), 5u);
    EXPECT_THAT(failures, ElementsAre("待办快捷键注册失败，可能被其他应用占用，请更换组合。"));
    EXPECT_EQ(log.back(), (LogLine{DiagnosticLogLevel::error, "update rolled back after register failure"}));
}

TEST_F(HotKeyManagerTest, SuspensionDropsRegistrationsAndKeepsSetsAcceptedMeanwhile) {
    makeManager(defaultSet());
    manager->start();

    manager->setSuspended(true);
    EXPECT_THAT(backend->registeredIDs(), IsEmpty());
    EXPECT_EQ(log.back(), (LogLine{DiagnosticLogLevel::info, "suspended for shortcut recording"}));

    auto next = defaultSet();
    next.history = HotKey{40, 0x120000};
    EXPECT_TRUE(manager->update(next));
    EXPECT_THAT(backend->registeredIDs(), IsEmpty());
    EXPECT_EQ(manager->assignments(), next);

    const auto logSize = log.size();
    manager->setSuspended(true);
    EXPECT_EQ(log.size(), logSize) << "suspending twice is one suspension";
    manager->setSuspended(false);
    EXPECT_EQ(backend->registered().front().hotKey, next.history);
    EXPECT_EQ(manager->registeredCount(), 5u);
    EXPECT_EQ(log.back(), (LogLine{DiagnosticLogLevel::info, "resumed after shortcut recording registered=5"}));
}

TEST_F(HotKeyManagerTest, FailedUpdateWhileSuspendedLeavesNothingRegistered) {
    makeManager(defaultSet());
    manager->start();
    manager->setSuspended(true);
    auto next = defaultSet();
    next.history = HotKey{40, 0x120000};
    backend->takenByOthers = {next.history};

    EXPECT_FALSE(manager->update(next));

    EXPECT_EQ(manager->assignments(), defaultSet());
    EXPECT_THAT(backend->registeredIDs(), IsEmpty());
}

TEST_F(HotKeyManagerTest, PressesDuringAndShortlyAfterRecordingAreSuppressed) {
    makeManager(defaultSet());
    manager->start();

    recording.setRecording(true);
    press(1);
    EXPECT_EQ(log.back(), (LogLine{DiagnosticLogLevel::info, "pressed id=history suppressed=true"}));

    recording.setRecording(false);
    clock->advance(0.149);
    press(1);
    EXPECT_THAT(calls, IsEmpty());

    clock->advance(0.001);
    press(1);
    EXPECT_THAT(calls, ElementsAre("history"));
    EXPECT_EQ(log.back(), (LogLine{DiagnosticLogLevel::info, "pressed id=history suppressed=false"}));
}

TEST_F(HotKeyManagerTest, PressQueuedForADestroyedManagerDoesNothing) {
    makeManager(defaultSet());
    manager->start();
    backend->press(1);
    manager.reset();
    backend->deliverPresses();
    EXPECT_THAT(calls, IsEmpty());
}

} // namespace
} // namespace tavrilune

#include <cerrno>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/platform/fake/FakeGlobalHotKeyBackend.h"
#include "app/shell/HotKeyManager.h"
#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::Contains;

// The store with the real hot-key manager behind onHotKeysRequested, as the shell wires it.
class StateHotKeyTest : public AppStateFixture {
protected:
    StateHotKeyTest() {
        useJSONBackend();
        manager =
            std::make_unique<HotKeyManager>(HotKeyAssignmentSet::from(state->settings()), HotKeyManager::Actions{},
                                            backend, recording, [](DiagnosticLogLevel, std::string_view) {});
        manager->start();
        state->onHotKeysRequested = [this](const HotKeyAssignmentSet& set) { return manager->update(set); };
    }

    HotKeyAssignmentSet draftWithTodoKey(HotKey key) {
        HotKeyAssignmentSet draft = HotKeyAssignmentSet::from(state->settings());
        draft.todo = key;
        return draft;
    }

    static constexpr HotKey newTodoKey{17, HotKey::commandFlag | HotKey::shiftFlag};

    std::shared_ptr<FakeGlobalHotKeyBackend> backend = std::make_shared<FakeGlobalHotKeyBackend>();
    ShortcutRecordingState recording{clock};
    std::unique_ptr<HotKeyManager> manager;
};

TEST_F(StateHotKeyTest, ARefusedRegistrationChangesNothing) {
    backend->takenByOthers = {newTodoKey};
    const AppSettings before = state->settings();

    EXPECT_FALSE(state->applyHotKeys(draftWithTodoKey(newTodoKey)));

    EXPECT_EQ(state->hotKeyMessage(), "快捷键注册失败，可能被其他应用占用，请换一个组合。");
    EXPECT_EQ(state->settings(), before);
    EXPECT_EQ(manager->assignments(), HotKeyAssignmentSet::from(before));
    EXPECT_FALSE(state->hasPendingSettingsSave());
    EXPECT_EQ(settingsWrites(), 0);
}

TEST_F(StateHotKeyTest, AFailedSaveRestoresThePreviousKeysInSettingsAndRegistration) {
    const AppSettings before = state->settings();
    faults->failCall("writeAtomically", 1, EIO);

    EXPECT_FALSE(state->applyHotKeys(draftWithTodoKey(newTodoKey)));

    EXPECT_EQ(state->hotKeyMessage(), "快捷键保存失败，已回滚本次修改。");
    EXPECT_EQ(state->settings(), before);
    EXPECT_EQ(manager->assignments(), HotKeyAssignmentSet::from(before));
    EXPECT_THAT(logLines, Contains(LogLine{DiagnosticLogLevel::error, DiagnosticLogCategory::settings,
                                           "applyHotKeys rejected=save"}));
}

TEST_F(StateHotKeyTest, BlockedWritesRollBackTheNewKeysToo) {
    PersistenceSnapshot snapshot;
    snapshot.loadState = PersistenceLoadState::corrupt("坏");
    AppStateTestAccess::publishSnapshot(*state, snapshot);
    const AppSettings before = state->settings();

    EXPECT_FALSE(state->applyHotKeys(draftWithTodoKey(newTodoKey)));

    EXPECT_EQ(state->settings(), before);
    EXPECT_EQ(manager->assignments(), HotKeyAssignmentSet::from(before));
    EXPECT_EQ(state->hotKeyMessage(), "快捷键保存失败，已回滚本次修改。");
    EXPECT_EQ(state->persistenceMessage(), "数据库处于损坏保护状态，本次修改未写入磁盘。");
}

TEST_F(StateHotKeyTest, AcceptedKeysAreSavedAtOnceNamingTheSlotsCleared) {
    HotKeyAssignmentSet draft = draftWithTodoKey(newTodoKey);
    draft.pin = draft.history;

    EXPECT_TRUE(state->applyHotKeys(draft));

    EXPECT_EQ(state->hotKeyMessage(), "快捷键已应用。已清空冲突的「贴图」。");
    EXPECT_EQ(state->settings().todoHotKey, newTodoKey);
    EXPECT_EQ(state->settings().pinHotKey, HotKey::unset());
    EXPECT_EQ(settingsWrites(), 1);
    EXPECT_EQ(settingsOnDisk().todoHotKey, newTodoKey);
    EXPECT_EQ(manager->assignments().todo, newTodoKey);
    EXPECT_THAT(logLines, Contains(LogLine{DiagnosticLogLevel::info, DiagnosticLogCategory::settings,
                                           "applyHotKeys ok quickActions=15"}));
}

TEST_F(StateHotKeyTest, WithoutAManagerTheKeysAreSavedWithoutRegistration) {
    state->onHotKeysRequested = nullptr;
    EXPECT_TRUE(state->applyHotKeys(draftWithTodoKey(newTodoKey)));
    EXPECT_EQ(state->hotKeyMessage(), "快捷键已应用。");
    EXPECT_EQ(settingsOnDisk().todoHotKey, newTodoKey);
    EXPECT_EQ(manager->assignments().todo, HotKey::todoDefault());
}

} // namespace
} // namespace tavrilune::testing

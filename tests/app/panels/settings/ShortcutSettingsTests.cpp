#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/platform/fake/FakeGlobalHotKeyBackend.h"
#include "app/shell/HotKeyManager.h"
#include "tests/app/panels/settings/SettingsTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr HotKey kCommandK{40, HotKey::commandFlag};
constexpr std::uint32_t kOption = HotKey::optionFlag;

// The shortcuts page's model on a store whose hot keys a real manager registers with a
// fake system.
class ShortcutSettingsTest : public SettingsPanelFixture {
protected:
    ShortcutSettingsTest() {
        manager =
            std::make_shared<HotKeyManager>(HotKeyAssignmentSet::from(state->settings()), HotKeyManager::Actions{},
                                            backend, *shortcutRecording, [](DiagnosticLogLevel, std::string_view) {});
        manager->start();
        state->onHotKeysRequested = [this](const HotKeyAssignmentSet& set) { return manager->update(set); };
    }

    SettingsPanelModel& openPage() {
        SettingsPanelModel& panel = makeModel();
        panel.viewDidAppear();
        return panel;
    }

    // The lines the page writes about assignments.
    std::vector<LogLine> assignLines() const {
        std::vector<LogLine> lines;
        for (const LogLine& line : logLines) {
            if (line.message.starts_with("assign ")) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    std::shared_ptr<FakeGlobalHotKeyBackend> backend = std::make_shared<FakeGlobalHotKeyBackend>();
    std::shared_ptr<HotKeyManager> manager;
};

struct AssignCase {
    const char* name;
    HotKeySlot slot;
    HotKey key;
    std::optional<std::string> message;
    std::vector<LogLine> lines;
    // The stored set afterwards, from the one before.
    std::function<void(HotKeyAssignmentSet&)> stored = [](HotKeyAssignmentSet&) {};
    // Whether the settings reached the disk.
    bool saved = true;
    // Runs on the open page before the key is recorded.
    std::function<void(FakeGlobalHotKeyBackend&, FaultInjectingFileSystem&, SettingsPanelModel&)> prepare = {};
};

class AssignmentTest : public ShortcutSettingsTest, public ::testing::WithParamInterface<AssignCase> {};

TEST_P(AssignmentTest, RecordsResolvesConflictsAndSaysWhatHappened) {
    const AssignCase& c = GetParam();
    SettingsPanelModel& panel = openPage();
    if (c.prepare) {
        c.prepare(*backend, *faults, panel);
    }
    settle();
    HotKeyAssignmentSet expected = HotKeyAssignmentSet::from(state->settings());
    c.stored(expected);
    const int writesBefore = settingsWrites();

    panel.setAssignmentBinding(c.slot, c.key);
    settle();

    EXPECT_EQ(state->hotKeyMessage(), c.message);
    EXPECT_EQ(assignLines(), c.lines);
    EXPECT_EQ(HotKeyAssignmentSet::from(state->settings()), expected);
    EXPECT_EQ(panel.draftAssignmentSet(), expected) << "the drafts show what is stored";
    EXPECT_EQ(settingsWrites() > writesBefore, c.saved);
    EXPECT_FALSE(panel.hotKeysHaveChanges());
    EXPECT_FALSE(panel.isApplyingHotKeyAssignment());
}

INSTANTIATE_TEST_SUITE_P(
    Assignments, AssignmentTest,
    ::testing::Values(AssignCase{"TheKeyTheSlotHolds",
                                 HotKeySlot::history(),
                                 HotKey::historyDefault(),
                                 std::nullopt,
                                 {},
                                 [](HotKeyAssignmentSet&) {},
                                 false},
                      AssignCase{"DeleteClearsOnlyThatSlot",
                                 HotKeySlot::history(),
                                 HotKey::unset(),
                                 "快捷键已应用。",
                                 {},
                                 [](HotKeyAssignmentSet& set) { set.history = HotKey::unset(); }},
                      AssignCase{"HistoryTakesTodosKey",
                                 HotKeySlot::history(),
                                 HotKey{17, kOption},
                                 "已与「待办」冲突，已清空该项并应用当前快捷键。",
                                 {settingsLine(DiagnosticLogLevel::info, "assign cleared 待办 for 历史")},
                                 [](HotKeyAssignmentSet& set) {
                                     set.history = HotKey{17, kOption};
                                     set.todo = HotKey::unset();
                                 }},
                      AssignCase{"TheScreenshotKeyIsNeverTaken",
                                 HotKeySlot::pin(),
                                 HotKey{1, kOption},
                                 "该组合已被「截图」占用，截图快捷键不会被替换。",
                                 {settingsLine(DiagnosticLogLevel::warn, "assign rejected slot=贴图 blockedBy=截图")},
                                 [](HotKeyAssignmentSet&) {},
                                 false},
                      AssignCase{"TheScreenshotTakesFromEveryHolderInSlotOrder",
                                 HotKeySlot::screenshot(),
                                 kCommandK,
                                 "已与「历史、粘贴 · 全部 · 第 1 项」冲突，已清空该项并应用当前快捷键。",
                                 {settingsLine(DiagnosticLogLevel::info,
                                               "assign cleared 历史、粘贴 · 全部 · 第 1 项 for 截图")},
                                 [](HotKeyAssignmentSet& set) {
                                     set.screenshot = kCommandK;
                                     set.history = HotKey::unset();
                                     set.quickActions[0].hotKey = HotKey::unset();
                                 },
                                 true,
                                 [](FakeGlobalHotKeyBackend&, FaultInjectingFileSystem&, SettingsPanelModel& panel) {
                                     // Drafts only: two holders of one key, which storage would never keep.
                                     panel.setHistoryHotKey(kCommandK);
                                     std::vector<QuickActionBinding> rules = panel.quickActions();
                                     rules[0].hotKey = kCommandK;
                                     panel.setQuickActions(rules);
                                 }},
                      AssignCase{"AKeyThatDiffersOnlyOutsideTheModifiersIsAppliedAgain",
                                 HotKeySlot::history(),
                                 HotKey{9, kOption},
                                 "快捷键已应用。",
                                 {},
                                 [](HotKeyAssignmentSet& set) {
                                     set.history = HotKey{9, kOption};
                                 }},
                      AssignCase{"ARefusedRegistrationLeavesTheHolderItsKey",
                                 HotKeySlot::history(),
                                 HotKey{17, kOption},
                                 "快捷键注册失败，可能被其他应用占用，请换一个组合。",
                                 {},
                                 [](HotKeyAssignmentSet&) {},
                                 false,
                                 [](FakeGlobalHotKeyBackend& system, FaultInjectingFileSystem&, SettingsPanelModel&) {
                                     system.takenByOthers = {HotKey{17, kOption}};
                                 }},
                      AssignCase{"AFailedSaveRollsBack",
                                 HotKeySlot::history(),
                                 HotKey::unset(),
                                 "快捷键保存失败，已回滚本次修改。",
                                 {},
                                 [](HotKeyAssignmentSet&) {},
                                 false,
                                 [](FakeGlobalHotKeyBackend&, FaultInjectingFileSystem& disk, SettingsPanelModel&) {
                                     disk.failCall("writeAtomically", 1, ENOSPC);
                                 }}),
    [](const ::testing::TestParamInfo<AssignCase>& param) { return std::string(param.param.name); });

TEST_F(ShortcutSettingsTest, AWriteDuringAnAssignmentStartsNoSecondOne) {
    SettingsPanelModel& panel = openPage();
    int writesDuring = 0;
    backend->whileRegistering = [&](const HotKey&) {
        panel.setAssignmentBinding(HotKeySlot::collage(), kCommandK);
        ++writesDuring;
    };
    const int writesBefore = settingsWrites();
    panel.setAssignmentBinding(HotKeySlot::history(), HotKey{17, kOption});
    settle();
    EXPECT_GT(writesDuring, 0);
    EXPECT_EQ(state->settings().collageHotKey, HotKey::collageDefault());
    EXPECT_EQ(state->settings().historyHotKey, (HotKey{17, kOption}));
    EXPECT_EQ(assignLines(),
              (std::vector<LogLine>{settingsLine(DiagnosticLogLevel::info, "assign cleared 待办 for 历史")}));
    EXPECT_EQ(settingsWrites(), writesBefore + 1);
}

TEST_F(ShortcutSettingsTest, RestoringTheDefaultsBringsBackTheDefaultKeysAndRules) {
    state->updateSettings([](AppSettings& settings) {
        settings.historyHotKey = kCommandK;
        settings.quickActions = {QuickActionBinding{uuid(7), QuickAction::pin, QuickActionSource::image, 3}};
    });
    SettingsPanelModel& panel = openPage();
    panel.restoreDefaultHotKeys();
    settle();
    EXPECT_EQ(HotKeyAssignmentSet::from(state->settings()), HotKeyAssignmentSet::from(AppSettings::defaults()));
    EXPECT_EQ(state->settings().quickActions, QuickActionBinding::defaults());
    EXPECT_EQ(state->hotKeyMessage(), "快捷键已应用。");
}

TEST_F(ShortcutSettingsTest, TheApplyButtonIsOnlyForDraftsThatDifferFromTheStore) {
    SettingsPanelModel& panel = openPage();
    EXPECT_FALSE(panel.hotKeysHaveChanges());
    panel.setTodoHotKey(kCommandK);
    EXPECT_TRUE(panel.hotKeysHaveChanges());
    panel.applyHotKeyDrafts();
    settle();
    EXPECT_EQ(state->settings().todoHotKey, kCommandK);
    EXPECT_FALSE(panel.hotKeysHaveChanges());
}

TEST(HotKeyMessageStyle, SuccessDangerOrWarningByTheText) {
    using Style = SettingsPanelModel::HotKeyMessageStyle;
    const std::pair<const char*, Style> cases[] = {
        {"快捷键已应用。", Style::success},
        {"快捷键已应用。已清空冲突的「待办」。", Style::success},
        {"快捷键保存失败，已回滚本次修改。", Style::danger},
        {"快捷键注册失败，可能被其他应用占用，请换一个组合。", Style::danger},
        {"某个组合被其他应用占用", Style::danger},
        {"该组合已被「截图」占用，截图快捷键不会被替换。", Style::warning},
        {"已与「待办」冲突，已清空该项并应用当前快捷键。", Style::warning},
    };
    for (const auto& [message, style] : cases) {
        EXPECT_EQ(SettingsPanelModel::hotKeyMessageStyle(message), style) << message;
    }
}

// The rules of the quick-action block, each edit applied and saved at once.
class QuickActionRulesTest : public ShortcutSettingsTest {
protected:
    QuickActionRulesTest() {
        HotKeyAssignmentSet set = HotKeyAssignmentSet::from(state->settings());
        set.quickActions.clear();
        EXPECT_TRUE(state->applyHotKeys(set));
        settle();
    }

    std::vector<std::uint32_t> registeredQuickActionIDs() const {
        std::vector<std::uint32_t> ids;
        for (const std::uint32_t id : backend->registeredIDs()) {
            if (id >= HotKeyManager::firstQuickActionID) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    QString firstRuleID(SettingsPanelModel& panel) {
        return QString::fromStdString(panel.quickActions().at(0).id.uuidString());
    }
};

TEST_F(QuickActionRulesTest, ANewRuleIsStoredAtOnceAndRegistersNothing) {
    SettingsPanelModel& panel = openPage();
    const auto registeredBefore = backend->registered();
    panel.addQuickActionRule();
    settle();
    ASSERT_EQ(state->settings().quickActions.size(), 1u);
    const QuickActionBinding& rule = state->settings().quickActions[0];
    EXPECT_EQ(rule.action, QuickAction::paste);
    EXPECT_EQ(rule.source, QuickActionSource::all);
    EXPECT_EQ(rule.position, 1);
    EXPECT_EQ(rule.hotKey, HotKey::unset());
    EXPECT_EQ(settingsOnDisk().quickActions.size(), 1u);
    EXPECT_EQ(backend->registered(), registeredBefore);
    EXPECT_EQ(state->hotKeyMessage(), "快捷键已应用。");
}

TEST_F(QuickActionRulesTest, TwoEqualRulesStayAndEachEditAppliesTheList) {
    SettingsPanelModel& panel = openPage();
    panel.addQuickActionRule();
    panel.addQuickActionRule();
    settle();
    ASSERT_EQ(state->settings().quickActions.size(), 2u);
    EXPECT_NE(state->settings().quickActions[0].id, state->settings().quickActions[1].id);

    panel.setQuickActionSource(firstRuleID(panel), "favorites");
    panel.setQuickActionPosition(firstRuleID(panel), 4);
    panel.setQuickActionAction(firstRuleID(panel), "download");
    settle();
    const QuickActionBinding& rule = state->settings().quickActions[0];
    EXPECT_EQ(rule.title(), "下载 · 收藏 · 第 4 项");

    // Writing the value already there applies the unchanged list again.
    state->setHotKeyMessage(std::nullopt);
    const int writesBefore = settingsWrites();
    panel.setQuickActionAction(firstRuleID(panel), "download");
    settle();
    EXPECT_EQ(state->hotKeyMessage(), "快捷键已应用。");
    EXPECT_EQ(settingsWrites(), writesBefore + 1);

    // Nothing happens for a rule that is gone, or a value the menu never offers.
    panel.setQuickActionPosition(firstRuleID(panel), 6);
    panel.setQuickActionAction(QString::fromStdString(uuid(99).uuidString()), "pin");
    settle();
    EXPECT_EQ(settingsWrites(), writesBefore + 1);
}

TEST_F(QuickActionRulesTest, DeletingARuleLetsItsKeyGo) {
    SettingsPanelModel& panel = openPage();
    panel.addQuickActionRule();
    settle();
    panel.setAssignmentBinding(HotKeySlot::quickAction(panel.quickActions()[0].id), kCommandK);
    settle();
    EXPECT_EQ(registeredQuickActionIDs().size(), 1u);

    panel.deleteQuickActionRule(firstRuleID(panel));
    settle();
    EXPECT_THAT(state->settings().quickActions, IsEmpty());
    EXPECT_THAT(registeredQuickActionIDs(), IsEmpty());
}

TEST_F(QuickActionRulesTest, ARuleTakesTheHistoryKeyButNeverTheScreenshotKey) {
    SettingsPanelModel& panel = openPage();
    panel.addQuickActionRule();
    settle();
    const HotKeySlot slot = HotKeySlot::quickAction(panel.quickActions()[0].id);

    panel.setAssignmentBinding(slot, HotKey{9, kOption});
    settle();
    EXPECT_EQ(state->settings().historyHotKey, HotKey::unset());
    EXPECT_EQ(state->hotKeyMessage(), "已与「历史」冲突，已清空该项并应用当前快捷键。");
    EXPECT_THAT(assignLines(), ElementsAre(settingsLine(DiagnosticLogLevel::info, "assign cleared 历史 for 快速操作")));

    panel.setAssignmentBinding(slot, HotKey{1, kOption});
    settle();
    EXPECT_EQ(state->hotKeyMessage(), "该组合已被「截图」占用，截图快捷键不会被替换。");
    EXPECT_EQ(state->settings().quickActions[0].hotKey, (HotKey{9, kOption}));
}

} // namespace
} // namespace tavrilune::testing

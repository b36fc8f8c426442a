#include <QAction>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DelegateTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// MARK: Start-up

TEST_F(DelegateTest, LaunchWiresEverythingInOrderAndLogsItsSteps) {
    launch();

    // No Edit menu and no activation policy: the first line is followed directly by the
    // diagnostics snapshot, and a build without an update channel says nothing of one.
    // Hot keys are logged as the interface names them, next to the raw code and flags.
    EXPECT_THAT(messages(DiagnosticLogCategory::launch),
                ElementsAre("applicationDidFinishLaunching", StartsWith("session version=1.0 build=1 "),
                            AllOf(StartsWith("hotkeys "), HasSubstr("history=Alt+V key=9 mods=0x80800")),
                            "configureStatusItem begin", "statusItem brand template loaded",
                            "statusItem button exists: false",
                            "statusItem system tray unavailable, reachable through hot keys only"));
    EXPECT_EQ(log.back().level, DiagnosticLogLevel::warn);

    for (const char* title : {"复制历史", "待办", "设置", "拼图"}) {
        EXPECT_FALSE(isShown(title)) << title;
    }
    ASSERT_NE(dropdown, nullptr);
    ASSERT_NE(delegate->statusItem(), nullptr);
    EXPECT_EQ(capture->attachedState.lock(), state);
    EXPECT_FALSE(hotKeys->registered().empty());
    EXPECT_EQ(hotKeys->registered().front().hotKey, state->settings().historyHotKey);

    // The capture asking for a permission opens the settings panel.
    capture->onPermissionNeeded();
    EXPECT_TRUE(isShown("设置"));

    // The status item's placement is logged two seconds after launch.
    scheduler->advance(AppDelegate::statusItemPlacementLogDelay);
    EXPECT_THAT(messages(DiagnosticLogCategory::launch).back(),
                StartsWith("statusItem placement: isVisible=false autosave=nil savedVisible=nil "
                           "savedPosition=nil image=true window=nil screens=["));
}

TEST_F(DelegateTest, AnUpdateChannelIsAnnouncedAndStartedOnlyWhenTheBuildHasOne) {
    struct Case {
        const char* name;
        bool configured;
    };
    for (const Case& c : {Case{"none", false}, Case{"configured", true}}) {
        SCOPED_TRACE(c.name);
        shutDown();
        log.clear();
        auto updater = std::make_shared<FakeUpdater>();
        updater->configured = c.configured;
        launch(updater);

        const auto lines = messages(DiagnosticLogCategory::launch);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Tavrilune updater configured"), c.configured ? 1 : 0);
        if (c.configured) {
            EXPECT_EQ(lines.at(1), "Tavrilune updater configured");
        }
        EXPECT_EQ(updater->startCount, c.configured ? 1 : 0);
        QAction& check = delegate->statusItem()->checkForUpdatesAction();
        EXPECT_EQ(check.isEnabled(), c.configured);
        // The menu item and the settings panel reach the same check; without a channel it
        // does nothing at all.
        check.trigger();
        delegate->checkForUpdatesAction();
        EXPECT_EQ(updater->checkCount, c.configured ? 2 : 0);
        EXPECT_TRUE(prompter->alerts.empty());
    }
}

TEST_F(DelegateTest, TheUpdateWaitsWhileAPanelIsOpenAPinIsOnScreenOrACaptureRuns) {
    launch();
    EXPECT_FALSE(updates->isBusy());

    delegate->showHistoryPanel();
    EXPECT_TRUE(updates->isBusy());
    // A panel fading out counts as closed.
    delegate->showHistoryPanel();
    EXPECT_FALSE(updates->isBusy());
    (void)hides();

    pinBoard->pins = true;
    EXPECT_TRUE(updates->isBusy());
    pinBoard->pins = false;

    capture->currentPhase = CaptureInteractionState::selecting;
    EXPECT_TRUE(updates->isBusy());
    capture->currentPhase = CaptureInteractionState::idle;

    delegate->toggleMenuBarDropdown();
    EXPECT_TRUE(updates->isBusy());
}

// MARK: Settings reactions

TEST_F(DelegateTest, OneChangeOfSeveralSettingsReactsInTheFixedOrder) {
    launch();
    const std::size_t prewarmsBefore = scheduler->pendingCount();
    struct Seen {
        bool autoHideApplied = false;
        bool themeApplied = false;
        bool todoMoved = false;
    };
    std::optional<Seen> seen;
    onHistoryContent = [&](HistoryPanelStyle style, const HistoryPanelCallbacks&) {
        if (style != HistoryPanelStyle::clothesline) {
            return;
        }
        seen = Seen{!delegate->historyPanel()->requestedAutoHideEnabled(),
                    !dropdown->calls.empty() && dropdown->calls.back() == "theme paper",
                    delegate->todoPanel()->presentation()->edge == PanelEdge::left};
    };

    state->updateSettings([](AppSettings& settings) {
        settings.autoHidePanels = false;
        settings.theme = AppTheme::paper;
        settings.historyPanelStyle = HistoryPanelStyle::clothesline;
        settings.todoPanelPlacement = TodoPanelPlacement::left;
    });

    // Auto-hide and theme came before the history content, placement after it.
    ASSERT_TRUE(seen.has_value());
    EXPECT_TRUE(seen->autoHideApplied);
    EXPECT_TRUE(seen->themeApplied);
    EXPECT_FALSE(seen->todoMoved);
    EXPECT_EQ(delegate->todoPanel()->presentation()->edge, PanelEdge::left);
    EXPECT_FALSE(delegate->todoPanel()->requestedAutoHideEnabled());
    EXPECT_EQ(*delegate->historyPanel()->presentation(),
              PanelPresentation::historyClothesline().placed(PanelEdge::bottom));
    EXPECT_GT(scheduler->pendingCount(), prewarmsBefore);
}

TEST_F(DelegateTest, AHotKeyChangeReachesTheManagerAndNoOtherReaction) {
    launch();
    int contents = 0;
    onHistoryContent = [&](HistoryPanelStyle, const HistoryPanelCallbacks&) { ++contents; };
    const auto dropdownCalls = dropdown->calls.size();
    const HotKey newKey{40, HotKey::commandFlag | HotKey::shiftFlag};
    HotKeyAssignmentSet draft = HotKeyAssignmentSet::from(state->settings());
    draft.history = newKey;

    EXPECT_TRUE(state->applyHotKeys(draft));

    EXPECT_EQ(hotKeys->registered().front().hotKey, newKey);
    EXPECT_EQ(state->settings().historyHotKey, newKey);
    EXPECT_EQ(contents, 0);
    EXPECT_EQ(dropdown->calls.size(), dropdownCalls);
}

TEST_F(DelegateTest, RecordingAShortcutLetsTheGlobalHotKeysGoUntilItEnds) {
    launch();
    const auto registered = hotKeys->registered();

    const auto keys = [](const std::vector<FakeGlobalHotKeyBackend::Entry>& entries) {
        std::vector<HotKey> result;
        for (const auto& entry : entries) {
            result.push_back(entry.hotKey);
        }
        return result;
    };

    recording->setRecording(true);
    EXPECT_TRUE(hotKeys->registered().empty());
    recording->setRecording(false);
    EXPECT_EQ(keys(hotKeys->registered()), keys(registered));
}

// MARK: Termination

// A settings change made while a captured record is being written postpones its save
// behind the write; quitting then must still write it, after the record, before storage
// closes.
TEST_F(DelegateTest, QuitWritesAPendingSettingsChangeBeforeStorageCloses) {
    struct Case {
        const char* name;
        bool duringInsert;
    };
    for (const Case& c : {Case{"debounced", false}, Case{"during a record insert", true}}) {
        SCOPED_TRACE(c.name);
        shutDown();
        std::filesystem::remove_all(support);
        std::filesystem::create_directories(support);
        launch();

        if (c.duringInsert) {
            state->insertClipboardPayload(ClipboardPayload::text("kept"), std::string("编辑器"), std::nullopt,
                                          [](bool) {});
            // The capture is prepared off the main thread; back on it, the record's
            // write is queued, and its completion has not arrived yet.
            ASSERT_EQ(detached.size(), 1u);
            detached.front()();
            detached.clear();
            ASSERT_TRUE(executor->runOne());
        }
        state->updateSettings([](AppSettings& settings) { settings.theme = AppTheme::paper; });
        EXPECT_TRUE(state->hasPendingSettingsSave());

        delegate->applicationWillTerminate();
        EXPECT_FALSE(state->hasPendingSettingsSave());
        // Quitting twice (a signal after the menu's Quit) does nothing more.
        settle();

        shutDown();
        launch();
        EXPECT_EQ(state->settings().theme, AppTheme::paper);
        if (c.duringInsert) {
            ASSERT_EQ(state->records().size(), 1u);
            EXPECT_EQ(state->records().front().text, std::optional<std::string>("kept"));
        }
    }
}

// A logout right after a copy: what was copied before the request to end is stored
// before storage closes, wherever on its way it was.
TEST_F(DelegateTest, QuitStoresWhatWasCopiedBeforeIt) {
    const auto offer = [this](const std::string& text) {
        FakePasteboard::Item item;
        item.representations.push_back({"public.utf8-plain-text", FakePasteboard::bytes(text)});
        board->setItems({item});
    };
    struct Case {
        const char* name;
        std::function<void()> copy;
        std::vector<std::string> stored;
    };
    const std::vector<Case> cases = {
        {"a copy no tick has seen yet", [&] { offer("not polled yet"); }, {"not polled yet"}},
        {"a copy whose data is still on its way",
         [&] {
             offer("still arriving");
             auto arrived = std::make_shared<bool>(false);
             board->onRead = [arrived] {
                 if (!*arrived) {
                     throw PasteboardReadPending{};
                 }
             };
             coordinator->poll();
             ASSERT_TRUE(coordinator->hasCapturesUnderway());
             whileQuitting = [this, arrived] {
                 *arrived = true;
                 board->finishReads();
             };
         },
         {"still arriving"}},
        {"a capture being prepared and the one waiting behind it",
         [&] {
             offer("being prepared");
             coordinator->poll();
             scheduler->runReady();
             ASSERT_EQ(detached.size(), 1u);
             offer("waiting");
             coordinator->poll();
         },
         {"waiting", "being prepared"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shutDown();
        std::filesystem::remove_all(support);
        std::filesystem::create_directories(support);
        launch();
        whileQuitting = nullptr;

        c.copy();
        delegate->applicationWillTerminate();
        board->onRead = nullptr;
        whileQuitting = nullptr;

        shutDown();
        launch();
        std::vector<std::string> texts;
        for (const ClipboardRecord& record : state->records()) {
            texts.push_back(record.text.value_or(""));
        }
        EXPECT_EQ(texts, c.stored);
    }
}

TEST_F(DelegateTest, QuitStopsTheClipboardPollAndTheDailyMaintenance) {
    launch();
    delegate->applicationWillTerminate();
    EXPECT_EQ(scheduler->repeatingTasks().size(), 0u);

    FakePasteboard::Item item;
    item.representations.push_back({"public.utf8-plain-text", FakePasteboard::bytes("late")});
    board->setItems({item});
    scheduler->advance(1);
    settle();
    EXPECT_TRUE(state->records().empty());
}

TEST_F(DelegateTest, QuitWaitsForARecordingUnderWayAndSaysWhatBecameOfIt) {
    struct Case {
        const char* name;
        bool underway;
        RecordingKeptAtQuit outcome;
        std::string body;
        DiagnosticLogLevel level;
        std::string line;
    };
    const std::string saved = "/home/user/Videos/Tavrilune/tavrilune-20231114-221320.mp4";
    const std::string failure = "导出失败：磁盘空间不足。临时文件保留在 /home/user/.cache/Tavrilune/tmp/a.mp4";
    const std::vector<Case> cases = {
        {"saved",
         true,
         {saved, ""},
         "退出前的录屏已保存到 " + saved,
         DiagnosticLogLevel::info,
         "record saved at quit path=" + saved},
        {"kept aside",
         true,
         {std::nullopt, failure},
         "退出前的录屏未能保存：" + failure,
         DiagnosticLogLevel::warn,
         "record not saved at quit reason=" + failure},
        {"nothing under way", false, {}, "", DiagnosticLogLevel::info, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shutDown();
        launch();
        notifier->posted.clear();
        log.clear();
        capture->recordingUnderway = c.underway;
        // The recording ends a few turns into the wait, as its export would.
        int turns = 0;
        whileQuitting = [&] {
            if (++turns == 3 && capture->keepDone) {
                std::exchange(capture->keepDone, nullptr)(c.outcome);
            }
        };
        delegate->applicationWillTerminate();
        whileQuitting = nullptr;
        capture->recordingUnderway = false;
        if (!c.underway) {
            EXPECT_TRUE(notifier->posted.empty());
            continue;
        }
        EXPECT_EQ(turns, 3);
        ASSERT_EQ(notifier->posted.size(), 1u);
        EXPECT_EQ(notifier->posted[0].identifier, AppDelegate::recordingKeptNotificationID);
        EXPECT_EQ(notifier->posted[0].body, c.body);
        const auto line =
            std::find_if(log.begin(), log.end(), [&](const DelegateLogLine& l) { return l.message == c.line; });
        ASSERT_NE(line, log.end());
        EXPECT_EQ(line->level, c.level);
        EXPECT_EQ(line->category, DiagnosticLogCategory::screenshot);
    }
}

// Whatever an owner or an export does, the quit ends by its deadline: a clipboard read
// not answered by then is given up, and a recording whose end has not come is kept as it
// stands, with the notice and the lines that say so.
TEST_F(DelegateTest, QuitEndsByItsDeadlineWhateverTheClipboardOwnerOrTheExportDoes) {
    const std::string asItStands = "/home/user/Videos/Tavrilune/tavrilune-20231114-221320.mp4";
    struct Case {
        const char* name;
        bool readNeverAnswered;
        bool exportNeverEnds;
    };
    for (const Case& c : {Case{"a read never answered", true, false}, Case{"an export that never ends", false, true},
                          Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        shutDown();
        std::filesystem::remove_all(support);
        std::filesystem::create_directories(support);
        launch();
        notifier->posted.clear();
        log.clear();
        clipboardLog.clear();
        if (c.readNeverAnswered) {
            FakePasteboard::Item item;
            item.representations.push_back({"public.utf8-plain-text", FakePasteboard::bytes("never answered")});
            board->setItems({item});
            board->onRead = [] { throw PasteboardReadPending{}; };
        }
        capture->recordingUnderway = c.exportNeverEnds;
        capture->keptAsItStands = {asItStands, ""};
        capture->keepAsItStandsCalls = 0;
        const Date asked = clock->now();
        whileQuitting = [this] { scheduler->advance(0.5); };
        delegate->applicationWillTerminate();
        whileQuitting = nullptr;
        board->onRead = nullptr;
        capture->recordingUnderway = false;

        EXPECT_LE(clock->now().secondsSince(asked), AppDelegate::quitDeadlineSeconds);
        if (c.readNeverAnswered) {
            EXPECT_THAT(clipboardLog,
                        ::testing::ElementsAre(
                            "clipboard capture given up at quit reason=readUnderway source=org.example.Editor"));
        } else {
            EXPECT_THAT(clipboardLog, ::testing::IsEmpty());
        }
        EXPECT_EQ(capture->keepAsItStandsCalls, c.exportNeverEnds ? 1 : 0);
        if (c.exportNeverEnds) {
            ASSERT_EQ(notifier->posted.size(), 1u);
            EXPECT_EQ(notifier->posted[0].body, "退出前的录屏已保存到 " + asItStands);
            std::vector<std::string> lines;
            for (const DelegateLogLine& line : log) {
                if (line.category == DiagnosticLogCategory::screenshot) {
                    lines.push_back(line.message);
                }
            }
            EXPECT_THAT(lines, ::testing::ElementsAre("record unfinished 4.5s after quit, kept as it stands",
                                                      "record saved at quit path=" + asItStands));
        } else {
            EXPECT_TRUE(notifier->posted.empty());
        }

        // The copy given up is not stored; storage closed cleanly all the same.
        shutDown();
        launch();
        EXPECT_TRUE(state->records().empty());
    }
}

} // namespace
} // namespace tavrilune::testing

#include <fstream>
#include <iterator>

#include <QImage>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DelegateTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const std::string kNeedsXTest = "自动粘贴需要 X 服务器提供 XTEST 扩展。当前记录已复制到剪贴板，可按 Ctrl+V 手动粘贴。";
const std::string kStillNeedsXTest = "当前记录已复制，但自动粘贴仍需要 X 服务器提供 XTEST 扩展。";

// A launched program whose history holds "older" and then "newer".
class QuickActionTest : public DelegateTest {
protected:
    QuickActionTest() {
        launch();
        copyText("older");
        clock->advance(10);
        copyText("newer");
        state->setPermissionMessage(std::nullopt);
    }

    // The binding of the settings for this action, source and position, added when the
    // settings have none.
    QuickActionBinding binding(QuickAction action, QuickActionSource source, std::int64_t position) {
        for (const QuickActionBinding& existing : state->settings().quickActions) {
            if (existing.action == action && existing.source == source && existing.position == position) {
                return existing;
            }
        }
        QuickActionBinding added;
        added.id = *Uuid::fromString("00000000-0000-0000-0000-0000000000AB");
        added.action = action;
        added.source = source;
        added.position = position;
        state->updateSettings([&](AppSettings& settings) { settings.quickActions.push_back(added); });
        return added;
    }

    void perform(const QuickActionBinding& quickAction) {
        delegate->performQuickAction(quickAction);
        settle();
    }

    const ClipboardRecord& record(const std::string& text) {
        for (const ClipboardRecord& candidate : state->records()) {
            if (candidate.text == text) {
                return candidate;
            }
        }
        throw std::runtime_error("no record " + text);
    }

    std::optional<std::string> clipboardText() { return board->string("public.utf8-plain-text"); }

    // A field of the last paste's trace line, such as "source".
    std::string lastPasteField(const std::string& name) {
        const std::string& line = pasteLog.back();
        const auto start = line.find(" " + name + "=") + name.size() + 2;
        return line.substr(start, line.find(' ', start) - start);
    }
};

// MARK: Quick actions

TEST_F(QuickActionTest, AMissingRecordIsReportedWithItsSourceAndPositionAndABeep) {
    struct Case {
        QuickActionSource source;
        std::int64_t position;
        const char* notice;
    };
    const Case cases[] = {
        {QuickActionSource::favorites, 5, "收藏历史中没有第 5 项记录。"},
        {QuickActionSource::image, 3, "图片历史中没有第 3 项记录。"},
        {QuickActionSource::all, 3, "全部历史中没有第 3 项记录。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        const int beepsBefore = beeps;
        perform(binding(QuickAction::paste, c.source, c.position));
        EXPECT_EQ(state->permissionMessage(), std::optional<std::string>(c.notice));
        EXPECT_EQ(beeps, beepsBefore + 1);
        EXPECT_THAT(keys->pastes, IsEmpty());
    }
}

TEST_F(QuickActionTest, PasteGoesToTheApplicationInFrontAndClosesTheHistoryPanel) {
    delegate->showHistoryPanel();
    perform(binding(QuickAction::paste, QuickActionSource::all, 2));

    ASSERT_EQ(keys->pastes.size(), 1u);
    EXPECT_EQ(keys->pastes.front().window, editorApplication().window);
    EXPECT_EQ(clipboardText(), std::optional<std::string>("older"));
    EXPECT_EQ(state->permissionMessage(), std::nullopt);
    EXPECT_EQ(beeps, 0);
    EXPECT_THAT(hides(), ElementsAre("复制历史 quickAction"));
    EXPECT_EQ(delegate->pasteTargetApplication(), std::nullopt);
    // The pasted record was used now: it leads the history.
    EXPECT_EQ(state->records().front().text, std::optional<std::string>("older"));
}

// Without XTEST no key stroke can be sent: the record stays on the clipboard, the first
// refusal explains it in full and opens the settings, later ones say it briefly.
TEST_F(QuickActionTest, PasteWithoutXTestLeavesTheRecordOnTheClipboardAndSaysWhy) {
    keys->trusted = false;
    const QuickActionBinding first = binding(QuickAction::paste, QuickActionSource::all, 1);

    perform(first);
    EXPECT_EQ(state->permissionMessage(), kNeedsXTest);
    EXPECT_EQ(clipboardText(), std::optional<std::string>("newer"));
    EXPECT_TRUE(isShown("设置"));
    EXPECT_THAT(keys->pastes, IsEmpty());

    perform(first);
    EXPECT_EQ(state->permissionMessage(), kStillNeedsXTest);
}

TEST_F(QuickActionTest, DownloadSavesTheRecordIntoTheDownloadsFolderAndNamesTheFile) {
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QByteArray png = copyImage(image);
    ASSERT_EQ(state->records().front().kind, ClipboardKind::image);

    struct Case {
        QuickActionSource source;
        std::string extension;
        std::string content;
    };
    const Case cases[] = {
        {QuickActionSource::text, ".txt", "newer"},
        {QuickActionSource::image, ".png", std::string(png.begin(), png.end())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        perform(binding(QuickAction::download, c.source, 1));

        ASSERT_TRUE(state->permissionMessage().has_value());
        const std::string prefix = "已保存到下载文件夹：";
        ASSERT_THAT(*state->permissionMessage(), StartsWith(prefix));
        const std::string name = state->permissionMessage()->substr(prefix.size());
        EXPECT_THAT(name, StartsWith("Tavrilune-"));
        EXPECT_EQ(std::filesystem::path(name).extension(), c.extension);
        std::ifstream saved(downloads / name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), c.content);
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(QuickActionTest, ADownloadThatCannotBeWrittenSaysSoAndBeeps) {
    // Where the folder should be lies a plain file.
    std::ofstream(downloads) << "not a folder";

    perform(binding(QuickAction::download, QuickActionSource::all, 1));

    ASSERT_TRUE(state->permissionMessage().has_value());
    EXPECT_THAT(*state->permissionMessage(), StartsWith("下载失败："));
    EXPECT_GT(state->permissionMessage()->size(), std::string("下载失败：").size());
    EXPECT_EQ(beeps, 1);
}

TEST_F(QuickActionTest, PinningClosesTheHistoryPanelOrExplainsTheRefusal) {
    delegate->showHistoryPanel();
    perform(binding(QuickAction::pin, QuickActionSource::all, 1));
    ASSERT_EQ(pinning->pinned.size(), 1u);
    EXPECT_EQ(pinning->pinned.front().text, std::optional<std::string>("newer"));
    EXPECT_THAT(hides(), ElementsAre("复制历史 quickAction"));
    EXPECT_EQ(beeps, 0);

    pinning->accepts = false;
    perform(binding(QuickAction::pin, QuickActionSource::all, 1));
    EXPECT_EQ(state->permissionMessage(),
              std::optional<std::string>("钉图失败：图片不可用，或贴图数量、内存预算已达上限。"));
    EXPECT_EQ(beeps, 1);
}

// Whatever changed while the record was being fetched decides, and says nothing.
TEST_F(QuickActionTest, AQuickActionOvertakenWhileItsRecordIsFetchedDoesNothing) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"binding removed",
         [this] { state->updateSettings([](AppSettings& settings) { settings.quickActions.clear(); }); }},
        {"recorder recording", [this] { recording->setRecording(true); }},
        {"just after recording",
         [this] {
             recording->setRecording(true);
             recording->setRecording(false);
         }},
        {"capture exporting", [this] { capture->currentPhase = CaptureInteractionState::exporting; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuickActionBinding quickAction = binding(QuickAction::paste, QuickActionSource::all, 1);
        delegate->performQuickAction(quickAction);
        c.meanwhile();
        settle();

        EXPECT_THAT(keys->pastes, IsEmpty());
        EXPECT_EQ(state->permissionMessage(), std::nullopt);
        EXPECT_EQ(beeps, 0);

        capture->currentPhase = CaptureInteractionState::idle;
        clock->advance(1);
        if (recording->isRecording()) {
            recording->setRecording(false);
        }
        clock->advance(1);
        state->updateSettings([](AppSettings& settings) { settings.quickActions = QuickActionBinding::defaults(); });
    }
}

TEST_F(QuickActionTest, AScreenshotTextBeingEditedTakesThePasteInstead) {
    capture->editingText = true;
    const auto clipboardBefore = clipboardText();

    perform(binding(QuickAction::paste, QuickActionSource::all, 1));

    ASSERT_EQ(capture->quickPastes.size(), 1u);
    EXPECT_EQ(capture->quickPastes.front().text, std::optional<std::string>("newer"));
    EXPECT_THAT(keys->pastes, IsEmpty());
    EXPECT_EQ(clipboardText(), clipboardBefore);
}

// MARK: Paste hand-off

TEST_F(QuickActionTest, EveryHandOffForgetsTheTargetAndMarksTheRecordUsedUnlessItCouldNotBeWritten) {
    ClipboardRecord missingImage = record("older");
    missingImage.kind = ClipboardKind::image;
    missingImage.text.reset();
    missingImage.imagePath = (folder / "gone.png").string();

    struct Case {
        const char* name;
        ClipboardRecord record;
        bool marksUsed;
        std::optional<RunningApplication> front;
        std::optional<std::string> notice;
        bool usedAfterwards;
    };
    const Case cases[] = {
        {"no target", record("older"), true, std::nullopt, "已复制，未找到仍在运行的目标应用，未自动粘贴。", true},
        {"not written", missingImage, true, editorApplication(), "无法粘贴：原始数据不可用，或文件已被移动或删除。",
         false},
        {"derived", record("older"), false, editorApplication(), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store order: "newer" leads until a hand-off marks "older" used.
        delegate->paste(record("newer"), editorApplication(), "menu", true, std::nullopt);
        settle();
        clock->advance(10);
        windowServer->frontmost = c.front;
        delegate->showHistoryPanel();
        delegate->showHistoryPanel();
        state->setPermissionMessage(std::nullopt);

        delegate->paste(c.record, std::nullopt, "history-cards", c.marksUsed, std::nullopt);
        settle();

        EXPECT_EQ(delegate->pasteTargetApplication(), std::nullopt);
        EXPECT_EQ(state->permissionMessage(), c.notice);
        EXPECT_EQ(state->records().front().text == std::optional<std::string>("older"), c.usedAfterwards);
        windowServer->frontmost = editorApplication();
    }
}

TEST_F(QuickActionTest, APasteThatWentThroughLeavesAnEarlierNoticeAlone) {
    state->setPermissionMessage(std::string("早先的提示"));
    delegate->paste(record("older"), std::nullopt, "menu", true, std::nullopt);
    settle();
    EXPECT_EQ(keys->pastes.size(), 1u);
    EXPECT_EQ(state->permissionMessage(), std::optional<std::string>("早先的提示"));
}

// Each surface tags its pastes; the history tags name the style the content was built for.
TEST_F(QuickActionTest, EverySurfaceHandsItsPastesOverUnderItsOwnTag) {
    std::optional<HistoryPanelCallbacks> history;
    onHistoryContent = [&](HistoryPanelStyle, const HistoryPanelCallbacks& callbacks) { history = callbacks; };
    const auto source = [this] { return lastPasteField("source"); };

    state->updateSettings([](AppSettings& settings) { settings.historyPanelStyle = HistoryPanelStyle::clothesline; });
    ASSERT_TRUE(history.has_value());
    delegate->showHistoryPanel();
    history->onPaste(record("older"));
    EXPECT_EQ(source(), "history-clothesline");
    EXPECT_THAT(hides(), ElementsAre("复制历史 paste"));

    state->updateSettings([](AppSettings& settings) { settings.historyPanelStyle = HistoryPanelStyle::cursor; });
    history->onPasteDerived(record("older"));
    EXPECT_EQ(source(), "history-cursor-derived");

    delegate->toggleMenuBarDropdown();
    dropdown->callbacks.onPaste(record("older"));
    EXPECT_EQ(source(), "menu");
    EXPECT_FALSE(dropdown->visible);

    perform(binding(QuickAction::paste, QuickActionSource::all, 1));
    EXPECT_EQ(source(), "quickAction");
    EXPECT_EQ(keys->pastes.size(), 4u);
}

// A paste is traced from the key press or click that started it: a quick action keeps
// its hot key's press through the fetch of its record, whatever the main thread handles
// meanwhile, and a surface's paste takes the input being handled when it is asked for.
TEST_F(QuickActionTest, EveryPasteIsTracedFromTheInputThatStartedIt) {
    std::optional<HistoryPanelCallbacks> history;
    onHistoryContent = [&](HistoryPanelStyle, const HistoryPanelCallbacks& callbacks) { history = callbacks; };
    state->updateSettings([](AppSettings& settings) { settings.historyPanelStyle = HistoryPanelStyle::clothesline; });
    ASSERT_TRUE(history.has_value());

    windowServer->inputEventTime = clock->monotonicSeconds();
    delegate->performQuickAction(binding(QuickAction::paste, QuickActionSource::all, 1));
    windowServer->inputEventTime.reset(); // a timer fired before the record came
    clock->advance(0.04);
    settle();
    ASSERT_EQ(pasteLog.size(), 1u);
    EXPECT_EQ(lastPasteField("input"), "40ms");

    windowServer->inputEventTime = clock->monotonicSeconds() - 0.012;
    history->onPaste(record("older"));
    EXPECT_EQ(lastPasteField("input"), "12ms");

    windowServer->inputEventTime.reset();
    delegate->toggleMenuBarDropdown();
    dropdown->callbacks.onPaste(record("older"));
    EXPECT_EQ(lastPasteField("input"), "-");
}

} // namespace
} // namespace tavrilune::testing

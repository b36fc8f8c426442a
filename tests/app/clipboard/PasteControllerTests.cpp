#include "app/clipboard/PasteController.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/clipboard/ExternalApplicationTracker.h"
#include "app/platform/fake/FakeKeySynthesizer.h"
#include "tests/app/clipboard/ClipboardTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

using testing::application;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Result = PasteController::Result;

const RunningApplication kEditor = application(7, "org.example.Editor", "编辑器");
const RunningApplication kTerminal = application(8, "org.example.Terminal", "终端");
const RunningApplication kOwnPanel = application(3, testing::kOwnBundleIdentifier, "Tavrilune");

class PasteControllerTest : public testing::CoordinatorTest {
protected:
    PasteControllerTest() {
        windows->frontmost = kOwnPanel;
        controller = std::make_unique<PasteController>(
            *coordinator, PasteController::Dependencies{windows, keys, scheduler, clock}, testing::kOwnBundleIdentifier,
            [this](DiagnosticLogLevel level, std::string_view line) { traces.emplace_back(level, line); });
    }

    void paste(std::optional<RunningApplication> target, const ClipboardRecord& record = textRecord()) {
        // Started as a key press or click handler starts one.
        controller->paste(record, std::move(target), "quickAction", controller->currentInputEventTime(),
                          [this](Result result) { results.push_back(result); });
    }

    static ClipboardRecord textRecord() {
        return testing::recordFixture(Uuid{}, ClipboardKind::text, "hello", std::string("hello"));
    }

    std::vector<std::string> traceLines() const {
        std::vector<std::string> lines;
        for (const auto& [level, line] : traces) {
            lines.push_back(line);
        }
        return lines;
    }

    std::shared_ptr<FakeKeySynthesizer> keys = std::make_shared<FakeKeySynthesizer>();
    std::unique_ptr<PasteController> controller;
    std::vector<Result> results;
    std::vector<std::pair<DiagnosticLogLevel, std::string>> traces;
};

TEST_F(PasteControllerTest, TargetThatBecomesActivePastesWithAFullTraceLine) {
    windows->inputEventTime = clock->monotonicSeconds() - 0.035;
    paste(kEditor);
    EXPECT_THAT(windows->activationRequests, ElementsAre(kEditor));
    EXPECT_THAT(results, IsEmpty()) << "waiting for the activation";

    clock->advance(0.002);
    scheduler->runReady(); // the main-queue probe
    scheduler->advance(0.058);
    windows->becomeActive(kEditor);

    EXPECT_THAT(results, ElementsAre(Result::pasted()));
    EXPECT_THAT(keys->pastes, ElementsAre(kEditor));
    EXPECT_THAT(traces, ElementsAre(std::pair{DiagnosticLogLevel::info,
                                              std::string("result=pasted source=quickAction kind=text "
                                                          "target=org.example.Editor frontBefore=local.tavrilune "
                                                          "appActive=true input=35ms write=0ms activate=0ms "
                                                          "notified=60ms mainQueue=2ms total=60ms")}));
    EXPECT_EQ(board->string("public.utf8-plain-text"), "hello");

    scheduler->advance(1);
    EXPECT_EQ(results.size(), 1u) << "one outcome per paste";
    EXPECT_EQ(windows->observerCount(), 0u);
}

TEST_F(PasteControllerTest, TargetAlreadyInFrontIsPastedIntoAtOnce) {
    windows->frontmost = kEditor;
    paste(kEditor);
    EXPECT_THAT(results, ElementsAre(Result::pasted()));
    EXPECT_THAT(keys->pastes, ElementsAre(kEditor));
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].second,
              "result=pasted source=quickAction kind=text target=org.example.Editor frontBefore=org.example.Editor "
              "appActive=false input=- write=0ms activate=0ms alreadyFrontmost=0ms mainQueue=- total=0ms");
}

TEST_F(PasteControllerTest, TimeoutPastesOnlyIntoATargetThatIsInFrontByThen) {
    paste(kEditor);
    windows->frontmost = kEditor; // activated without a notification
    scheduler->advance(0.499);
    EXPECT_THAT(results, IsEmpty());
    scheduler->advance(0.001);
    EXPECT_THAT(results, ElementsAre(Result::pasted()));
    EXPECT_THAT(traceLines(), ElementsAre(::testing::HasSubstr(" frontmostAtTimeout=500ms ")));

    windows->frontmost = kOwnPanel;
    paste(kTerminal);
    scheduler->advance(0.5);
    EXPECT_EQ(results.back(), Result::activationFailed());
    EXPECT_THAT(keys->pastes, ElementsAre(kEditor)) << "no key strokes without an active target";
    EXPECT_THAT(traces.back().second, StartsWith("result=activationFailed "));
    EXPECT_THAT(traces.back().second, ::testing::HasSubstr(" timedOut=500ms "));
    EXPECT_EQ(traces.back().first, DiagnosticLogLevel::warn);
}

TEST_F(PasteControllerTest, TargetGoneDuringTheWaitIsNotPastedInto) {
    paste(kEditor);
    windows->terminatedWindows.insert(kEditor.window);
    windows->becomeActive(kEditor);
    EXPECT_THAT(results, ElementsAre(Result::activationFailed()));
    EXPECT_THAT(keys->pastes, IsEmpty());
}

TEST_F(PasteControllerTest, NewerPasteEndsTheOlderWaitSilently) {
    paste(kEditor);
    paste(kTerminal);
    windows->becomeActive(kEditor);
    scheduler->advance(0.3);
    EXPECT_THAT(results, IsEmpty());
    windows->becomeActive(kTerminal);
    EXPECT_THAT(results, ElementsAre(Result::pasted()));
    EXPECT_THAT(keys->pastes, ElementsAre(kTerminal));
    EXPECT_EQ(traces.size(), 1u) << "the superseded paste leaves no line";
}

TEST_F(PasteControllerTest, PasteEndsOnlyWhenItsStrokesAreOutAndItsTraceCoversTheirWait) {
    windows->frontmost = kEditor;
    keys->holdStrokes = true;
    paste(kEditor);
    clock->advance(0.4);
    EXPECT_THAT(results, IsEmpty()) << "the strokes still wait for a held key";
    EXPECT_THAT(traces, IsEmpty());

    keys->endStrokes(KeyStrokeOutcome::typed);
    EXPECT_THAT(results, ElementsAre(Result::pasted()));
    EXPECT_THAT(traceLines(), ElementsAre(EndsWith(" alreadyFrontmost=0ms mainQueue=- total=400ms")));
}

TEST_F(PasteControllerTest, NewerPasteDropsTheOlderPastesWaitingStrokes) {
    windows->frontmost = kEditor;
    keys->holdStrokes = true;
    paste(kEditor);
    paste(kEditor);
    EXPECT_EQ(keys->cancellations, 1);
    keys->endStrokes(KeyStrokeOutcome::typed);
    EXPECT_THAT(results, ElementsAre(Result::pasted()));
    EXPECT_THAT(keys->pastes, ElementsAre(kEditor));
    EXPECT_EQ(traces.size(), 1u) << "the superseded paste leaves no line";

    paste(kEditor);
    controller.reset();
    EXPECT_EQ(keys->cancellations, 2) << "strokes never outlive their controller";
}

TEST_F(PasteControllerTest, StrokesThatCouldNotBeTypedFailTheActivationAndKeepThePrompt) {
    windows->frontmost = kEditor;
    for (const KeyStrokeOutcome outcome :
         {KeyStrokeOutcome::requestFailed, KeyStrokeOutcome::targetGone, KeyStrokeOutcome::focusMoved}) {
        const std::string name(rawValue(outcome));
        SCOPED_TRACE(name);
        results.clear();
        traces.clear();
        keys->trusted = false;
        paste(kEditor); // shows the message in full and uses up the prompt
        keys->trusted = true;
        keys->outcome = outcome;
        paste(kEditor);
        keys->trusted = false;
        paste(kEditor);
        EXPECT_THAT(results, ElementsAre(Result::copiedNeedsPermission(results.front().prompted),
                                         Result::activationFailed(), Result::copiedNeedsPermission(false)));
        ASSERT_EQ(traces.size(), 3u);
        EXPECT_THAT(traces[1].second, StartsWith("result=activationFailed "));
        EXPECT_THAT(traces[1].second, HasSubstr(" alreadyFrontmost=0ms " + name + "=0ms "));
        EXPECT_EQ(traces[1].first, DiagnosticLogLevel::warn);
        EXPECT_EQ(board->string("public.utf8-plain-text"), "hello") << "the record stays on the clipboard";
    }
    EXPECT_THAT(keys->pastes, IsEmpty());
}

TEST_F(PasteControllerTest, TargetWithoutAPasteKeyEndsCopiedNotPasted) {
    windows->frontmost = kTerminal;
    keys->trusted = false;
    paste(kTerminal); // uses up the prompt
    keys->trusted = true;
    keys->outcome = KeyStrokeOutcome::noPasteKey;
    paste(kTerminal);
    keys->trusted = false;
    paste(kTerminal);
    EXPECT_THAT(results, ElementsAre(Result::copiedNeedsPermission(true), Result::copiedNoPasteKey(),
                                     Result::copiedNeedsPermission(false)))
        << "nothing went through, so the prompt stays used up";
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[1].first, DiagnosticLogLevel::warn);
    EXPECT_EQ(traces[1].second, "result=copied source=quickAction kind=text target=org.example.Terminal "
                                "frontBefore=org.example.Terminal appActive=false input=- write=0ms activate=0ms "
                                "alreadyFrontmost=0ms mainQueue=- total=0ms");
    EXPECT_THAT(keys->pastes, IsEmpty());
    EXPECT_EQ(board->string("public.utf8-plain-text"), "hello") << "the record stays on the clipboard";
}

TEST_F(PasteControllerTest, PastesThatEndBeforeTheWaitReportWhy) {
    const auto missingImage = testing::recordFixture(Uuid{}, ClipboardKind::image, "图片", std::nullopt, std::nullopt,
                                                     std::string("/nonexistent/x.png"));
    struct Case {
        const char* name;
        std::optional<RunningApplication> target;
        ClipboardRecord record;
        bool refusesActivation;
        Result expected;
        std::string traceStart;
    };
    const std::vector<Case> cases = {
        {"record data gone", kEditor, missingImage, false, Result::writeFailed(),
         "result=writeFailed source=quickAction kind=image target=org.example.Editor"},
        {"no target", std::nullopt, textRecord(), false, Result::copiedNoTarget(),
         "result=noTarget source=quickAction kind=text target=- "},
        {"this program as target", kOwnPanel, textRecord(), false, Result::copiedNoTarget(), "result=noTarget "},
        {"activation refused", kEditor, textRecord(), true, Result::activationFailed(), "result=activateRejected "},
    };
    windows->terminatedWindows.insert(99);
    for (const Case& c : cases) {
        results.clear();
        traces.clear();
        windows->refusesActivation = c.refusesActivation;
        paste(c.target, c.record);
        EXPECT_THAT(results, ElementsAre(c.expected)) << c.name;
        EXPECT_THAT(traceLines(), ElementsAre(StartsWith(c.traceStart))) << c.name;
    }
    results.clear();
    paste(application(99, "org.example.Gone"));
    EXPECT_THAT(results, ElementsAre(Result::copiedNoTarget())) << "terminated target";
    EXPECT_THAT(keys->pastes, IsEmpty());
    EXPECT_EQ(board->string("public.utf8-plain-text"), "hello") << "the record stays on the clipboard";
}

TEST_F(PasteControllerTest, MissingTrustIsReportedInFullOnceUntilAPasteGoesThrough) {
    keys->trusted = false;
    paste(kEditor);
    paste(kEditor);
    keys->trusted = true;
    windows->frontmost = kEditor;
    paste(kEditor);
    keys->trusted = false;
    paste(kEditor);
    EXPECT_THAT(results, ElementsAre(Result::copiedNeedsPermission(true), Result::copiedNeedsPermission(false),
                                     Result::pasted(), Result::copiedNeedsPermission(true)));
    EXPECT_THAT(traceLines()[0], StartsWith("result=needsPermission "));
    EXPECT_THAT(windows->activationRequests, ElementsAre(kEditor)) << "no activation without trust";
}

TEST_F(PasteControllerTest, InputLagCountsOnlyInputFromTheLastTenSeconds) {
    windows->frontmost = kEditor;
    struct Case {
        std::optional<double> age;
        std::string field;
    };
    for (const Case& c : {Case{0.0, "input=0ms"}, Case{9.9994, "input=9999ms"}, Case{10.0, "input=-"},
                          Case{-0.5, "input=-"}, Case{std::nullopt, "input=-"}}) {
        traces.clear();
        windows->inputEventTime = c.age ? std::optional(clock->monotonicSeconds() - *c.age) : std::optional<double>();
        paste(kEditor);
        EXPECT_THAT(traceLines(), ElementsAre(::testing::HasSubstr(" " + c.field + " "))) << c.field;
    }
}

TEST(PasteControllerMessages, EveryResultButPastedTellsTheUserInLinuxTerms) {
    EXPECT_EQ(PasteController::message(Result::pasted()), std::nullopt);
    EXPECT_EQ(PasteController::message(Result::copiedNoTarget()), "已复制，未找到仍在运行的目标应用，未自动粘贴。");
    EXPECT_EQ(PasteController::message(Result::activationFailed()),
              "已复制，但目标应用未能在超时内激活，未发送粘贴快捷键。");
    EXPECT_EQ(PasteController::message(Result::writeFailed()), "无法粘贴：原始数据不可用，或文件已被移动或删除。");
    EXPECT_EQ(PasteController::message(Result::copiedNoPasteKey()),
              "已复制，目标窗口没有可模拟的粘贴快捷键，请在其中手动粘贴。");
    EXPECT_EQ(PasteController::message(Result::copiedNeedsPermission(false)),
              "当前记录已复制，但自动粘贴仍需要 X 服务器提供 XTEST 扩展。");
    EXPECT_EQ(PasteController::message(Result::copiedNeedsPermission(true)),
              "自动粘贴需要 X 服务器提供 XTEST 扩展。当前记录已复制到剪贴板，可按 Ctrl+V 手动粘贴。");
}

TEST(ExternalApplicationTracker, RemembersTheLastOtherApplicationWhileItRuns) {
    auto windows = std::make_shared<FakeWindowServer>();
    ExternalApplicationTracker tracker(windows, testing::kOwnBundleIdentifier);
    EXPECT_EQ(tracker.currentExternalApplication(), std::nullopt);

    windows->becomeActive(kEditor);
    windows->becomeActive(kOwnPanel);
    EXPECT_EQ(tracker.currentExternalApplication(), kEditor) << "remembered while this program is in front";

    windows->frontmost = kTerminal; // in front without a notification
    EXPECT_EQ(tracker.currentExternalApplication(), kTerminal);
    windows->frontmost = kOwnPanel;
    EXPECT_EQ(tracker.currentExternalApplication(), kTerminal) << "the frontmost one is remembered too";

    windows->terminatedWindows.insert(kTerminal.window);
    EXPECT_EQ(tracker.currentExternalApplication(), std::nullopt);
}

} // namespace
} // namespace tavrilune

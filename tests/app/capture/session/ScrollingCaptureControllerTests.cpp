// A scrolling capture run by the controller over the real session and a synthetic page:
// the overlay steps aside, the hints follow the stream, and the stitched image or the
// earlier screenshot comes back.

#include <thread>

#include <gtest/gtest.h>

#include "app/platform/fake/FakeGlobalHotKeyBackend.h"
#include "app/platform/fake/FakeRegionFrameSource.h"
#include "tests/app/capture/scrolling/OffsetRegistrar.h"
#include "tests/app/capture/session/RecordingFixture.h"

namespace tavrilune::testing {
namespace {

using Phase = CaptureInteractionState;

constexpr std::int64_t kWidth = 120;
constexpr std::int64_t kHeight = 300;
// A region of the first screen, clear of the HUD's and the preview's places.
const ScreenshotRect kScrolledRegion{100, 400, kWidth, kHeight};

// A capture session that can scroll: the real scrolling session over a page the test
// moves, chrome that is never shown, and keys taken through a fake backend.
struct Scroller : Session {
    Scroller() {
        auto deps = dependencies();
        deps.recordingChrome = chrome;
        deps.scrollingFrames = source;
        deps.chromeKeys = keys;
        deps.makeScrollingSession = [this](std::function<void()> missing) {
            ++sessionsMade;
            moduleMissing.push_back(std::move(missing));
            auto made = std::make_unique<ScrollingCaptureSession>(
                ScrollingCaptureServices{source, registrar, executor, clock,
                                         [this](std::function<void()> job) { detached.push_back(std::move(job)); }});
            sampleQueues.push_back(made->sampleQueue());
            return made;
        };
        controller = std::make_unique<ScreenshotCaptureController>(std::move(deps));
        controller->attach({}, [this] { ++permissionCalls; });
        source->displayList = {{1, {0, 0, 1920, 1080}, 1, {0, 0, 1920, 1080}},
                               {2, {1920, 0, 1920, 1080}, 1, {1920, 0, 1920, 1080}}};
        const auto all = page.frame(0, page.height());
        source->setPage(page.width(), page.height(), all.rgba());
    }
    ~Scroller() {
        controller->cancel();
        settle();
    }

    // Frames waiting on the stream's queue are placed and their reports delivered; the
    // background jobs (joining the stream, joining the image) wait unless `all`.
    void deliver(bool all = true) {
        for (int round = 0; round < 100; ++round) {
            for (const auto& queue : sampleQueues) {
                queue->sync([] {});
            }
            bool ran = executor->drain() > 0;
            if (all) {
                std::vector<std::function<void()>> jobs = std::move(detached);
                detached.clear();
                for (auto& job : jobs) {
                    job();
                    ran = true;
                }
            }
            if (!ran) {
                return;
            }
        }
    }

    void settleAll() { deliver(true); }

    // Annotating kScrolledRegion with one rectangle, the capture begun and running.
    void begin() {
        annotate(kScrolledRegion);
        drag({120, 450}, {180, 550});
        EXPECT_EQ(controller->document()->annotations().size(), 1U);
        startScrolling();
    }

    // Begins the capture and lets its stream start once the screen has settled.
    void startScrolling() {
        controller->beginScrollingCapture();
        scheduler->advance(ScreenshotCaptureController::scrollingSettleSeconds);
        settleAll();
    }

    void frameAt(std::int64_t offset) {
        clock->advance(0.04);
        source->push(offset);
        settleAll();
    }

    std::string hint() const { return controller->scrolling()->statusHint().value_or(""); }
    std::string status() const { return controller->statusMessage().value_or(""); }

    scrollingtest::Page page = scrollingtest::textPage(7, kWidth, 3000);
    std::shared_ptr<FakeRegionFrameSource> source = std::make_shared<FakeRegionFrameSource>();
    std::shared_ptr<scrollingtest::OffsetRegistrar> registrar = std::make_shared<scrollingtest::OffsetRegistrar>();
    std::shared_ptr<FakeRecordingChrome> chrome = std::make_shared<FakeRecordingChrome>(calls);
    std::shared_ptr<FakeGlobalHotKeyBackend> keys = std::make_shared<FakeGlobalHotKeyBackend>();
    int sessionsMade = 0;
    // What each session made was told to call when its registration module is missing.
    std::vector<std::function<void()>> moduleMissing;
    // Frames are placed on these, one for each session made.
    std::vector<std::shared_ptr<SerialQueue>> sampleQueues;
};

TEST(ScrollingCaptureBegin, RefusesOutsideAnnotatingOnALongImageAndWithAnUnfinishedText) {
    {
        Scroller s;
        s.open();
        s.controller->beginScrollingCapture();
        EXPECT_EQ(s.controller->phase(), Phase::selecting);
        EXPECT_EQ(s.sessionsMade, 0);
    }
    {
        Scroller s;
        s.annotate(kScrolledRegion);
        s.controller->setLongImageSession(true);
        s.controller->beginScrollingCapture();
        EXPECT_EQ(s.status(), "当前已是长图，请完成或取消后再试。");
        EXPECT_EQ(s.controller->phase(), Phase::annotating);
        EXPECT_FALSE(s.controller->scrolling()->statusHint().has_value());
    }
    {
        Scroller s;
        s.annotate(kScrolledRegion);
        s.controller->document()->selectAnnotationTool(QStringLiteral("text"));
        s.click({150, 500}, {150, 500});
        s.controller->document()->updateTextDraft(QStringLiteral("ni"));
        s.textInput->markedText = true;
        s.controller->setPickingColor(true);
        s.controller->beginScrollingCapture();
        EXPECT_FALSE(s.controller->isPickingColor());
        EXPECT_FALSE(s.controller->recording()->popoverShown());
        EXPECT_EQ(s.controller->phase(), Phase::annotating);
        EXPECT_TRUE(s.controller->document()->textDraft().has_value());
        EXPECT_EQ(s.sessionsMade, 0);
    }
}

TEST(ScrollingCaptureBegin, StepsAsideAndTheHintsFollowTheStream) {
    Scroller s;
    s.begin();
    EXPECT_EQ(s.controller->phase(), Phase::scrollingCapture);
    EXPECT_TRUE(s.panel->ignoresMouseEvents());
    EXPECT_EQ(s.chrome->ringFrames, (std::vector<ScreenshotRect>{{97, 397, 126, 306}}));
    EXPECT_EQ(s.chrome->hudFrames, (std::vector<ScreenshotRect>{{780, 972, 360, 84}}));
    EXPECT_EQ(s.chrome->previewFrames, (std::vector<ScreenshotRect>{{232, 410, 148, 280}}));
    EXPECT_NE(std::find(s.calls->begin(), s.calls->end(), "chrome.previewContent"), s.calls->end());
    EXPECT_TRUE(s.keys->registeredIDs().empty()) << "the HUD takes the keys";
    EXPECT_TRUE(s.source->isStreaming());
    EXPECT_EQ(s.hint(), "请向下滚动；若速度过快，检测会暂停并提示回滚恢复重叠");

    s.frameAt(0);
    EXPECT_EQ(s.controller->scrolling()->stripCount(), 1);
    EXPECT_EQ(s.controller->scrolling()->hudStatus(), "长截图 · 滚动内容");
    ASSERT_TRUE(s.controller->scrolling()->previewImage().has_value());
    EXPECT_EQ(s.controller->scrolling()->previewImage()->width(), 96);

    // Return before anything new: the capture goes on with that hint until a strip is
    // joined.
    s.controller->finishScrollingCapture(false);
    EXPECT_EQ(s.hint(), "还没有捕获到新增内容，请先向下滚动");
    s.frameAt(100);
    EXPECT_EQ(s.controller->scrolling()->stripCount(), 2);
    EXPECT_EQ(s.hint(), "请均匀向下滚动，保持选区重叠");
    EXPECT_EQ(s.controller->scrolling()->hudStatus(), "已捕获 2 段 · 约 400px");

    s.frameAt(1000);
    EXPECT_EQ(s.hint(), "检测到内容缺口 — 请向上回滚到刚才位置，重合后再慢一些向下");
    s.controller->finishScrollingCapture(false);
    EXPECT_EQ(s.hint(), "仍有内容缺口 — 请向上回滚到刚才位置，重合后再完成");
    EXPECT_EQ(s.controller->phase(), Phase::scrollingCapture);
    s.frameAt(150);
    EXPECT_EQ(s.hint(), "重叠已恢复，可以继续向下滚动");
    s.frameAt(300);
    EXPECT_EQ(s.hint(), "请均匀向下滚动，保持选区重叠");
}

TEST(ScrollingCaptureFinish, StitchesThePageIntoTheSessionImageCentredOnTheScreen) {
    Scroller s;
    s.begin();
    for (std::int64_t offset : {0, 200, 400, 600}) {
        s.frameAt(offset);
    }
    s.controller->finishScrollingCapture(false);
    EXPECT_EQ(s.controller->phase(), Phase::exporting);
    EXPECT_EQ(s.status(), "正在拼接长图…");
    EXPECT_EQ(s.controller->scrolling()->hudStatus(), "正在拼接…");
    s.settleAll();

    EXPECT_EQ(s.controller->phase(), Phase::annotating);
    ASSERT_TRUE(s.controller->screenImage().has_value());
    const QImage& image = *s.controller->screenImage();
    EXPECT_EQ(image.size(), QSize(kWidth, 900));
    // 120 × 900 pixels on 1920 × 1080: 72 % of the height, centred.
    ASSERT_TRUE(s.controller->selection()->rect().has_value());
    const ScreenshotRect shown = *s.controller->selection()->rect();
    EXPECT_NEAR(shown.width, 103.68, 1e-9);
    EXPECT_NEAR(shown.height, 777.6, 1e-9);
    EXPECT_NEAR(shown.midX(), 960, 1e-9);
    EXPECT_NEAR(shown.midY(), 540, 1e-9);
    EXPECT_TRUE(s.controller->isLongImageSession());
    EXPECT_TRUE(s.controller->document()->annotations().empty());
    EXPECT_FALSE(s.controller->document()->canUndo());
    EXPECT_FALSE(s.source->isStreaming());
    EXPECT_FALSE(s.controller->statusMessage().has_value());
    EXPECT_FALSE(s.controller->scrolling()->statusHint().has_value());
    EXPECT_NE(std::find(s.calls->begin(), s.calls->end(), "panel.restore"), s.calls->end());
    EXPECT_TRUE(s.chrome->hud.isNull());
    EXPECT_TRUE(s.chrome->preview.isNull());
    EXPECT_FALSE(s.source->isStreaming());

    // A long image is never scrolled again.
    s.controller->beginScrollingCapture();
    EXPECT_EQ(s.status(), "当前已是长图，请完成或取消后再试。");
}

TEST(ScrollingCaptureFinish, TheLimitFinishesAtOnceAndSaysTheImageWasCut) {
    Scroller s;
    s.begin();
    s.frameAt(0);
    s.controller->finishScrollingCapture(true);
    s.settleAll();
    EXPECT_EQ(s.controller->phase(), Phase::annotating);
    EXPECT_TRUE(s.controller->isLongImageSession());
    EXPECT_EQ(s.status(), "已达最大高度，已截取当前内容");
}

TEST(ScrollingCaptureCancel, EscapeWhileStitchingBringsBackTheScreenshotAndDropsTheResult) {
    Scroller s;
    s.begin();
    const QImage before = *s.controller->screenImage();
    s.frameAt(0);
    s.frameAt(200);
    s.controller->finishScrollingCapture(false);
    s.controller->cancelScrollingCapture();
    EXPECT_EQ(s.controller->phase(), Phase::annotating);
    EXPECT_EQ(s.status(), "已取消长截图");
    s.settleAll();
    EXPECT_EQ(s.controller->phase(), Phase::annotating);
    EXPECT_EQ(s.status(), "已取消长截图");
    EXPECT_FALSE(s.controller->isLongImageSession());
    EXPECT_EQ(*s.controller->screenImage(), before);
    EXPECT_EQ(s.controller->selection()->rect(), kScrolledRegion);
    EXPECT_EQ(s.controller->document()->annotations().size(), 1U);
}

TEST(ScrollingCaptureBegin, AMissingRegistrationModuleIsSaidInTheHUDOfItsOwnCaptureAndStays) {
    const std::string missing = "当前版本缺少长截图配准模块，只能按行特征拼接，相似的行可能对不齐";
    Scroller s;
    s.begin();
    ASSERT_EQ(s.moduleMissing.size(), 1U);
    s.frameAt(0);
    std::thread([&] { s.moduleMissing[0](); }).join();
    s.deliver();
    EXPECT_EQ(s.hint(), missing);
    s.frameAt(100);
    EXPECT_EQ(s.controller->scrolling()->stripCount(), 2);
    EXPECT_EQ(s.hint(), missing) << "a joined strip keeps the notice";

    s.controller->cancelScrollingCapture();
    s.startScrolling();
    s.moduleMissing[0]();
    s.deliver();
    EXPECT_EQ(s.hint(), "请向下滚动；若速度过快，检测会暂停并提示回滚恢复重叠") << "an ended capture's notice";
}

TEST(ScrollingCaptureCancel, ReportsOfACancelledCaptureChangeNothingAfterANewBegin) {
    Scroller s;
    s.begin();
    s.clock->advance(0.04);
    s.source->push(0);
    s.controller->cancelScrollingCapture();
    s.startScrolling();
    EXPECT_EQ(s.controller->phase(), Phase::scrollingCapture);
    EXPECT_EQ(s.controller->scrolling()->stripCount(), 0);
    EXPECT_EQ(s.hint(), "请向下滚动；若速度过快，检测会暂停并提示回滚恢复重叠");
}

TEST(ScrollingCaptureFail, AStartWithoutADisplayRestoresTheSessionWithTheReason) {
    Scroller s;
    s.source->displayList.clear();
    s.begin();
    EXPECT_EQ(s.controller->phase(), Phase::annotating);
    EXPECT_EQ(s.status(), "无法定位用于长截图的显示器。");
    EXPECT_EQ(s.controller->selection()->rect(), kScrolledRegion);
    EXPECT_EQ(s.controller->document()->annotations().size(), 1U);
    EXPECT_NE(std::find(s.calls->begin(), s.calls->end(), "panel.restore"), s.calls->end());
}

// The stream fails; its session is still being stopped when the next event comes.
struct FailingScroller : Scroller {
    FailingScroller() {
        begin();
        frameAt(0);
        frameAt(200);
        source->failStream("与 X 服务器的连接已断开");
        deliver(false);
        EXPECT_EQ(controller->phase(), Phase::scrollingCapture);
    }
};

TEST(ScrollingCaptureFail, ACancelDuringTheFailingStopKeepsTheRestoredSession) {
    FailingScroller s;
    s.controller->cancelScrollingCapture();
    s.settleAll();
    EXPECT_EQ(s.controller->phase(), Phase::annotating);
    EXPECT_EQ(s.status(), "已取消长截图");
    EXPECT_EQ(s.controller->selection()->rect(), kScrolledRegion);
    EXPECT_EQ(s.controller->document()->annotations().size(), 1U);
}

TEST(ScrollingCaptureFail, AFinishDuringTheFailingStopIsRefusedAndTheSessionComesBackOnce) {
    // Outlives the session, whose document still signals while it is taken down.
    int restores = 0;
    FailingScroller s;
    QObject::connect(s.controller->document(), &ScreenshotAnnotationDocument::annotationsChanged, [&] { ++restores; });
    s.controller->finishScrollingCapture(false);
    EXPECT_EQ(s.controller->phase(), Phase::scrollingCapture);
    s.settleAll();
    EXPECT_EQ(s.controller->phase(), Phase::annotating);
    EXPECT_EQ(s.status(), "与 X 服务器的连接已断开");
    EXPECT_FALSE(s.controller->isLongImageSession());
    EXPECT_EQ(s.controller->selection()->rect(), kScrolledRegion);
    EXPECT_EQ(restores, 1);
}

TEST(ScrollingCaptureFail, TheGeneralCancelDuringTheFailingStopStaysIdle) {
    FailingScroller s;
    s.controller->cancel();
    s.settleAll();
    EXPECT_EQ(s.controller->phase(), Phase::idle);
}

TEST(ScrollingCaptureFail, ANewCaptureAfterCancellingAFailingOneRunsOn) {
    FailingScroller s;
    s.controller->cancelScrollingCapture();
    s.startScrolling();
    EXPECT_EQ(s.controller->phase(), Phase::scrollingCapture);
    EXPECT_TRUE(s.source->isStreaming());
    s.frameAt(0);
    EXPECT_EQ(s.controller->scrolling()->stripCount(), 1);
}

TEST(ScrollingCaptureChrome, ASelectionOverTheOnlyScreenShowsNoHUDAndTakesTheKeys) {
    Scroller s;
    s.desktop->screenList.resize(1);
    s.annotate({0, 0, 1920, 1080});
    s.startScrolling();
    EXPECT_TRUE(s.chrome->hudFrames.empty());
    EXPECT_TRUE(s.chrome->previewFrames.empty());
    EXPECT_EQ(s.keys->registeredIDs(), (std::vector<std::uint32_t>{36, 76, 53}));
    s.keys->press(53);
    s.keys->deliverPresses();
    EXPECT_EQ(s.controller->phase(), Phase::annotating);
    EXPECT_EQ(s.status(), "已取消长截图");
    EXPECT_TRUE(s.keys->registered().empty());
}

TEST(ScrollingCaptureGeometry, TheDisplayIsTheOneOfTheScreenFrame) {
    const std::vector<RegionDisplay> displays{{1, {}, 1, {0, 0, 1440, 900}}, {2, {}, 2, {1440, 0, 1920, 1080}}};
    EXPECT_EQ(ScreenshotCaptureController::scrollingDisplayID({1440, 0, 1920, 1080}, displays), 2U);
    EXPECT_EQ(ScreenshotCaptureController::scrollingDisplayID({1500, 100, 10, 10}, displays), 2U);
    EXPECT_EQ(ScreenshotCaptureController::scrollingDisplayID({9000, 0, 10, 10}, displays), 1U);
    EXPECT_EQ(ScreenshotCaptureController::scrollingDisplayID({0, 0, 10, 10}, {}), 1U);
}

} // namespace
} // namespace tavrilune::testing

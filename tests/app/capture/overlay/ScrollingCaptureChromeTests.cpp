// The scrolling-capture HUD and stitch preview over a controller of doubles, kept in
// build/test-renders/.

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>

#include "app/capture/overlay/QtRecordingChrome.h"
#include "app/platform/fake/FakePanelWindowSystem.h"
#include "tests/app/capture/session/RecordingFixture.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

using testing::Recorder;

class ScrollingChromeRenders : public test::ThemedControlTest {
protected:
    ScrollingChromeRenders() {
        chrome_.setController(recorder_.controller.get());
        recorder_.annotate({100, 400, 120, 300});
    }

    // The HUD in the controller's state, its title, and whether the finish button and the
    // hint show.
    void renderHUD(const QString& state) {
        std::unique_ptr<QWindow> panel = chrome_.showScrollingHUD({100, 100, 360, 84});
        auto* window = dynamic_cast<QQuickWindow*>(panel.get());
        ASSERT_NE(window, nullptr);
        QQuickItem& root = *window->contentItem()->childItems().front();
        title_ = test::child(root, "title")->property("text").toString();
        finishShown_ = test::item(root, "finish")->isVisible();
        hintShown_ = test::item(root, "hint")->isVisible();
        window->setColor(QColor(128, 128, 128));
        keep(window->grabWindow(), QStringLiteral("scrolling-hud-") + state);
    }

    Recorder recorder_;
    std::shared_ptr<FakePanelWindowSystem> windows_ = std::make_shared<FakePanelWindowSystem>();
    QtRecordingChrome chrome_{windows_, {}, nullptr};
    QString title_;
    bool finishShown_ = false;
    bool hintShown_ = false;
};

TEST_P(ScrollingChromeRenders, TheHUDSaysWhatWasTakenAndHidesFinishWhileStitching) {
    ScreenshotCaptureController& controller = *recorder_.controller;
    controller.setPhase(CaptureInteractionState::scrollingCapture);
    controller.scrolling()->setStatusHint("请向下滚动；若速度过快，检测会暂停并提示回滚恢复重叠");
    controller.scrolling()->setProgress(1, 300);
    renderHUD(QStringLiteral("first"));
    EXPECT_EQ(title_, QStringLiteral("长截图 · 滚动内容"));
    EXPECT_TRUE(finishShown_);
    EXPECT_TRUE(hintShown_);

    controller.scrolling()->setProgress(4, -5);
    renderHUD(QStringLiteral("four"));
    EXPECT_EQ(title_, QStringLiteral("已捕获 4 段 · 约 0px"));

    controller.setPhase(CaptureInteractionState::exporting);
    renderHUD(QStringLiteral("stitching"));
    EXPECT_EQ(title_, QStringLiteral("正在拼接…"));
    EXPECT_FALSE(finishShown_);
    EXPECT_FALSE(hintShown_);
}

TEST_P(ScrollingChromeRenders, ThePreviewShowsTheImageAsWideAsItCanScrolledToItsEnd) {
    ScreenshotCaptureController& controller = *recorder_.controller;
    controller.setPhase(CaptureInteractionState::scrollingCapture);
    std::unique_ptr<QWindow> panel = chrome_.showScrollPreview({300, 400, 148, 280});
    auto* window = dynamic_cast<QQuickWindow*>(panel.get());
    ASSERT_NE(window, nullptr);
    std::unique_ptr<QObject> content = chrome_.hostScrollPreview(*panel);
    ASSERT_NE(content, nullptr);
    auto& root = static_cast<QQuickItem&>(*content);
    window->setColor(QColor(128, 128, 128));
    keep(window->grabWindow(), QStringLiteral("scrolling-preview-empty"));

    QImage tall(96, 4800, QImage::Format_RGBA8888);
    for (int y = 0; y < tall.height(); ++y) {
        const QColor band = y < 4700 ? QColor(40, 120, 200) : QColor(230, 90, 40);
        for (int x = 0; x < tall.width(); ++x) {
            tall.setPixelColor(x, y, band);
        }
    }
    controller.scrolling()->setPreviewImage(tall);
    controller.scrolling()->setProgress(3, 4800);
    const QImage shown = window->grabWindow();
    keep(shown, QStringLiteral("scrolling-preview-tall"));
    QQuickItem* picture = test::item(root, "previewImage");
    EXPECT_DOUBLE_EQ(picture->width(), 128);
    EXPECT_DOUBLE_EQ(picture->height(), 6400);
    auto* scroller = test::item(root, "previewScroller");
    EXPECT_DOUBLE_EQ(scroller->property("contentY").toDouble(), 6401 - scroller->height());

    controller.scrolling()->setPreviewImage(QImage(0, 10, QImage::Format_RGBA8888));
    EXPECT_DOUBLE_EQ(picture->height(), 1);
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, ScrollingChromeRenders, ::testing::Values(AppTheme::paper, AppTheme::ink),
                         test::themeTestName);

} // namespace
} // namespace tavrilune

#include "app/capture/session/ScreenshotScrolling.h"

#include <QImage>
#include <QSize>
#include <QVariant>
#include <gtest/gtest.h>

namespace tavrilune::testing {
namespace {

TEST(ScreenshotScrolling, TheHUDCountsStripsAndHeightUntilTheStitch) {
    ScreenshotScrolling scrolling;
    int changes = 0;
    QObject::connect(&scrolling, &ScreenshotScrolling::hudStatusChanged, [&] { ++changes; });
    struct Step {
        int strips;
        int height;
        const char* expected;
    };
    for (const Step& step : {Step{0, 0, "长截图 · 滚动内容"}, Step{1, 900, "长截图 · 滚动内容"},
                             Step{5, 4210, "已捕获 5 段 · 约 4210px"}, Step{2, -40, "已捕获 2 段 · 约 0px"}}) {
        scrolling.setProgress(step.strips, step.height);
        EXPECT_EQ(scrolling.hudStatus(), step.expected);
    }
    EXPECT_EQ(scrolling.property("stripCount").toInt(), 2);
    EXPECT_EQ(scrolling.property("estimatedHeight").toInt(), -40);
    scrolling.setStitching(true);
    scrolling.setStitching(true);
    EXPECT_EQ(scrolling.property("hudStatus").toString(), QStringLiteral("正在拼接…"));
    EXPECT_EQ(changes, 4) << "one for each real change";
}

TEST(ScreenshotScrolling, HintAndPreviewReadAsEmptyWithoutOneAndResetClearsAll) {
    ScreenshotScrolling scrolling;
    int previews = 0;
    QObject::connect(&scrolling, &ScreenshotScrolling::previewImageChanged, [&] { ++previews; });
    EXPECT_EQ(scrolling.property("statusHint").toString(), QString());
    EXPECT_TRUE(scrolling.property("previewImage").value<QImage>().isNull());
    EXPECT_EQ(scrolling.property("previewSize").toSize(), QSize());

    QImage strip(96, 400, QImage::Format_RGBA8888);
    strip.fill(Qt::blue);
    scrolling.setPreviewImage(strip);
    scrolling.setPreviewImage(strip);
    EXPECT_EQ(previews, 2) << "every new frame of the preview redraws";
    EXPECT_EQ(scrolling.property("previewSize").toSize(), QSize(96, 400));
    scrolling.setStatusHint("请向下滚动");
    scrolling.setProgress(3, 1200);

    scrolling.reset();
    EXPECT_EQ(scrolling.stripCount(), 0);
    EXPECT_EQ(scrolling.statusHint(), std::nullopt);
    EXPECT_EQ(scrolling.previewImage(), std::nullopt);
    scrolling.reset();
    EXPECT_EQ(previews, 3) << "clearing an absent preview signals nothing";
}

} // namespace
} // namespace tavrilune::testing

#include <QColor>

#include <gtest/gtest.h>

#include "tests/app/capture/session/CaptureSessionFixture.h"

namespace tavrilune::testing {
namespace {

constexpr const char* kDisplay = "1920x1080@1x";
constexpr const char* kNoPreview = "无法生成马赛克预览。";
constexpr ScreenshotRect kStyledRegion{100, 100, 800, 600};

const ScreenshotStyle& storedStyle(const Session& s) { return s.store->settings().screenshotStyle; }

// A session with a state store, annotating kStyledRegion.
struct Styling : Session {
    Styling() {
        withStore();
        annotate(kStyledRegion);
        settingsUpdates = 0;
    }
};

// A screen far too wide for a pixelated copy: one block a column would not fit a bitmap.
struct UnsampledScreen : Session {
    UnsampledScreen() {
        desktop->screenList = {screenAt(1, 0, 40'000'000, 1080)};
        grabber->screenList = {{desktop->screenList.front(), {}, 1}};
    }
};

TEST(SessionStyle, SizesAreClampedAndStoredWithTheDisplaysSizes) {
    struct Case {
        double requested;
        double stored;
    };
    for (const Case& c : {Case{0, 0.0025}, Case{1, 0.05}}) {
        SCOPED_TRACE(c.requested);
        Styling s;
        s.controller->document()->updateStrokeWidth(c.requested);
        EXPECT_EQ(s.controller->document()->strokeWidthNormalized(), c.stored);
        EXPECT_EQ(storedStyle(s).strokeWidthNormalized, c.stored);
        EXPECT_EQ(storedStyle(s).toolSizesByDisplay.at(kDisplay).strokeWidthNormalized, c.stored);
        EXPECT_EQ(s.settingsUpdates, 1);
    }
    Styling s;
    s.controller->document()->updateSessionCornerRadius(150);
    EXPECT_EQ(storedStyle(s).cornerRadius, 120);
    s.controller->document()->updateTextFontSize(0.5);
    EXPECT_EQ(storedStyle(s).toolSizesByDisplay.at(kDisplay).textFontNormalized, 0.09);
    s.controller->document()->updateRectangleCornerRadius(-3);
    EXPECT_EQ(storedStyle(s).rectangleCornerRadius, 0);
    EXPECT_EQ(s.settingsUpdates, 3);
}

TEST(SessionStyle, TheFontSizeReachesAnOpenTextBoxAtOnce) {
    Styling s;
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    s.click({300, 500}, {300, 500});
    s.controller->document()->updateTextFontSize(0.05);
    EXPECT_EQ(s.controller->document()->textDraft()->fontSizeNormalized, 0.05);
    EXPECT_TRUE(s.controller->document()->annotations().empty());
}

TEST(SessionStyle, TheMosaicBlockSizeChangesOnlyWithItsPreview) {
    Styling s;
    s.controller->document()->updateMosaicBlockSize(3);
    EXPECT_EQ(s.controller->document()->mosaicBlockSize(), 6);
    EXPECT_EQ(storedStyle(s).mosaicBlockSize, 6);
    ASSERT_TRUE(s.controller->document()->mosaicPreviewImage());
    EXPECT_EQ(s.controller->document()->mosaicPreviewImage()->size(), QSize(320, 180));

    UnsampledScreen wide;
    wide.withStore();
    wide.annotate(kStyledRegion);
    wide.settingsUpdates = 0;
    wide.controller->document()->updateMosaicBlockSize(20);
    EXPECT_EQ(wide.controller->document()->mosaicBlockSize(), ScreenshotStyle::defaultMosaicBlockSize);
    EXPECT_EQ(wide.controller->statusMessage(), kNoPreview);
    EXPECT_EQ(wide.settingsUpdates, 0);
    wide.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::mosaic);
    EXPECT_EQ(wide.controller->document()->annotationTool(), ScreenshotAnnotationKind::rectangle);
}

TEST(SessionStyle, ARememberedMosaicToolWithoutPreviewStartsOnTheRectangleSilently) {
    UnsampledScreen s;
    AppState& store = s.withStore();
    store.updateSettings(
        [](AppSettings& settings) { settings.screenshotStyle.lastAnnotationTool = ScreenshotAnnotationKind::mosaic; });
    s.settingsUpdates = 0;
    s.annotate(kStyledRegion);
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::annotating);
    EXPECT_EQ(s.controller->document()->annotationTool(), ScreenshotAnnotationKind::rectangle);
    EXPECT_EQ(s.controller->statusMessage(), std::nullopt);
    EXPECT_EQ(store.settings().screenshotStyle.lastAnnotationTool, ScreenshotAnnotationKind::mosaic);

    Styling sampled;
    sampled.store->updateSettings(
        [](AppSettings& settings) { settings.screenshotStyle.lastAnnotationTool = ScreenshotAnnotationKind::mosaic; });
    sampled.annotate(kStyledRegion);
    EXPECT_EQ(sampled.controller->document()->annotationTool(), ScreenshotAnnotationKind::mosaic);
    EXPECT_TRUE(sampled.controller->document()->mosaicPreviewImage());
}

TEST(SessionStyle, ALongImagesMosaicPreviewLiesUnderTheSelectionTheRightWayUp) {
    // The long image: red above, blue below.
    QImage longImage(400, 1200, QImage::Format_RGB32);
    longImage.fill(Qt::red);
    for (int y = 600; y < 1200; ++y) {
        for (int x = 0; x < 400; ++x) {
            longImage.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    Session s;
    s.controller->start(false);
    s.grabber->answer(longImage);
    s.controller->selectWindow({100, 100, 400, 300});
    s.controller->setLongImageSession(true);
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::mosaic);
    ASSERT_TRUE(s.controller->document()->mosaicPreviewImage());
    const QImage& preview = *s.controller->document()->mosaicPreviewImage();
    EXPECT_EQ(preview.size(), QSize(1920, 1080));
    // The selection's top edge is 680 rows down the screen-sized image.
    EXPECT_EQ(QColor(preview.pixel(300, 690)), QColor(Qt::red));
    EXPECT_EQ(QColor(preview.pixel(300, 970)), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(preview.pixel(300, 670)), 0);
    EXPECT_EQ(qAlpha(preview.pixel(300, 990)), 0);
    EXPECT_EQ(qAlpha(preview.pixel(90, 800)), 0);
}

TEST(SessionStyle, OnlyAToolOtherThanTheRememberedOneIsStored) {
    Styling s;
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::rectangle);
    EXPECT_EQ(s.settingsUpdates, 0);
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::arrow);
    EXPECT_EQ(s.settingsUpdates, 1);
    EXPECT_EQ(storedStyle(s).lastAnnotationTool, ScreenshotAnnotationKind::arrow);
}

TEST(SessionStyle, AWheelColourBecomesASeventhSwatchThatStays) {
    const ScreenshotAnnotationColor wheel(0x123456);
    Styling s;
    s.controller->document()->updateAnnotationColor(QStringLiteral("#123456"));
    auto swatches = s.controller->document()->annotationColorSwatches();
    ASSERT_EQ(swatches.size(), 7u);
    EXPECT_EQ(swatches.back(), wheel);
    s.controller->document()->updateAnnotationColor(ScreenshotAnnotationColor::green());
    swatches = s.controller->document()->annotationColorSwatches();
    EXPECT_EQ(swatches.size(), 7u);
    EXPECT_EQ(s.controller->document()->annotationColor(), ScreenshotAnnotationColor::green());
    EXPECT_EQ(storedStyle(s).customAnnotationColor, wheel);
    EXPECT_EQ(storedStyle(s).annotationColor, ScreenshotAnnotationColor::green());
}

TEST(SessionStyle, AColourRecoloursANewTextsDraftButCommitsAnOpenedOneFirst) {
    const ScreenshotAnnotationColor blue = ScreenshotAnnotationColor::blue();
    Styling s;
    s.drag({200, 600}, {300, 500});
    const ScreenshotAnnotation rectangle = s.controller->document()->annotations().front();
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    s.click({500, 300}, {500, 300});
    s.controller->document()->updateTextDraft(QStringLiteral("说明"));
    s.controller->document()->updateAnnotationColor(blue);
    EXPECT_EQ(s.controller->document()->textDraft()->color, blue);
    EXPECT_EQ(s.controller->document()->annotations(), std::vector{rectangle});

    ASSERT_TRUE(s.controller->document()->commitTextDraft());
    const Uuid textID = s.controller->document()->annotations().back().id;
    ASSERT_TRUE(s.controller->handleAnnotatingDoubleClick({510, 290}));
    s.controller->document()->updateTextDraft(QStringLiteral("说明文字"));
    s.controller->document()->updateAnnotationColor(ScreenshotAnnotationColor::green());
    EXPECT_EQ(s.controller->document()->textDraft(), std::nullopt);
    const ScreenshotAnnotation text = s.controller->document()->annotations().back();
    EXPECT_EQ(text.id, textID);
    EXPECT_EQ(text.text, "说明文字");
    EXPECT_EQ(text.color, ScreenshotAnnotationColor::green());
    EXPECT_EQ(s.controller->document()->annotations().front().color, rectangle.color);
}

TEST(SessionStyle, AChangeIsTheNextSessionsStartingStyle) {
    Styling s;
    s.controller->document()->updateStrokeWidth(0.03);
    s.controller->document()->updateAnnotationColor(ScreenshotAnnotationColor::purple());
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::pen);
    s.controller->document()->updateSessionContentPadding(40);
    s.controller->document()->toggleNumberedText();
    s.controller->cancel();

    s.annotate(kStyledRegion);
    EXPECT_EQ(s.controller->document()->strokeWidthNormalized(), 0.03);
    EXPECT_EQ(s.controller->document()->annotationColor(), ScreenshotAnnotationColor::purple());
    EXPECT_EQ(s.controller->document()->annotationTool(), ScreenshotAnnotationKind::pen);
    EXPECT_EQ(s.controller->document()->liveContentPadding(), 40);
    EXPECT_TRUE(s.controller->document()->numberedTextEnabled());
}

} // namespace
} // namespace tavrilune::testing

// The overlay's real root over a controller on doubles, driven through the controller's
// own operations, read back from offscreen renders.

#include <cstdlib>

#include <gtest/gtest.h>

#include "app/capture/render/ScreenshotRenderSnapshot.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "tests/app/capture/overlay/OverlayTestSupport.h"

namespace tavrilune {
namespace {

using test::at;
using test::near;
using testing::dimmed;
using testing::kBase;
using testing::OverlayScene;

QColor accent() { return PanelDesign::toQColor(PanelTheme::current().palette.accent); }

bool visible(QQuickItem& root, const char* name) { return test::item(root, name)->isVisible(); }

TEST(OverlayComposition, DimmingKeepsHalfOutsideLessInThePaddingRingAndNothingInside) {
    OverlayScene scene;
    scene.annotate({200, 150, 300, 200});
    scene.controller().document()->updateSessionContentPadding(24);
    QImage image = scene.grab();
    EXPECT_TRUE(near(at(image, {50, 50}), dimmed(kBase, 0.5), 2));
    EXPECT_TRUE(near(at(image, {188, 200}), dimmed(kBase, 0.225), 2));
    EXPECT_TRUE(near(at(image, {350, 200}), kBase, 1));
    test::keepRender(image, QStringLiteral("overlay-padding-ring"));

    // Even a ring of 0.6 points lightens the pixel beside the selection; at 0.5 there is none.
    scene.controller().document()->updateSessionContentPadding(0.6);
    image = scene.grab();
    EXPECT_TRUE(visible(scene.root(), "dimmingRing"));
    EXPECT_GT(at(image, {199, 200}).red(), dimmed(kBase, 0.5).red() + 10);
    scene.controller().document()->updateSessionContentPadding(0.5);
    image = scene.grab();
    EXPECT_FALSE(visible(scene.root(), "dimmingRing"));
    EXPECT_FALSE(visible(scene.root(), "paddingOutline"));
    EXPECT_TRUE(near(at(image, {199, 200}), dimmed(kBase, 0.5), 2));
}

TEST(OverlayComposition, TheHoveredElementIsOutlinedAndCutOutInsteadOfItsWindow) {
    OverlayScene scene;
    scene.session.windowList->windows = {
        {21, 99, true, {100, OverlayScene::height - 400.0, 400, 300}}}; // view (100, 100) to (500, 400)
    scene.open();
    QImage image = scene.grab();
    EXPECT_TRUE(near(at(image, {300, 250}), dimmed(kBase, 0.5), 2)) << "nothing hovered: all dimmed";

    scene.move({300, 250});
    image = scene.grab();
    EXPECT_TRUE(near(at(image, {100, 100}), accent(), 2)) << "the window's square corner is outlined";
    EXPECT_TRUE(near(at(image, {150, 150}), kBase, 1));

    scene.session.scheduler->advance(0.14);
    ASSERT_EQ(scene.session.detection->pending.size(), 1U);
    scene.session.detection->answer(OverlayScene::desktopRect({250, 200, 100, 60}));
    image = scene.grab();
    test::keepRender(image, QStringLiteral("overlay-hover-element"));
    EXPECT_TRUE(near(at(image, {150, 150}), dimmed(kBase, 0.5), 2)) << "the window is dimmed again";
    EXPECT_TRUE(near(at(image, {101, 101}), dimmed(kBase, 0.5), 2)) << "and not outlined";
    EXPECT_TRUE(near(at(image, {250, 230}), accent(), 2));
    EXPECT_TRUE(near(at(image, {251, 230}), accent(), 2)) << "a 2-point line";
    EXPECT_TRUE(near(at(image, {253, 230}), kBase, 1));
    // The rounded corner leaves the very corner pixel partly dimmed, the outline's too.
    EXPECT_NE(at(image, {250, 200}), accent());
    EXPECT_TRUE(near(at(image, {300, 230}), kBase, 1));
}

TEST(OverlayComposition, TheHoleFrameAndBadgeFollowTheRegionBeingDragged) {
    OverlayScene scene;
    scene.open();
    scene.press({100, 100});
    scene.dragTo({250, 200});
    scene.dragTo({400, 300});
    const QImage image = scene.grab();
    test::keepRender(image, QStringLiteral("overlay-dragging"));
    EXPECT_TRUE(near(at(image, {300, 250}), kBase, 1));
    EXPECT_TRUE(near(at(image, {410, 250}), dimmed(kBase, 0.225), 2)) << "its padding ring";
    EXPECT_TRUE(near(at(image, {100, 200}), accent(), 2)) << "the frame";
    EXPECT_EQ(test::item(scene.root(), "sizeBadge")->property("text").toString(), QStringLiteral("300 × 200"));
    // No handles and no shadow while choosing.
    EXPECT_TRUE(scene.model().handles().isEmpty());
    EXPECT_FALSE(visible(scene.root(), "shadowPreview"));
}

TEST(OverlayComposition, ALongImageSitsInTheSelectionOnBlackAndFillsTheScreenWithoutOne) {
    // Left half red, right half blue.
    QImage screen(OverlayScene::width, OverlayScene::height, QImage::Format_RGB32);
    screen.fill(Qt::red);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = screen.width() / 2; x < screen.width(); ++x) {
            screen.setPixelColor(x, y, Qt::blue);
        }
    }
    OverlayScene scene(screen);
    scene.open();
    scene.controller().setLongImageSession(true);
    QImage image = scene.grab();
    EXPECT_TRUE(near(at(image, {100, 250}), dimmed(Qt::red, 0.5), 2));
    EXPECT_TRUE(near(at(image, {700, 250}), dimmed(Qt::blue, 0.5), 2));

    scene.controller().setLongImageSession(false);
    scene.controller().selectWindow(OverlayScene::desktopRect({300, 100, 200, 300}));
    scene.controller().setLongImageSession(true);
    image = scene.grab();
    test::keepRender(image, QStringLiteral("overlay-long-image"));
    EXPECT_TRUE(near(at(image, {50, 250}), Qt::black, 1));
    EXPECT_TRUE(near(at(image, {350, 250}), Qt::red, 1));
    EXPECT_TRUE(near(at(image, {450, 250}), Qt::blue, 1));
    EXPECT_TRUE(scene.model().handles().isEmpty()) << "a long image keeps its selection";
}

// The selection's rounded corners are the exported image's: row by row, the cut-out in
// the dimming is half cleared within a pixel of where the exported picture's content is
// half opaque. (The frame and the handles are put aside to see the cut-out.)
TEST(OverlayComposition, TheSelectionIsRoundedAsTheExportIs) {
    OverlayScene scene;
    const QRect region(100, 60, 400, 300);
    scene.annotate(region);
    scene.controller().document()->updateSessionContentPadding(0);
    for (const double radius : {24.0, 90.0}) {
        SCOPED_TRACE(radius);
        scene.controller().document()->updateSessionCornerRadius(radius);
        test::keepRender(scene.grab(), QStringLiteral("overlay-corner-%1").arg(radius));
        test::item(scene.root(), "selectionFrame")->parentItem()->setVisible(false);
        const QImage overlay = scene.grab();
        const auto snapshot = scene.controller().currentRenderSnapshot();
        ASSERT_TRUE(snapshot);
        const auto png = renderScreenshotPNG(*snapshot);
        ASSERT_TRUE(png);
        const QImage exported =
            QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG").convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(exported.size(), region.size());
        test::keepRender(exported, QStringLiteral("export-corner-%1").arg(radius));
        // How much of the dimming is cleared at a pixel, from its red channel.
        const double shade = dimmed(kBase, 0.5).redF();
        const auto cleared = [&](int x, int y) {
            return (overlay.pixelColor(x, y).redF() - shade) / (kBase.redF() - shade);
        };
        for (int row = 0; row < static_cast<int>(radius); ++row) {
            int cut = 0;
            while (cut < region.width() / 2 && cleared(region.x() + cut, region.y() + row) < 0.5) {
                ++cut;
            }
            int content = 0;
            while (content < region.width() / 2 && qAlpha(exported.pixel(content, row)) < 128) {
                ++content;
            }
            EXPECT_LE(std::abs(cut - content), 1) << "row " << row << ": overlay " << cut << ", export " << content;
        }
    }
}

// A stitched image shrunk many times into the selection is averaged, not sampled: rows
// of one pixel, alternately black and white, become an even grey, never bands.
TEST(OverlayComposition, AShrunkLongImageIsAveragedIntoTheSelection) {
    QImage stripes(OverlayScene::width, OverlayScene::height, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y) {
        for (int x = 0; x < stripes.width(); ++x) {
            stripes.setPixel(x, y, y % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    OverlayScene scene(stripes);
    scene.open();
    const QRect shown(300, 100, 100, 62);
    scene.controller().selectWindow(OverlayScene::desktopRect(shown));
    scene.controller().setLongImageSession(true);
    const QImage image = scene.grab();
    test::keepRender(image, QStringLiteral("overlay-long-image-shrunk"));
    int off = 0;
    for (int y = shown.top() + 3; y < shown.bottom() - 3; ++y) {
        for (int x = shown.left() + 3; x < shown.right() - 3; ++x) {
            off += std::abs(qGray(image.pixel(x, y)) - 128) > 20 ? 1 : 0;
        }
    }
    EXPECT_EQ(off, 0) << "pixels far from the rows' average";
}

TEST(OverlayComposition, ExportingHidesTheAnnotationsAndSlotsButKeepsTheFrame) {
    OverlayScene scene;
    scene.annotate({200, 150, 300, 200});
    scene.drag({250, 200}, {350, 300});
    ASSERT_EQ(scene.controller().document()->annotations().size(), 1U);
    const QColor red = PanelDesign::toQColor(ThemeColor::rgb(0xFF3B30));
    QImage image = scene.grab();
    EXPECT_TRUE(near(at(image, {300, 200}), red, 8)) << "the rectangle's top edge";
    EXPECT_TRUE(visible(scene.root(), "toolbarSlot"));

    scene.controller().setPhase(CaptureInteractionState::exporting);
    image = scene.grab();
    EXPECT_TRUE(near(at(image, {300, 200}), kBase, 1));
    EXPECT_TRUE(near(at(image, {200, 300}), accent(), 2)) << "the frame stays";
    for (const char* slot : {"toolbarSlot", "textFieldSlot", "liveTextSlot", "ocrPopoverSlot", "colorPickSlot"}) {
        EXPECT_FALSE(visible(scene.root(), slot)) << slot;
    }
}

TEST(OverlayComposition, TheStatusCapsuleShowsWhileAMessageIsSetAndAnEmptyOneStillShows) {
    OverlayScene scene;
    scene.open();
    EXPECT_FALSE(scene.model().showsStatus());
    // A failed grab while the session is open leaves it with its message.
    scene.controller().start(false);
    scene.session.scheduler->advance(ScreenshotCaptureController::restartSettleSeconds);
    scene.session.grabber->answer(std::nullopt);
    ASSERT_TRUE(scene.model().showsStatus());
    const QImage image = scene.grab();
    test::keepRender(image, QStringLiteral("overlay-status"));
    const QRectF capsule = test::rectOf(scene.root(), "statusCapsule");
    EXPECT_DOUBLE_EQ(capsule.center().x(), OverlayScene::width / 2.0);
    EXPECT_DOUBLE_EQ(capsule.center().y(), OverlayScene::height - 40.0);
    EXPECT_TRUE(near(at(image, {capsule.left() + 6, capsule.center().y()}),
                     test::over(QColor::fromRgbF(0, 0, 0, 0.72F), dimmed(kBase, 0.5)), 2));

    // The capsule itself: with no text it keeps its padding and its dark fill.
    QQmlEngine engine;
    CaptureOverlayContent::install(engine);
    QQmlComponent component(&engine);
    component.setData("import Tavrilune.Capture\nStatusCapsule { text: \"\" }", QUrl());
    std::unique_ptr<QQuickItem> empty(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(empty) << component.errorString().toStdString();
    EXPECT_GE(empty->width(), 24);
    EXPECT_GT(empty->height(), 14);
}

// A selection low on the screen pushes the toolbar down to where the capsule shows: the
// capsule then stands above the toolbar, covering none of it.
TEST(OverlayComposition, TheStatusCapsuleKeepsClearOfATooLowToolbar) {
    for (const QRectF region : {QRectF(100, 60, 500, 200), QRectF(100, 380, 500, 100), QRectF(0, 0, 800, 500)}) {
        SCOPED_TRACE(region.y());
        OverlayScene scene;
        scene.annotate(region);
        scene.controller().setLongImageSession(true);
        scene.controller().beginScrollingCapture();
        ASSERT_TRUE(scene.model().showsStatus());
        const QImage image = scene.grab();
        test::keepRender(image, QStringLiteral("overlay-status-selection-at-%1").arg(region.y()));
        const QRectF capsule = test::rectOf(scene.root(), "statusCapsule");
        const QRectF toolbar = test::rectOf(scene.root(), "toolbar");
        EXPECT_FALSE(capsule.intersects(toolbar));
        EXPECT_DOUBLE_EQ(capsule.center().x(), OverlayScene::width / 2.0);
        EXPECT_GE(capsule.top(), 0);
    }
}

TEST(OverlayComposition, TheFrameThickensOverTheSelectionAndAHoveredHandleGrowsInTheAccent) {
    OverlayScene scene;
    scene.annotate({200, 150, 300, 200});
    scene.move({600, 450});
    QImage image = scene.grab();
    // 1.5 points inside the left edge: the second column is half covered, the third clear.
    EXPECT_TRUE(near(at(image, {200, 300}), accent(), 2));
    EXPECT_TRUE(near(at(image, {202, 300}), kBase, 2));
    EXPECT_EQ(scene.model().handles().size(), 8);

    // The middle of the selection, where a drag moves it.
    scene.move({355, 245});
    ASSERT_EQ(scene.controller().hoverTarget().kind, HoverTarget::Kind::selection);
    image = scene.grab();
    test::keepRender(image, QStringLiteral("overlay-move-badge"));
    EXPECT_TRUE(near(at(image, {201, 300}), accent(), 2));
    EXPECT_NE(at(image, {202, 300}), kBase) << "2.5 points";
    EXPECT_TRUE(visible(scene.root(), "selectionMoveBadge"));

    scene.move({200.5, 149.5});
    ASSERT_EQ(scene.controller().hoverTarget().kind, HoverTarget::Kind::resize);
    image = scene.grab();
    QQuickItem* topLeft = test::item(scene.root(), "handle-topLeft");
    QQuickItem* topRight = test::item(scene.root(), "handle-topRight");
    ASSERT_TRUE(topLeft && topRight);
    EXPECT_EQ(topLeft->width(), 9);
    EXPECT_EQ(topRight->width(), 7);
    EXPECT_TRUE(near(at(image, {202, 152}), accent(), 2)) << "filled with the accent";
    EXPECT_TRUE(near(at(image, {500, 150}), Qt::white, 40)) << "the others stay white";
    EXPECT_FALSE(visible(scene.root(), "selectionMoveBadge"));
}

TEST(OverlayComposition, TheSizeBadgeRoundsAndStaysOffTheTopEdge) {
    OverlayScene scene;
    scene.annotate({200, 0, 100.4, 50.5});
    QQuickItem* badge = test::item(scene.root(), "sizeBadge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->property("text").toString(), QStringLiteral("100 × 51"));
    EXPECT_DOUBLE_EQ(badge->y() + badge->height() / 2, 14);
    EXPECT_DOUBLE_EQ(badge->x() + badge->width() / 2, 250.2);
}

TEST(OverlayComposition, TheShadowPreviewShowsOnlyWhileAnnotatingWithPadding) {
    OverlayScene scene;
    scene.open();
    scene.controller().document()->setLiveShadowEnabled(true);
    scene.controller().document()->updateSessionContentPadding(60);
    scene.press({200, 100});
    scene.dragTo({500, 300});
    EXPECT_FALSE(visible(scene.root(), "shadowPreview")) << "not while choosing";
    scene.release({500, 300});
    ASSERT_TRUE(scene.model().annotating());
    EXPECT_TRUE(visible(scene.root(), "shadowPreview"));
    EXPECT_EQ(test::item(scene.root(), "shadowPreview")->property("blur").toDouble(), 36);
    const QImage image = scene.grab();
    test::keepRender(image, QStringLiteral("overlay-shadow-preview"));
    // Below the selection the shadow darkens the ring; inside it nothing.
    EXPECT_LT(at(image, {350, 310}).red(), dimmed(kBase, 0.225).red() - 20);
    EXPECT_TRUE(near(at(image, {350, 200}), kBase, 1));

    scene.controller().document()->updateSessionContentPadding(0.5);
    EXPECT_FALSE(visible(scene.root(), "shadowPreview"));
}

} // namespace
} // namespace tavrilune

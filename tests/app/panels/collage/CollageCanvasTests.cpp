#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/panels/collage/CollageRenderer.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "tests/app/panels/collage/CollagePanelTestSupport.h"
#include "tests/app/panels/collage/CollageTestSupport.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

// The panel shown with an empty history; image sizes come from a table of paths.
class CollageCanvasTest : public testing::CollagePanelFixture {
protected:
    CollageCanvasTest() {
        makeModel(CollageImageSource{[this](const QString& path) -> std::optional<ImagePixelSize> {
                                         const auto found = sizes.find(path.toStdString());
                                         return found == sizes.end() ? std::nullopt : std::optional(found->second);
                                     },
                                     [](const QString&, int) { return QImage(); }});
        show();
    }

    void place(int slot, const std::string& path) { model->assign(CollageSlotImage{std::nullopt, path}, slot); }

    std::map<std::string, ImagePixelSize> sizes{{"/square.png", {1000, 1000}}, {"/wide.png", {400, 100}}};
};

TEST_F(CollageCanvasTest, CanvasFollowsItsColumnTheTemplateAndTheStyle) {
    model->setCanvasColumnSize(QSizeF(700, 600));
    EXPECT_EQ(model->canvasRect(), QRectF(98, 24, 504, 504));
    EXPECT_DOUBLE_EQ(model->previewScale(), 504.0 / 1080);
    model->setSelectedTemplateID("9x16-4");
    EXPECT_EQ(model->canvasRect(), QRectF(208.25, 24, 283.5, 504));

    // Style lengths grow with the preview scale: 1080 pixels high at 540 points.
    model->setCanvasColumnSize(QSizeF(700, 636));
    model->setSelectedTemplateID("1x1-4");
    model->setCollageStyle(CollageStylePreset::all()[2].style);
    const std::vector<CollageLaidOutSlot> slots = model->laidOutSlots();
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[1], (CollageLaidOutSlot{1, 276, 22, 242, 242})) << "half of (552, 44, 484, 484)";
}

TEST_F(CollageCanvasTest, ZoomStepsStayBetweenAFifthAndFive) {
    model->adjustViewportZoom(1.15);
    EXPECT_EQ(model->viewportZoomPercent(), 115);
    EXPECT_TRUE(model->viewportAnimated());
    model->resetViewport();
    model->adjustViewportZoom(1 / 1.15);
    EXPECT_EQ(model->viewportZoomPercent(), 87);

    model->resetViewport();
    for (int step = 0; step < 12; ++step) {
        model->adjustViewportZoom(1.15);
    }
    EXPECT_EQ(model->viewportZoom(), 5.0) << "the twelfth step is held back";
    model->resetViewport();
    for (int step = 0; step < 12; ++step) {
        model->adjustViewportZoom(1 / 1.15);
    }
    EXPECT_EQ(model->viewportZoom(), 0.2);
}

TEST_F(CollageCanvasTest, SpaceGesturesMoveThePreviewFromWhereTheyBegan) {
    model->setSpacePressed(true);
    model->pinchViewport(10);
    EXPECT_EQ(model->viewportZoom(), 5.0);
    EXPECT_FALSE(model->viewportAnimated()) << "gestures follow the hand";
    model->endViewportPinch();
    model->pinchViewport(0.5);
    EXPECT_EQ(model->viewportZoom(), 2.5) << "a new pinch starts from the zoom reached";

    model->panViewport(QPointF(30, -10));
    model->panViewport(QPointF(40, 5));
    EXPECT_EQ(model->viewportOffset(), QPointF(40, 5));
    model->setSpacePressed(false); // letting go of Space ends the drag
    model->setSpacePressed(true);
    model->panViewport(QPointF(10, 10));
    EXPECT_EQ(model->viewportOffset(), QPointF(50, 15));

    model->resetViewport();
    EXPECT_EQ(model->viewportZoom(), 1);
    EXPECT_EQ(model->viewportOffset(), QPointF());
}

TEST_F(CollageCanvasTest, FitShowsTheWholeImageAndFillCoversTheSlot) {
    struct Case {
        const char* templateID;
        const char* path;
        double zoom;
    };
    // 1x1-2v has slots of 1080 × 540 pixels at scale 1, 1x1-4 of 540 × 540.
    for (const Case& c : {Case{"1x1-2v", "/square.png", 0.5}, Case{"1x1-4", "/wide.png", 0.25}}) {
        SCOPED_TRACE(c.templateID);
        model->setSelectedTemplateID(c.templateID);
        place(1, c.path);
        model->setSlotPlacement(1, 2, 0.5, -1);
        model->fitSelectedSlot();
        EXPECT_EQ(model->slotPlacements().at(1), CollageImagePlacement(c.zoom, 0, 0));
        model->fillSelectedSlot();
        EXPECT_EQ(model->slotPlacements().at(1), CollageImagePlacement::identity());
    }

    // Without a readable size, or without an image, fit changes nothing.
    place(0, "/unknown.png");
    model->setSlotPlacement(0, 3, 0, 0);
    model->fitSelectedSlot();
    EXPECT_EQ(model->slotPlacements().at(0).zoom, 3);
    model->removeImage(0);
    model->selectSlot(0);
    model->fitSelectedSlot();
    EXPECT_FALSE(model->slotPlacements().contains(0));
}

TEST_F(CollageCanvasTest, ClearEmptiesEverySlotAndSaysSo) {
    place(0, "/square.png");
    place(3, "/wide.png");
    model->clearSlots();
    EXPECT_TRUE(model->slotImages().empty());
    EXPECT_TRUE(model->slotPlacements().empty());
    EXPECT_EQ(model->selectedSlotID(), std::nullopt);
    EXPECT_EQ(status(), "已清空拼图");
}

} // namespace
} // namespace tavrilune

namespace tavrilune {
namespace {

using test::item;

// A picture with its left half red and its right half blue, so that where an image
// sits shows in its pixels.
std::string halves(const std::filesystem::path& path, int width, int height, QColor left, QColor right) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, x < width / 2 ? left : right);
        }
    }
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    return path.string();
}

// The canvas of the whole panel in an offscreen window, animations ending at once.
class CollageCanvasViewTest : public testing::CollageViewFixture {
protected:
    test::ThemeUnderTest theme{AppTheme::paper};
};

TEST_F(CollageCanvasViewTest, BarsShowTheZoomTheCountAndATransparentBackground) {
    showView();
    panel->adjustViewportZoom(1.15);
    settleView();
    EXPECT_EQ(item(*root, "zoomLabel")->property("text").toString(), QStringLiteral("115%"));
    panel->resetViewport();
    test::click(window, test::rectOf(*root, "zoomOut").center());
    EXPECT_EQ(item(*root, "zoomLabel")->property("text").toString(), QStringLiteral("87%"));
    test::click(window, test::rectOf(*root, "zoomPercent").center());
    EXPECT_EQ(panel->viewportZoom(), 1);

    QQuickItem* counter = item(*root, "fillCounter");
    const QColor success = PanelDesign::toQColor(PanelTheme::current().palette.success);
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_NE(counter->property("color").value<QColor>().rgba(), success.rgba());
        panel->assign(CollageSlotImage{std::nullopt, "/p.png"}, slot);
    }
    panel->selectSlot(-1);
    EXPECT_EQ(counter->property("text").toString(), QStringLiteral("4/4"));
    EXPECT_EQ(counter->property("color").value<QColor>().rgba(), success.rgba());

    QQuickItem* background = item(*root, "canvasBackground");
    for (const auto& [alpha, checkered] : {std::pair{0.998, true}, std::pair{0.999, false}, std::pair{1.0, false}}) {
        SCOPED_TRACE(alpha);
        CollageStyle style;
        style.backgroundColor = CollageColorRGBA(1, 1, 1, alpha);
        panel->setCollageStyle(style);
        EXPECT_EQ(background->property("showsCheckerboard").toBool(), checkered);
    }
}

TEST_F(CollageCanvasViewTest, PreviewShowsWhatTheExportHolds) {
    // A canvas column of 700 × 636 puts a square canvas of 540 points, half the export
    // at scale 1, at (80, 24) in it.
    showView(QSize(212 + 1 + 700 + 1 + 252, 53 + 636));
    const std::filesystem::path pictures = folder.path() / "pictures";
    std::filesystem::create_directories(pictures);
    const std::string paths[] = {
        halves(pictures / "a.png", 400, 300, QColor(220, 40, 40), QColor(40, 60, 220)),
        halves(pictures / "b.png", 200, 400, QColor(250, 200, 40), QColor(30, 160, 90)),
        halves(pictures / "c.png", 300, 300, QColor(120, 40, 160), QColor(240, 240, 240)),
        halves(pictures / "d.png", 500, 200, QColor(20, 20, 20), QColor(250, 120, 180)),
    };
    const std::map<int, CollageImagePlacement> placements = {{0, CollageImagePlacement(1.5, 0.5, -0.3)},
                                                             {1, CollageImagePlacement(0.6, 0, 0)},
                                                             {3, CollageImagePlacement(2, -1, 1)}};
    panel->setCollageStyle(CollageStylePreset::all()[2].style);
    std::map<int, QImage> images;
    for (int slot = 0; slot < 4; ++slot) {
        panel->assign(CollageSlotImage{std::nullopt, paths[slot]}, slot);
        images.emplace(slot, QImage(QString::fromStdString(paths[slot])));
    }
    panel->setSlotPlacements(placements);
    panel->selectSlot(-1);
    const QImage preview = grab().convertToFormat(QImage::Format_RGB32);
    const QImage exported =
        testing::readPNG(CollageRenderer::renderPNG(CollageTemplateCatalog::defaultTemplate(), images, placements,
                                                    panel->collageStyle(), std::nullopt, CollageExportScale::x1));
    ASSERT_EQ(exported.size(), QSize(1080, 1080));
    test::keepRender(preview, QStringLiteral("collage-preview-matches-export"));

    const QPointF canvas = test::rectOf(*root, "canvasViewport").topLeft();
    EXPECT_EQ(canvas, QPointF(213 + 80, 53 + 24));
    int compared = 0;
    for (int y = 4; y < 540; y += 9) {
        for (int x = 4; x < 540; x += 9) {
            // Only where the export is of one colour around the point: edges blend.
            const QPoint at(2 * x + 1, 2 * y + 1);
            const QColor expected = exported.pixelColor(at);
            bool uniform = true;
            for (int dy = -4; dy <= 4 && uniform; ++dy) {
                for (int dx = -4; dx <= 4 && uniform; ++dx) {
                    uniform = test::distance(exported.pixelColor(at + QPoint(dx, dy)), expected) < 6;
                }
            }
            if (!uniform) {
                continue;
            }
            ++compared;
            const QColor shown =
                preview.pixelColor(QPoint(static_cast<int>(canvas.x()) + x, static_cast<int>(canvas.y()) + y));
            ASSERT_TRUE(test::near(shown, expected, 8)) << "at " << x << ", " << y << ": " << shown.name().toStdString()
                                                        << " vs " << expected.name().toStdString();
        }
    }
    EXPECT_GT(compared, 2500);
}

} // namespace
} // namespace tavrilune

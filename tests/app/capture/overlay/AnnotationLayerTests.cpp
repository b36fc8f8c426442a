// The annotation and mosaic layers of the real root, driven through the controller's
// own operations, and the selection pulse on a manual scheduler.

#include <vector>

#include <gtest/gtest.h>

#include "app/capture/overlay/AnnotationLayerStack.h"
#include "app/capture/overlay/SelectionPulse.h"
#include "tests/app/capture/overlay/OverlayTestSupport.h"

namespace tavrilune {
namespace {

using Layer = AnnotationLayerStack::Layer;
using test::at;
using test::near;
using testing::dimmed;
using testing::kBase;
using testing::OverlayScene;

AnnotationLayerStack& layers(OverlayScene& scene) {
    return *qobject_cast<AnnotationLayerStack*>(test::item(scene.root(), "annotationLayers"));
}

std::vector<Uuid> ids(const AnnotationLayerItem& layer) {
    std::vector<Uuid> result;
    for (const ScreenshotAnnotation& annotation : layer.content().annotations) {
        result.push_back(annotation.id);
    }
    return result;
}

TEST(AnnotationLayers, TheSelectedAnnotationPulsesAloneAndIsNeverHighlighted) {
    OverlayScene scene;
    scene.annotate({100, 100, 400, 300});
    scene.drag({150, 150}, {250, 250});
    scene.drag({300, 150}, {400, 250});
    ASSERT_EQ(scene.controller().document()->annotations().size(), 2U);
    const Uuid first = scene.controller().document()->annotations()[0].id;
    const Uuid second = scene.controller().document()->annotations()[1].id;
    AnnotationLayerStack& stack = layers(scene);
    // The one just drawn is selected, without a pulse.
    EXPECT_EQ(ids(stack.layer(Layer::below)), std::vector<Uuid>{first});
    EXPECT_EQ(ids(stack.layer(Layer::selected)), std::vector<Uuid>{second});
    EXPECT_FALSE(stack.layer(Layer::above).isVisible());
    EXPECT_DOUBLE_EQ(stack.layer(Layer::selected).opacity(), 1);

    // A press on the first one's edge selects it and asks for the pulse.
    scene.press({150, 200});
    scene.release({150, 200});
    ASSERT_EQ(scene.controller().document()->selectedAnnotationID(), first);
    EXPECT_TRUE(ids(stack.layer(Layer::below)).empty());
    EXPECT_EQ(ids(stack.layer(Layer::selected)), std::vector<Uuid>{first});
    EXPECT_EQ(ids(stack.layer(Layer::above)), std::vector<Uuid>{second});
    EXPECT_DOUBLE_EQ(stack.layer(Layer::selected).opacity(), 0.7);
    scene.session.scheduler->advance(0.12);
    EXPECT_DOUBLE_EQ(stack.layer(Layer::selected).opacity(), 1);

    scene.move({150, 200});
    ASSERT_EQ(scene.controller().hoverTarget().kind, HoverTarget::Kind::annotation);
    EXPECT_EQ(stack.layer(Layer::selected).content().highlighted, std::nullopt);
    scene.move({300, 200});
    EXPECT_EQ(stack.layer(Layer::above).content().highlighted, second);
    const QImage image = scene.grab();
    test::keepRender(image, QStringLiteral("overlay-annotations-selected"));
    EXPECT_TRUE(near(at(image, {150, 200}), QColor(0xFF, 0x3B, 0x30), 3)) << "the selected one at full strength";
}

TEST(AnnotationLayers, MovingTheSelectionMovesTheLayersAndLeavesTheirContent) {
    OverlayScene scene;
    scene.annotate({100, 100, 400, 300});
    scene.drag({150, 150}, {250, 250});
    // A click beside it drops its selection.
    scene.press({400, 350});
    scene.release({400, 350});
    ASSERT_FALSE(scene.controller().document()->selectedAnnotationID());
    AnnotationLayerStack& stack = layers(scene);
    const AnnotationLayerItem::Content before = stack.layer(Layer::below).content();
    ASSERT_EQ(before.annotations.size(), 1U);
    // A drag from the middle moves the selection.
    scene.drag({300, 250}, {330, 270});
    EXPECT_EQ(stack.position(), QPointF(130, 120));
    EXPECT_EQ(stack.layer(Layer::below).content(), before);
    const QImage image = scene.grab();
    EXPECT_TRUE(near(at(image, {180, 220}), QColor(0xFF, 0x3B, 0x30), 3)) << "the rectangle moved along";
}

TEST(AnnotationLayers, TextOpenedAgainInTheFieldIsNotDrawnTwice) {
    OverlayScene scene;
    scene.annotate({100, 100, 400, 300});
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    scene.press({150, 150});
    scene.release({150, 150});
    ASSERT_TRUE(scene.controller().document()->textDraft());
    scene.controller().document()->updateTextDraft(QStringLiteral("标注文字"));
    ASSERT_TRUE(scene.controller().document()->commitTextDraft());
    ASSERT_EQ(scene.controller().document()->annotations().size(), 1U);
    const ScreenshotAnnotation& text = scene.controller().document()->annotations().front();
    const QRect box(100 + int(text.startX * 400), 100 + int(text.startY * 300), int((text.endX - text.startX) * 400),
                    int((text.endY - text.startY) * 300));
    const auto inked = [&](const QImage& image) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                if (!near(image.pixelColor(x, y), kBase, 4)) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(scene.grab()));

    ASSERT_TRUE(scene.controller().handleAnnotatingDoubleClick(OverlayScene::desktop(box.center())));
    ASSERT_EQ(scene.controller().document()->textDraft()->annotationID, text.id);
    EXPECT_TRUE(ids(layers(scene).layer(Layer::below)).empty());
    // The text field lies over the box; under it nothing is drawn.
    test::item(scene.root(), "textFieldSlot")->setVisible(false);
    EXPECT_FALSE(inked(scene.grab()));
}

TEST(AnnotationLayers, AMosaicShowsPixelsOnlyInsideItsBoxAndTheRoundedSelectionWhileStillDragged) {
    // One-pixel black and white squares, which a mosaic block turns grey.
    QImage screen(OverlayScene::width, OverlayScene::height, QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            screen.setPixelColor(x, y, (x + y) % 2 == 0 ? Qt::black : Qt::white);
        }
    }
    OverlayScene scene(screen);
    scene.annotate({100, 100, 400, 300});
    scene.controller().document()->updateSessionCornerRadius(100);
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::mosaic);
    ASSERT_EQ(scene.controller().document()->annotationTool(), ScreenshotAnnotationKind::mosaic);
    scene.press({112, 112});
    scene.dragTo({200, 160});
    scene.dragTo({250, 200});
    ASSERT_TRUE(scene.controller().document()->draftAnnotation());
    const QImage image = scene.grab();
    test::keepRender(image, QStringLiteral("overlay-mosaic-draft"));
    const auto grey = [](QColor color) { return color.red() > 60 && color.red() < 195; };
    EXPECT_TRUE(grey(at(image, {220, 180}))) << "pixelated inside the box";
    EXPECT_TRUE(grey(at(image, {221, 180})));
    const QColor outside = at(image, {300, 250});
    EXPECT_TRUE(outside == QColor(Qt::black) || outside == QColor(Qt::white)) << "untouched beside it";
    // Beyond the selection's rounded corner the box shows the dimmed screen.
    const QColor corner = at(image, {113, 113});
    EXPECT_TRUE(near(corner, dimmed(screen.pixelColor(113, 113), 0.225), 2) ||
                near(corner, dimmed(screen.pixelColor(113, 113), 0.5), 2));
}

// The pulse on its own clock.
struct Pulse {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    bool reduceMotion = false;
    std::vector<double> values;
    SelectionPulse pulse{scheduler, [this] { return reduceMotion; }, [this] { values.push_back(pulse.opacity()); }};
};

const Uuid kFirst = Uuid::fromString("00000000-0000-4000-8000-000000000001").value();
const Uuid kSecond = Uuid::fromString("00000000-0000-4000-8000-000000000002").value();

TEST(SelectionPulse, DipsFor120MillisecondsThenReturnsWithNothingBetween) {
    Pulse state;
    state.pulse.feedback(kFirst);
    state.scheduler->advance(0.119);
    EXPECT_EQ(state.pulse.opacity(), 0.7);
    state.scheduler->advance(0.001);
    EXPECT_EQ(state.pulse.opacity(), 1);
    EXPECT_EQ(state.values, (std::vector<double>{0.7, 1}));

    state.values.clear();
    state.reduceMotion = true;
    state.pulse.feedback(kSecond);
    state.scheduler->advance(0.12);
    EXPECT_EQ(state.values, (std::vector<double>{0.9, 1}));
}

TEST(SelectionPulse, ANewIdentifierRestartsTheDipAndNoneEndsIt) {
    Pulse state;
    state.pulse.feedback(kFirst);
    state.scheduler->advance(0.1);
    state.pulse.feedback(kSecond);
    state.scheduler->advance(0.1);
    EXPECT_EQ(state.pulse.opacity(), 0.7) << "the second dip lasts its own 120 ms";
    state.scheduler->advance(0.02);
    EXPECT_EQ(state.pulse.opacity(), 1);

    state.pulse.feedback(kFirst);
    state.pulse.feedback(std::nullopt);
    EXPECT_EQ(state.pulse.opacity(), 1);
    EXPECT_EQ(state.scheduler->pendingCount(), 0U);
    EXPECT_EQ(state.values, (std::vector<double>{0.7, 1, 0.7, 1}));
}

} // namespace
} // namespace tavrilune

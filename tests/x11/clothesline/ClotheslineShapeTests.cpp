// The clothesline panel in a real drawer on the private X server: the input and
// bounding shapes the server holds for its window.

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cmath>
#include <memory>
#include <vector>

#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/panels/framework/FloatingPanelController.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "app/platform/linux/XcbSupport.h"
#include "tests/app/panels/clothesline/ClotheslinePanelTestSupport.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/X11Windows.h"

namespace tavrilune::testing {
namespace {

using x11::processUntil;
using XcbSupport::Pointer;

using Pixels = std::vector<QRect>;

// The area the rectangles cover: the server keeps a shape in bands of its own making.
QRegion area(const Pixels& rectangles) {
    QRegion region;
    for (const QRect& rect : rectangles) {
        region += rect;
    }
    return region;
}

Pixels shapeRectangles(xcb_window_t window, xcb_shape_kind_t kind) {
    auto* c = x11::connection();
    Pointer<xcb_shape_get_rectangles_reply_t> reply(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, kind), nullptr));
    Pixels rectangles;
    if (!reply) {
        return rectangles;
    }
    const xcb_rectangle_t* each = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int index = 0; index < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++index) {
        rectangles.emplace_back(each[index].x, each[index].y, each[index].width, each[index].height);
    }
    return rectangles;
}

// The regions as the window's pixels, rounded outward (the scale is 1 here).
Pixels devicePixels(const std::vector<ClotheslineHitRegion>& regions) {
    Pixels pixels;
    for (const ClotheslineHitRegion& region : regions) {
        const int left = static_cast<int>(std::floor(region.rect.left()));
        const int top = static_cast<int>(std::floor(region.rect.top()));
        pixels.emplace_back(left, top, static_cast<int>(std::ceil(region.rect.right())) - left,
                            static_cast<int>(std::ceil(region.rect.bottom())) - top);
    }
    return pixels;
}

class ClotheslineShapeX11Test : public ClotheslinePanelFixture {
protected:
    static void SetUpTestSuite() {
        x11::application();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ClotheslineHitRegions::registerQmlTypes();
    }

    void SetUp() override {
        drawer = FloatingPanelController::create(
            "复制历史", QSize(1920, 324), PanelPresentation::historyClothesline(), PanelBackgroundStyle::clear,
            {nullptr, std::make_shared<FakeSystemAccessibility>(), nullptr, std::make_shared<XcbPanelWindowSystem>(),
             {}, nullptr, [](const std::string&) {}});
        showFirstPage(textRecords(4));
        ClotheslinePanelCallbacks extras = clotheslineCallbacks();
        extras.onDragWindowStateChange = [this](bool dragging) { drawer->setMouseEventSuspended(dragging); };
        extras.onRegisterDragRecovery = [this](std::function<void()> recovery) {
            drawer->setDragRecovery([this, recovery = std::move(recovery)] {
                recovery();
                drawer->setMouseEventSuspended(false);
            });
        };
        QQuickItem* content = ClotheslinePanelContent::make(engine, dependencies(), std::move(extras), drop());
        ASSERT_TRUE(content);
        panel = content->property("panel").value<ClotheslinePanelController*>();
        drawer->setClickThroughContent(content, store);
        drawer->show(std::nullopt, false);
        ASSERT_TRUE(processUntil([&] { return window()->isExposed() && store.regions().size() == 2; }));
        settle();
    }

    void TearDown() override {
        drawer.reset();
        QCoreApplication::processEvents();
    }

    QWindow* window() { return drawer->window().qtWindow(); }
    Pixels shape(xcb_shape_kind_t kind) { return shapeRectangles(static_cast<xcb_window_t>(window()->winId()), kind); }
    // Waits for the server to hold `expected` as the window's shape of that kind.
    bool shapeBecomes(xcb_shape_kind_t kind, const Pixels& expected) {
        return processUntil([&] { return area(shape(kind)) == area(expected); });
    }

    QQmlEngine engine;
    ClotheslineHitRegionStore store;
    std::unique_ptr<FloatingPanelController> drawer;
    ClotheslinePanelController* panel = nullptr;
};

TEST_F(ClotheslineShapeX11Test, TheInputShapeIsTheRegionsAndALiftEmptiesItUntilItEndsOrThePanelHides) {
    const Pixels regions = devicePixels(store.regions());
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0], QRect(0, 46, 1920, 224));
    EXPECT_TRUE(shapeBecomes(XCB_SHAPE_SK_INPUT, regions)) << ::testing::PrintToString(shape(XCB_SHAPE_SK_INPUT));
    EXPECT_TRUE(shapeBecomes(XCB_SHAPE_SK_BOUNDING, regions));

    panel->beginLift(panel->model()->displayedItems().front(), Point{});
    EXPECT_TRUE(shapeBecomes(XCB_SHAPE_SK_INPUT, {}));
    // No compositor here: the strip goes on showing its regions while it is faded.
    EXPECT_TRUE(shapeBecomes(XCB_SHAPE_SK_BOUNDING, regions));
    drawer->setMouseEventSuspended(false);
    EXPECT_TRUE(shapeBecomes(XCB_SHAPE_SK_INPUT, regions));

    panel->beginLift(panel->model()->displayedItems().front(), Point{});
    ASSERT_TRUE(shapeBecomes(XCB_SHAPE_SK_INPUT, {}));
    drawer->hide(false, "close"); // runs the drag recovery
    EXPECT_FALSE(panel->dragState()->isDragging());
    drawer->show(std::nullopt, false);
    EXPECT_TRUE(shapeBecomes(XCB_SHAPE_SK_INPUT, regions));
}

TEST_F(ClotheslineShapeX11Test, AHoveredCapsuleExpandsAndTheInputShapeGrowsWithIt) {
    const QRect collapsed = devicePixels(store.regions())[1];
    const QPoint onCapsule = window()->mapToGlobal(collapsed.center());
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(onCapsule.x()),
                                            QString::number(onCapsule.y())}),
              0);
    ASSERT_TRUE(processUntil([&] { return panel->isToolbarExpanded(); })) << "the hover never reached the capsule";
    ASSERT_TRUE(processUntil([&] {
        const std::vector<ClotheslineHitRegion>& regions = store.regions();
        return regions.size() == 2 && regions[1].rect.width() > collapsed.width() + 400 &&
               area(shape(XCB_SHAPE_SK_INPUT)) == area(devicePixels(regions));
    })) << ::testing::PrintToString(shape(XCB_SHAPE_SK_INPUT));
    EXPECT_EQ(area(shape(XCB_SHAPE_SK_BOUNDING)), area(shape(XCB_SHAPE_SK_INPUT)));
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "5", "5"}), 0);
}

} // namespace
} // namespace tavrilune::testing

void PrintTo(const QRect& rect, std::ostream* stream) {
    *stream << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

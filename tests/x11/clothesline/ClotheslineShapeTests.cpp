// The clothesline panel in a real drawer on the private X server: the input and
// bounding shapes the server holds for its window.

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <memory>
#include <vector>

#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/x11/X11Application.h"
#include "tests/x11/clothesline/ClotheslineDrawerSupport.h"

namespace tavrilune::testing {
namespace {

using x11::processUntil;
class ClotheslineShapeX11Test : public ClotheslineDrawerX11Fixture {
protected:
    void SetUp() override {
        makeDrawer();
        showFirstPage(textRecords(4));
        ClotheslinePanelCallbacks extras = clotheslineCallbacks();
        extras.onDragWindowStateChange = [this](bool dragging) { drawer->setMouseEventSuspended(dragging); };
        extras.onRegisterDragRecovery = [this](std::function<void()> recovery) {
            drawer->setDragRecovery([this, recovery = std::move(recovery)] {
                recovery();
                drawer->setMouseEventSuspended(false);
            });
        };
        show(ClotheslinePanelContent::make(engine, dependencies(), std::move(extras), drop()));
    }

    // Waits for the server to hold `expected` as the window's shape of that kind.
    bool shapeBecomes(xcb_shape_kind_t kind, const Pixels& expected) {
        return processUntil([&] { return area(shape(kind)) == area(expected); });
    }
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
    ASSERT_EQ(
        QProcess::execute("xdotool", {"mousemove", QString::number(onCapsule.x()), QString::number(onCapsule.y())}), 0);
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

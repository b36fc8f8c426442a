#include "app/panels/framework/HorizontalWheelScrolling.h"

#include <memory>

#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "PanelTestSupport.h"

namespace tavrilune {
namespace {

using HorizontalWheelScrolling::Delta;

// A rail 300 points wide over 1000 points of cards and 20 points of margin at each end,
// whose cards stand 188 points apart, starting 400 points in; beside it a list only one
// point wider than itself and a rail that names no card pitch.
constexpr char railScene[] = R"(
    import QtQuick
    Item {
        width: 800; height: 400
        Flickable { objectName: "narrow"; width: 100; height: 50; contentWidth: 101 }
        Item {
            y: 100; width: 800; height: 300
            Flickable {
                objectName: "rail"; x: 50; width: 300; height: 200
                contentWidth: 1000; contentX: 400; leftMargin: 20; rightMargin: 20
                property real wheelNotchStep: 188
            }
        }
        Flickable { objectName: "plain"; y: 350; width: 300; height: 50; contentWidth: 1000; contentX: 400 }
    })";

class HorizontalWheelScrollingTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = test::loadItem(engine_, railScene);
        ASSERT_TRUE(root_);
        rail_ = test::findItem(*root_, "rail");
        ASSERT_NE(rail_, nullptr);
    }

    double railX() const { return rail_->property("contentX").toDouble(); }

    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> root_;
    QQuickItem* rail_ = nullptr;
};

TEST_F(HorizontalWheelScrollingTest, FindsTheFirstRailMoreThanOnePointWider) {
    EXPECT_EQ(HorizontalWheelScrolling::scrollView(*root_), rail_);
    EXPECT_EQ(HorizontalWheelScrolling::scrollView(*test::findItem(*root_, "narrow")), nullptr);
}

TEST_F(HorizontalWheelScrollingTest, ANotchMovesOneCardFractionsInProportionAndATouchpadItsOwnDelta) {
    // One notch up (away from the user) moves toward the start.
    EXPECT_TRUE(HorizontalWheelScrolling::scroll(*rail_, Delta{0, 1, false}));
    EXPECT_DOUBLE_EQ(railX(), 212);
    // A high-resolution wheel's eighth of a notch (15 angle units).
    EXPECT_TRUE(HorizontalWheelScrolling::scroll(*rail_, Delta{0, -0.125, false}));
    EXPECT_DOUBLE_EQ(railX(), 235.5);
    EXPECT_TRUE(HorizontalWheelScrolling::scroll(*rail_, Delta{0, -7, true}));
    EXPECT_DOUBLE_EQ(railX(), 242.5);
    // A sideways movement wins over the vertical one.
    EXPECT_TRUE(HorizontalWheelScrolling::scroll(*rail_, Delta{2, -50, true}));
    EXPECT_DOUBLE_EQ(railX(), 240.5);

    QQuickItem& plain = *test::findItem(*root_, "plain");
    EXPECT_TRUE(HorizontalWheelScrolling::scroll(plain, Delta{0, -1, false}));
    EXPECT_DOUBLE_EQ(plain.property("contentX").toDouble(), 400 + HorizontalWheelScrolling::defaultPointsPerNotch);
}

TEST_F(HorizontalWheelScrollingTest, TheRailStopsAtTheEndsOfItsMarginsButTheWheelStillCountsAsUsed) {
    EXPECT_TRUE(HorizontalWheelScrolling::scroll(*rail_, Delta{0, 50, false}));
    EXPECT_DOUBLE_EQ(railX(), -20);
    EXPECT_TRUE(HorizontalWheelScrolling::scroll(*rail_, Delta{0, 1, false}));
    EXPECT_DOUBLE_EQ(railX(), -20);
    EXPECT_TRUE(HorizontalWheelScrolling::scroll(*rail_, Delta{0, -500, false}));
    EXPECT_DOUBLE_EQ(railX(), 720);
    EXPECT_FALSE(HorizontalWheelScrolling::scroll(*rail_, Delta{0.001, 0.005, true}));
}

TEST_F(HorizontalWheelScrollingTest, OrdinaryContentScrollsOnlyForVerticalWheelsOverTheRail) {
    const QPointF overRail(100, 150);
    EXPECT_FALSE(HorizontalWheelScrolling::forwardOverContent(*root_, overRail, Delta{1, 0, false}));
    EXPECT_FALSE(HorizontalWheelScrolling::forwardOverContent(*root_, QPointF(400, 150), Delta{0, 1, false}));
    EXPECT_DOUBLE_EQ(railX(), 400);
    EXPECT_TRUE(HorizontalWheelScrolling::forwardOverContent(*root_, overRail, Delta{0, 1, false}));
    EXPECT_DOUBLE_EQ(railX(), 212);
}

TEST_F(HorizontalWheelScrollingTest, ClickThroughContentScrollsOverCardsAndControlsOnly) {
    const std::vector<ClotheslineHitRegion> regions = {
        {QRectF(60, 110, 80, 80), ClotheslineHitRegionKind::content},
        {QRectF(200, 110, 40, 40), ClotheslineHitRegionKind::panel},
    };
    EXPECT_FALSE(
        HorizontalWheelScrolling::forwardOverHitRegions(*root_, regions, QPointF(210, 120), Delta{0, 1, false}));
    EXPECT_FALSE(
        HorizontalWheelScrolling::forwardOverHitRegions(*root_, regions, QPointF(300, 300), Delta{0, 1, false}));
    EXPECT_TRUE(HorizontalWheelScrolling::forwardOverHitRegions(*root_, regions, QPointF(70, 120), Delta{0, 1, false}));
    EXPECT_DOUBLE_EQ(railX(), 212);
}

} // namespace
} // namespace tavrilune

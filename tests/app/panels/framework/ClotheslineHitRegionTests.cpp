#include "app/panels/framework/ClotheslineHitRegion.h"

#include <memory>
#include <vector>

#include <QQmlEngine>
#include <QQuickItem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PanelTestSupport.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;
using Kind = ClotheslineHitRegionKind;

std::vector<ClotheslineHitRegion> regions(std::initializer_list<ClotheslineHitRegion> list) { return list; }

TEST(ClotheslineHitRegionTest, KindUnderAPointPrefersPanelThenControlThenContent) {
    const QRectF area(0, 0, 100, 100);
    struct Case {
        std::vector<ClotheslineHitRegion> regions;
        std::optional<Kind> expected;
    };
    const std::vector<Case> cases = {
        {regions({{area, Kind::control}, {area, Kind::panel}}), Kind::panel},
        {regions({{area, Kind::content}, {area, Kind::control}}), Kind::control},
        {regions({{area, Kind::control}, {area, Kind::content}}), Kind::control},
        {regions({{area, Kind::content}, {area, Kind::content}}), Kind::content},
        {regions({{QRectF(200, 0, 10, 10), Kind::panel}}), std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ClotheslineHitRegions::kindAt(test.regions, QPointF(50, 50)), test.expected);
    }
}

TEST(ClotheslineHitRegionTest, RegionsAreHalfOpen) {
    const QRectF card(10, 10, 20, 20);
    EXPECT_TRUE(ClotheslineHitRegions::contains(card, QPointF(10, 10)));
    EXPECT_FALSE(ClotheslineHitRegions::contains(card, QPointF(30, 20)));
    EXPECT_FALSE(ClotheslineHitRegions::contains(card, QPointF(20, 30)));
}

TEST(ClotheslineHitRegionTest, FirstRegionUnderTheWheelDecidesWhetherItScrollsTheRail) {
    const QRectF card(0, 0, 100, 100);
    const QRectF dialog(50, 50, 100, 100);
    const QPointF overBoth(60, 60);
    // Over a card: only a purely vertical wheel.
    EXPECT_TRUE(ClotheslineHitRegions::forwardsWheel(regions({{card, Kind::content}}), overBoth, 0.0));
    EXPECT_FALSE(ClotheslineHitRegions::forwardsWheel(regions({{card, Kind::content}}), overBoth, 3.0));
    // Over a control: any movement.
    EXPECT_TRUE(ClotheslineHitRegions::forwardsWheel(regions({{card, Kind::control}}), overBoth, 3.0));
    // Over a dialog: never, and the first region in the list wins.
    EXPECT_FALSE(
        ClotheslineHitRegions::forwardsWheel(regions({{dialog, Kind::panel}, {card, Kind::control}}), overBoth, 0.0));
    EXPECT_TRUE(
        ClotheslineHitRegions::forwardsWheel(regions({{card, Kind::control}, {dialog, Kind::panel}}), overBoth, 0.0));
    // Between the cards: nothing.
    EXPECT_FALSE(ClotheslineHitRegions::forwardsWheel(regions({{card, Kind::control}}), QPointF(120, 10), 0.0));
}

TEST(ClotheslineHitRegionStoreTest, AnEqualListChangesNothing) {
    ClotheslineHitRegionStore store;
    int changes = 0;
    store.onRegionsChange = [&] { ++changes; };
    const auto list = regions({{QRectF(0, 0, 10, 10), Kind::content}});

    store.update(list);
    store.update(list);
    store.update({});

    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(store.regions().empty());
}

TEST(ClotheslineHitRegionStoreTest, ItemsDeclareRegionsInTreeOrderInTheRootsCoordinates) {
    QQmlEngine engine;
    auto root = test::loadItem(engine, R"(
        import QtQuick
        import Tavrilune.Panels
        Item {
            width: 800; height: 300
            Rectangle {
                x: 10; y: 20; width: 50; height: 60
                HitRegion.kind: HitRegion.Content
                Rectangle { x: 5; y: 5; width: 10; height: 10; HitRegion.kind: HitRegion.Control }
            }
            Rectangle { x: 100; width: 30; height: 30; visible: false; HitRegion.kind: HitRegion.Panel }
            Rectangle { x: 140; width: 30; height: 30 }
            Flickable {
                x: 200; width: 300; height: 100
                contentWidth: 1000; contentX: 50
                Rectangle { x: 60; y: 4; width: 80; height: 90; HitRegion.kind: HitRegion.Panel }
            }
        })");
    ASSERT_TRUE(root);

    EXPECT_THAT(ClotheslineHitRegions::collect(*root),
                ElementsAre(ClotheslineHitRegion{QRectF(10, 20, 50, 60), Kind::content},
                            ClotheslineHitRegion{QRectF(15, 25, 10, 10), Kind::control},
                            ClotheslineHitRegion{QRectF(210, 4, 80, 90), Kind::panel}));
}

TEST(ClotheslineHitRegionStoreTest, PublisherFillsTheStoreAtOnce) {
    QQmlEngine engine;
    auto root = test::loadItem(engine, R"(
        import QtQuick
        import Tavrilune.Panels
        Item { Rectangle { width: 5; height: 5; HitRegion.kind: HitRegion.Control } })");
    ASSERT_TRUE(root);
    ClotheslineHitRegionStore store;

    new HitRegionPublisher(*root, store); // owned by the root

    EXPECT_THAT(store.regions(), ElementsAre(ClotheslineHitRegion{QRectF(0, 0, 5, 5), Kind::control}));
}

} // namespace
} // namespace tavrilune

#include "core/model/HistoryLayout.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "core/model/PanelPlacement.h"

namespace tavrilune {
namespace {

TEST(HistoryLayoutTests, StyleIsStoredByCaseSensitiveRawValue) {
    EXPECT_EQ(allHistoryPanelStyles(),
              (std::array{HistoryPanelStyle::cards, HistoryPanelStyle::clothesline, HistoryPanelStyle::cursor}));
    for (HistoryPanelStyle style : allHistoryPanelStyles()) {
        EXPECT_EQ(fromJson<HistoryPanelStyle>(Json::parse(Json::write(toJson(style)))), style);
    }
    EXPECT_EQ(rawValue(HistoryPanelStyle::clothesline), "clothesline");
    EXPECT_EQ(fromRawValue<HistoryPanelStyle>("Cards"), std::nullopt);
    EXPECT_THROW(fromJson<HistoryPanelStyle>(JsonValue("dropdown")), JsonDecodingError);
    EXPECT_THROW(fromJson<HistoryPanelStyle>(JsonValue(0)), JsonDecodingError);
}

TEST(HistoryLayoutTests, CardPresentationJsonFormKeepsItsKeyOrderAndRequiresEveryKey) {
    const ClipboardCardPresentation card = ClipboardCardPresentation::defaults();
    EXPECT_EQ(card, (ClipboardCardPresentation{220, 112, CardAnchor::topLeading}));
    const ClipboardCardPresentation fractional{180.5, 90, CardAnchor::topLeading};
    EXPECT_EQ(Json::write(toJson(card)), R"({"width":220,"height":112,"kindBadgeAnchor":"topLeading"})");
    EXPECT_EQ(Json::write(toJson(fractional)), R"({"width":180.5,"height":90,"kindBadgeAnchor":"topLeading"})");
    EXPECT_EQ(fromJson<ClipboardCardPresentation>(Json::parse(Json::write(toJson(fractional)))), fractional);
    EXPECT_EQ(fromJson<ClipboardCardPresentation>(
                  Json::parse(R"({"kindBadgeAnchor":"topLeading","height":90,"width":180.5})")),
              fractional)
        << "read in any order";
    EXPECT_NE(card, (ClipboardCardPresentation{220, 113, CardAnchor::topLeading}));

    const char* damaged[] = {
        R"({"height":112,"kindBadgeAnchor":"topLeading"})",
        R"({"width":220,"kindBadgeAnchor":"topLeading"})",
        R"({"width":220,"height":112})",
        R"({"width":220,"height":112,"kindBadgeAnchor":"bottomTrailing"})",
        R"({"width":true,"height":112,"kindBadgeAnchor":"topLeading"})",
        R"("topLeading")",
    };
    for (const char* text : damaged) {
        EXPECT_THROW(fromJson<ClipboardCardPresentation>(Json::parse(text)), JsonDecodingError) << text;
    }
}

TEST(HistoryLayoutTests, CardDrawerFitsTheFixedHistoryDrawer) {
    EXPECT_EQ(HistoryPanelLayout::requiredHeight, 245);
    const PanelPresentation drawer = PanelPresentation::historyDefault();
    EXPECT_EQ(HistoryPanelLayout::requiredHeight, drawer.minimumLength);
    EXPECT_EQ(HistoryPanelLayout::requiredHeight, drawer.maximumLength);

    struct Case {
        double total;
        double body;
    };
    const Case cases[] = {{245, 200}, {46, 1},  {45, 0},
                          {30, 0},    {-10, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(HistoryPanelLayout::bodyHeight(c.total), c.body) << c.total;
    }
}

TEST(HistoryLayoutTests, ClotheslineMetrics) {
    EXPECT_EQ(ClotheslineLayout::cardPitch, 190);
    EXPECT_EQ(ClotheslineLayout::cardTop, 20);
    EXPECT_EQ(ClotheslineLayout::railHeight, 224);
    EXPECT_EQ(ClotheslineLayout::requiredHeight, 270);
    // The clothesline drawer never gets less room than the rail and toolbar need.
    EXPECT_LE(ClotheslineLayout::requiredHeight, PanelPresentation::historyClothesline().minimumLength);

    struct WidthCase {
        std::int64_t count;
        double width;
    };
    const WidthCase widths[] = {{0, 80}, {1, 270}, {3, 650}, {-1, 80}, {std::numeric_limits<std::int64_t>::min(), 80}};
    for (const auto& c : widths) {
        EXPECT_EQ(ClotheslineLayout::contentWidth(c.count), c.width) << c.count;
    }
    EXPECT_DOUBLE_EQ(ClotheslineLayout::contentWidth(std::numeric_limits<std::int64_t>::max()),
                     9223372036854775807.0 * 190 + 80);

    struct ClipCase {
        std::int64_t index;
        double x;
    };
    const ClipCase clips[] = {{0, 135}, {1, 325}, {2, 515}, {-1, -55}};
    for (const auto& c : clips) {
        EXPECT_EQ(ClotheslineLayout::clipX(c.index), c.x) << c.index;
    }
    // The last peg sits half a pitch before the trailing padding.
    EXPECT_EQ(ClotheslineLayout::clipX(2) + 95 + 40, ClotheslineLayout::contentWidth(3));
}

TEST(HistoryLayoutTests, RestingAngleSpansTheTiltInAThousandSteps) {
    struct Case {
        std::uint32_t seed;
        double degrees;
    };
    const Case cases[] = {
        {0, -1.6},    {999, 1.6},
        {1000, -1.6}, {500, (1000.0 / 999 - 1) * 1.6},
        {1999, 1.6},  {std::numeric_limits<std::uint32_t>::max(), (295.0 / 999 * 2 - 1) * 1.6},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ClotheslineLayout::restingAngle(c.seed), c.degrees) << c.seed;
    }
    EXPECT_NEAR(ClotheslineLayout::restingAngle(500), 0.0016, 1e-5);
}

TEST(HistoryLayoutTests, ACardsTiltSwingAndDelayFollowTheFirstFourBytesOfItsIdentity) {
    struct Case {
        const char* identity;
        double resting;
        double steadied;
        double beforeIntro;
        double delay;
    };
    const Case cases[] = {
        {"000003E7-0000-4000-8000-00000000000A", 1.6, 0.24, -6.4, 0.15},
        {"000003E8-0000-4000-8000-00000000000A", -1.6, -0.24, 6.4, 0.18},
        {"0000006B-FFFF-4000-8000-00000000000A", -1.2573, -0.1886, -9.2573, 0.06},
    };
    using ClotheslineLayout::SlotTiltState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity);
        const std::uint32_t seed = ClotheslineLayout::tiltSeed(*Uuid::fromString(c.identity));
        EXPECT_NEAR(ClotheslineLayout::slotAngle(seed, SlotTiltState{}), c.resting, 5e-5);
        EXPECT_NEAR(ClotheslineLayout::slotAngle(seed, SlotTiltState{false, 0, true, true, false}), c.steadied, 5e-5);
        EXPECT_NEAR(ClotheslineLayout::slotAngle(seed, SlotTiltState{false, 0, false, false, false}), c.beforeIntro,
                    5e-5);
        EXPECT_NEAR(ClotheslineLayout::introDelay(seed), c.delay, 1e-12);
        EXPECT_NEAR(ClotheslineLayout::slotAngle(seed, SlotTiltState{false, 0, true, false, true}), c.resting + 0.001,
                    5e-5)
            << "a cut intro nudges the rest";
        EXPECT_EQ(ClotheslineLayout::slotAngle(seed, SlotTiltState{true, -4, false, true, true}), -4)
            << "a lifted card takes the lift's rotation whatever else holds";
    }
}

TEST(HistoryLayoutTests, QRGridTakesTwoColumnsFrom520Points) {
    EXPECT_TRUE(QRCodeGridPresentation::twoColumnsFit(520));
    EXPECT_TRUE(QRCodeGridPresentation::twoColumnsFit(900));
    EXPECT_FALSE(QRCodeGridPresentation::twoColumnsFit(519.5));
    EXPECT_FALSE(QRCodeGridPresentation::twoColumnsFit(0));
}

TEST(HistoryLayoutTests, QRGridColumnsShareTheWidthUpTo260PointsEach) {
    struct Case {
        double listWidth;
        int columns;
        double columnWidth;
    };
    for (const Case& c : {Case{519, 1, 260}, Case{300, 1, 260}, Case{200, 1, 168}, Case{10, 1, 0}, Case{520, 2, 238},
                          Case{532, 2, 244}, Case{564, 2, 260}, Case{769, 2, 260}, Case{770, 3, 238}}) {
        SCOPED_TRACE(c.listWidth);
        EXPECT_EQ(QRCodeGridPresentation::columnCount(c.listWidth), c.columns);
        EXPECT_DOUBLE_EQ(QRCodeGridPresentation::columnWidth(c.listWidth), c.columnWidth);
    }
}

} // namespace
} // namespace tavrilune

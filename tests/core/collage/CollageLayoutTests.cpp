#include "core/collage/CollageLayout.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrilune {

// Found by the test library's printer.
void PrintTo(const CollageLaidOutSlot& slot, std::ostream* out) {
    *out << slot.id << ": (" << slot.x << ", " << slot.y << ", " << slot.width << ", " << slot.height << ")";
}

namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const CollageStyle& cards() { return CollageStylePreset::all().at(2).style; }

CollageTemplate templateNamed(const std::string& id) { return CollageTemplateCatalog::templateWithID(id).value(); }

std::vector<CollageLaidOutSlot> squares(const std::vector<std::pair<double, double>>& origins, double side) {
    std::vector<CollageLaidOutSlot> slots;
    int id = 0;
    for (const auto& [x, y] : origins) {
        slots.push_back({id++, x, y, side, side});
    }
    return slots;
}

TEST(CollageStyleLayoutTest, PlacesSlotsAsTheWorkedExamplesGiveThem) {
    CollageStyle spaced = cards();
    spaced.outerPadding = 0;
    struct Case {
        const char* name;
        std::vector<CollageLaidOutSlot> slots;
        std::vector<CollageLaidOutSlot> expected;
    };
    const CollageTemplate four = templateNamed("1x1-4");
    const std::vector<Case> cases = {
        {"cards x1", CollageStyleLayout::layoutSlots(four, 1080, 1080, cards(), CollageExportScale::x1),
         squares({{44, 44}, {552, 44}, {44, 552}, {552, 552}}, 484)},
        {"cards x2", CollageStyleLayout::layoutSlots(four, 2160, 2160, cards(), CollageExportScale::x2),
         squares({{88, 88}, {1104, 88}, {88, 1104}, {1104, 1104}}, 968)},
        {"one slot has no gaps", CollageStyleLayout::layoutSlots(templateNamed("1x1-1"), 1080, 1080, cards(), 1.0),
         squares({{32, 32}}, 1016)},
        {"padding eats the canvas: 1 x 1 at the padding corner",
         CollageStyleLayout::layoutSlots(four, 65, 60, cards(), CollageExportScale::x1),
         squares({{32, 32}, {32, 32}, {32, 32}, {32, 32}}, 1)},
        {"a negative factor counts as none", CollageStyleLayout::layoutSlots(four, 1000, 1000, cards(), -2.0),
         squares({{0, 0}, {500, 0}, {0, 500}, {500, 500}}, 500)},
        {"spacing without padding keeps half a gap outside",
         CollageStyleLayout::layoutSlots(templateNamed("1x1-2h"), 1000, 500, spaced, 0.5),
         {{0, 6, 6, 488, 488}, {1, 506, 6, 488, 488}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(c.slots, ElementsAreArray(c.expected));
    }

    CollageTemplate empty = four;
    empty.slots.clear();
    EXPECT_THAT(CollageStyleLayout::layoutSlots(empty, 1080, 1080, cards(), CollageExportScale::x1), IsEmpty());
}

TEST(CollageStyleLayoutTest, SeamlessNineGridLandsOnThirds) {
    const auto slots =
        CollageStyleLayout::layoutSlots(templateNamed("1x1-9"), 900, 900, CollageStyle(), CollageExportScale::x1);
    ASSERT_EQ(slots.size(), 9u);
    for (const CollageLaidOutSlot& slot : slots) {
        SCOPED_TRACE(slot.id);
        EXPECT_DOUBLE_EQ(slot.x, 300.0 * (slot.id % 3));
        EXPECT_DOUBLE_EQ(slot.y, 300.0 * (slot.id / 3));
        EXPECT_DOUBLE_EQ(slot.width, 300);
        EXPECT_DOUBLE_EQ(slot.height, 300);
    }
    EXPECT_EQ(CollageStyleLayout::scaledLength(24, CollageExportScale::x3), 72);
    EXPECT_EQ(CollageStyleLayout::scaledLength(24, -1.0), 0);
    EXPECT_EQ(CollageStyleLayout::scaledLength(24, 0.25), 6);
}

TEST(CollagePlacementMathTest, WideImageInASquareSlot) {
    namespace Math = CollagePlacementMath;
    const CollageImagePlacement identity;
    EXPECT_EQ(Math::coverScale(2000, 1000, 500, 500), 0.5);
    EXPECT_EQ(Math::drawSize(2000, 1000, 500, 500, identity), (Size{1000, 500}));
    EXPECT_EQ(Math::panRange(2000, 1000, 500, 500, identity), (Point{250, 0}));
    EXPECT_EQ(Math::fitZoom(2000, 1000, 500, 500), 0.5);
    for (const double dy : {0.0, -40.0, 300.0}) {
        EXPECT_EQ(Math::panned(identity, -125, dy, 2000, 1000, 500, 500), CollageImagePlacement(1, -0.5, 0)) << dy;
    }
    EXPECT_EQ(Math::panned(identity, 10'000, 0, 2000, 1000, 500, 500).offsetX, 1) << "clamped";
    EXPECT_EQ(Math::drawOriginTopLeft(2000, 1000, 10, 20, 500, 500, CollageImagePlacement(1, 1, 0)), (Point{10, 20}))
        << "+1 puts the left edge at the slot's left";
    EXPECT_EQ(Math::drawOriginTopLeft(2000, 1000, 10, 20, 500, 500, CollageImagePlacement(1, -1, 0)),
              (Point{-490, 20}));
}

TEST(CollagePlacementMathTest, VerticalOffsetGrowsDownwards) {
    namespace Math = CollagePlacementMath;
    // 100 x 400 in a 200 x 200 slot: drawn 200 x 800, 300 of travel up and down.
    EXPECT_EQ(Math::drawOriginTopLeft(100, 400, 0, 50, 200, 200, CollageImagePlacement(1, 0, 1)), (Point{0, 50}));
    EXPECT_EQ(Math::drawOriginTopLeft(100, 400, 0, 50, 200, 200, CollageImagePlacement(1, 0, -1)), (Point{0, -550}));
    // Smaller than the slot: +1 puts the bottom edge at the slot's bottom.
    EXPECT_EQ(Math::drawOriginTopLeft(100, 400, 0, 50, 200, 200, CollageImagePlacement(0.1, 0, 1)), (Point{90, 170}));
    EXPECT_EQ(Math::centerOffset(CollageImagePlacement(1, 0.5, -0.5), 200, 800, 200, 200), (Point{0, -150}));
}

TEST(CollagePlacementMathTest, ZoomAndClampingKeepTheirRanges) {
    namespace Math = CollagePlacementMath;
    const CollageImagePlacement placement(2, 0.3, -0.7);
    EXPECT_EQ(Math::zoomed(placement, 0), CollageImagePlacement(0.1, 0.3, -0.7)) << "0 counts as 0.01";
    EXPECT_EQ(Math::zoomed(CollageImagePlacement(8, 0, 0), 2).zoom, 10);
    EXPECT_EQ(Math::zoomed(placement, 1.5), CollageImagePlacement(3, 0.3, -0.7));

    const CollageImagePlacement wild(std::nan(""), 4, -9);
    EXPECT_EQ(wild, CollageImagePlacement(0.1, 1, -1)) << "a NaN zoom takes the lower bound";
    CollageImagePlacement raw;
    raw.zoom = 50;
    raw.offsetY = 2;
    EXPECT_EQ(Math::clamped(raw), CollageImagePlacement(10, 0, 1));
    EXPECT_EQ(CollageImagePlacement::identity(), CollageImagePlacement(1, 0, 0));
}

TEST(CollagePlacementMathTest, UnknownSizesFallBackToOne) {
    namespace Math = CollagePlacementMath;
    EXPECT_EQ(Math::coverScale(0, 0, 500, 500), 1);
    EXPECT_EQ(Math::coverScale(800, 600, 0, 500), 1);
    EXPECT_EQ(Math::fitZoom(0, 0, 500, 500), 1);
    EXPECT_EQ(Math::fitZoom(800, 600, 500, -1), 1);
    EXPECT_EQ(Math::drawSize(0, 0, 500, 500, CollageImagePlacement(2, 0, 0)), (Size{0, 0}));
    EXPECT_EQ(Math::panned(CollageImagePlacement(), 30, 30, 500, 500, 500, 500), CollageImagePlacement())
        << "an image that fits exactly cannot be panned";
}

using Slots = std::map<int, std::string>;

TEST(CollageFillPolicyTest, ClickGoesToTheFirstEmptySlotElseTheSelection) {
    const Slots full{{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}};
    struct Case {
        const char* name;
        Slots current;
        int slotCount;
        std::optional<int> selected;
        Slots expected;
    };
    const std::vector<Case> cases = {
        {"first gap", {{0, "A"}, {2, "C"}}, 4, 3, {{0, "A"}, {1, "X"}, {2, "C"}}},
        {"full, selection replaced", full, 4, 2, {{0, "A"}, {1, "B"}, {2, "X"}, {3, "D"}}},
        {"full, no selection", full, 4, std::nullopt, {{0, "A"}, {1, "B"}, {2, "C"}, {3, "X"}}},
        {"full, selection beyond", full, 4, 7, {{0, "A"}, {1, "B"}, {2, "C"}, {3, "X"}}},
        {"entries beyond the template stay", {{5, "F"}}, 2, std::nullopt, {{0, "X"}, {5, "F"}}},
        {"no slots", {{0, "A"}}, 0, 0, {{0, "A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CollageFillPolicy::assignmentsAfterClick(c.current, c.slotCount, c.selected, std::string("X")),
                  c.expected);
    }
}

TEST(CollageFillPolicyTest, AutoFillSkipsWhatIsAlreadyPlaced) {
    using Candidates = std::vector<std::string>;
    struct Case {
        const char* name;
        Slots current;
        int slotCount;
        Candidates candidates;
        Slots expected;
    };
    const std::vector<Case> cases = {
        {"placed candidate passed over", {{1, "A"}}, 2, {"A", "B", "C"}, {{0, "B"}, {1, "A"}}},
        {"a repeated candidate fills one slot", {{1, "A"}}, 2, {"A", "A"}, {{1, "A"}}},
        {"duplicates in the list", {}, 3, {"B", "B", "C"}, {{0, "B"}, {1, "C"}}},
        {"values beyond the template count as used", {{7, "B"}}, 2, {"B", "C", "D"}, {{0, "C"}, {1, "D"}, {7, "B"}}},
        {"no slots", {}, 0, {"A"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CollageFillPolicy::autoFilled(c.current, c.slotCount, c.candidates), c.expected);
    }
}

TEST(CollageFillPolicyTest, SwapAndTemplateChangeMoveOnlyWhatTheySay) {
    EXPECT_EQ(CollageFillPolicy::swapped(Slots{{0, "A"}}, 0, 3), (Slots{{3, "A"}}));
    EXPECT_EQ(CollageFillPolicy::swapped(Slots{{0, "A"}, {1, "B"}}, 1, 0), (Slots{{0, "B"}, {1, "A"}}));
    EXPECT_EQ(CollageFillPolicy::swapped(Slots{{0, "A"}}, 0, 0), (Slots{{0, "A"}}));
    EXPECT_EQ(CollageFillPolicy::swapped(Slots{{2, "C"}}, 0, 1), (Slots{{2, "C"}}));

    const Slots nine{{0, "A"}, {5, "B"}, {8, "C"}};
    EXPECT_EQ(CollageFillPolicy::reassignForTemplateChange(nine, 6), (Slots{{0, "A"}, {5, "B"}}));
    EXPECT_THAT(CollageFillPolicy::reassignForTemplateChange(nine, 0), IsEmpty());
    const std::map<int, CollageImagePlacement> placements{{3, CollageImagePlacement(2, 0, 0)}, {4, {}}};
    EXPECT_EQ(CollageFillPolicy::reassignPlacementsForTemplateChange(placements, 4),
              (std::map<int, CollageImagePlacement>{{3, CollageImagePlacement(2, 0, 0)}}));
}

TEST(CollageSlotImageTest, EqualWhenRecordAndPathAreEqual) {
    const Uuid record = *Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const CollageSlotImage fromHistory{record, "/a.png"};
    const CollageSlotImage dropped{std::nullopt, "/a.png"};
    const std::hash<CollageSlotImage> hash;
    EXPECT_EQ(fromHistory, (CollageSlotImage{record, "/a.png"}));
    EXPECT_EQ(hash(fromHistory), hash(CollageSlotImage{record, "/a.png"}));
    EXPECT_NE(fromHistory, dropped);
    EXPECT_NE(hash(fromHistory), hash(dropped));
    EXPECT_NE(dropped, (CollageSlotImage{std::nullopt, "/b.png"}));
    // Usable as the value the automatic fill keeps apart.
    const auto filled = CollageFillPolicy::autoFilled(std::map<int, CollageSlotImage>{{0, dropped}}, 3,
                                                      std::vector{dropped, fromHistory});
    EXPECT_EQ(filled, (std::map<int, CollageSlotImage>{{0, dropped}, {1, fromHistory}}));
}

} // namespace
} // namespace tavrilune

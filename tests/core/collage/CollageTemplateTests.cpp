#include "core/collage/CollageTemplate.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

std::vector<std::string> ids(const std::vector<CollageTemplate>& templates) {
    std::vector<std::string> result;
    for (const auto& t : templates) {
        result.push_back(t.id);
    }
    return result;
}

TEST(CollageTemplateCatalogTest, HoldsFiftyUniqueTemplatesInAspectThenLayoutOrder) {
    const auto& all = CollageTemplateCatalog::all();
    ASSERT_EQ(all.size(), 50u);
    const auto allIDs = ids(all);
    EXPECT_EQ(std::set<std::string>(allIDs.begin(), allIDs.end()).size(), 50u);
    EXPECT_EQ(all[0].id, "1x1-1");
    EXPECT_EQ(all[0].title, "1:1 · 单张");
    EXPECT_EQ(all[7].id, "1x1-4");
    EXPECT_EQ(all[7].title, "1:1 · 四宫格");
    EXPECT_EQ(all[7], CollageTemplateCatalog::defaultTemplate());
    EXPECT_EQ(all[15].id, "3x4-1l2");
    EXPECT_EQ(all[15].title, "3:4 · 左一右二");
    EXPECT_EQ(all[49].id, "16x9-9");
    EXPECT_EQ(all[49].title, "16:9 · 九宫格");
    EXPECT_EQ(all[49].aspect, CollageAspectRatio(16, 9));
}

TEST(CollageTemplateCatalogTest, SlotsAreNumberedInOrderAndTileTheUnitSquare) {
    for (const auto& t : CollageTemplateCatalog::all()) {
        double area = 0;
        for (std::size_t i = 0; i < t.slots.size(); ++i) {
            const auto& slot = t.slots[i];
            EXPECT_EQ(slot.id, static_cast<int>(i)) << t.id;
            EXPECT_GE(slot.x, 0) << t.id;
            EXPECT_GE(slot.y, 0) << t.id;
            EXPECT_LE(slot.x + slot.width, 1 + 1e-12) << t.id;
            EXPECT_LE(slot.y + slot.height, 1 + 1e-12) << t.id;
            area += slot.width * slot.height;
        }
        EXPECT_NEAR(area, 1, 1e-12) << t.id;
    }
}

TEST(CollageTemplateCatalogTest, SixGridFollowsTheCanvasOrientation) {
    const struct {
        const char* id;
        std::size_t columns;
    } cases[] = {{"1x1-6", 3}, {"4x3-6", 3}, {"16x9-6", 3}, {"3x4-6", 2}, {"9x16-6", 2}};
    for (const auto& c : cases) {
        const auto t = CollageTemplateCatalog::templateWithID(c.id);
        ASSERT_TRUE(t) << c.id;
        ASSERT_EQ(t->slots.size(), 6u);
        std::set<double> xs, ys;
        for (const auto& slot : t->slots) {
            xs.insert(slot.x);
            ys.insert(slot.y);
        }
        EXPECT_EQ(xs.size(), c.columns) << c.id;
        EXPECT_EQ(ys.size(), 6 / c.columns) << c.id;
        // Row by row, left to right.
        EXPECT_EQ(t->slots[1].y, 0) << c.id;
        EXPECT_GT(t->slots[1].x, 0) << c.id;
    }
}

TEST(CollageTemplateCatalogTest, NineGridUsesTheExactThirds) {
    const auto t = CollageTemplateCatalog::templateWithID("9x16-9");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->slots.size(), 9u);
    EXPECT_EQ(t->slots[8].x, 0.6666666666666666);
    EXPECT_EQ(t->slots[8].y, 0.6666666666666666);
    EXPECT_EQ(t->slots[4].x, 0.3333333333333333);
    EXPECT_EQ(t->slots[5].width, 0.3333333333333333);
}

TEST(CollageTemplateCatalogTest, AspectRatioRaisesSidesToOne) {
    EXPECT_EQ(CollageAspectRatio(0, -3), CollageAspectRatio(1, 1));
    EXPECT_EQ(CollageAspectRatio(0, -3).width, 1);
    EXPECT_EQ(CollageAspectRatio(9, 16).value(), 0.5625);
}

TEST(CollageTemplateCatalogTest, TemplateLookupFindsExactIDsOnly) {
    EXPECT_EQ(CollageTemplateCatalog::templateWithID("4x3-1t2")->title, "4:3 · 上一下二");
    for (const char* unknown : {"", "1x1", "1x1-5", "1X1-4", "1x1-4 ", "2x1-4"}) {
        EXPECT_FALSE(CollageTemplateCatalog::templateWithID(unknown)) << unknown;
    }
}

TEST(CollageTemplateCatalogTest, TemplatesOfAnAspectMatchTheWholeAspectID) {
    const auto wide = CollageTemplateCatalog::templates("16x9");
    ASSERT_EQ(wide.size(), 10u);
    for (const auto& t : wide) {
        EXPECT_EQ(t.id.rfind("16x9-", 0), 0u) << t.id;
    }
    EXPECT_EQ(wide.front().id, "16x9-1");
    EXPECT_TRUE(CollageTemplateCatalog::templates("1").empty());
    EXPECT_TRUE(CollageTemplateCatalog::templates("").empty());
    EXPECT_EQ(CollageTemplateCatalog::templates("1x1").size(), 10u);
}

TEST(CollageTemplateCatalogTest, TemplateIDSplitsAtTheFirstDashSkippingEmptyText) {
    const struct {
        const char* id;
        std::optional<std::string> aspect;
        std::optional<CollageLayoutKind> layout;
    } cases[] = {
        {"1x1-4", "1x1", CollageLayoutKind::grid4},
        {"9x16-1l2", "9x16", CollageLayoutKind::bigLeftTwoRight},
        {"1x1", "1x1", std::nullopt},
        {"1x1-", "1x1", std::nullopt},
        {"-4", "4", std::nullopt},
        {"--4", "4", std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"---", std::nullopt, std::nullopt},
        {"1x1-4-2", "1x1", std::nullopt},
        {"1x1--4", "1x1", std::nullopt},
        {"1x1-7", "1x1", std::nullopt},
        {"any-2h", "any", CollageLayoutKind::twoColumns},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollageTemplateCatalog::aspectID(c.id), c.aspect) << c.id;
        EXPECT_EQ(CollageTemplateCatalog::layout(c.id), c.layout) << c.id;
    }
}

TEST(CollageTemplateCatalogTest, SwitchingAspectKeepsTheLayoutOrFallsBack) {
    const struct {
        const char* current;
        const char* aspect;
        const char* expected;
    } cases[] = {
        {"1x1-1l2", "9x16", "9x16-1l2"}, {"16x9-9", "3x4", "3x4-9"}, {"1x1", "3x4", "3x4-1"}, {"", "4x3", "4x3-1"},
        {"1x1-4-2", "3x4", "3x4-1"},     {"1x1-4", "2x1", "1x1-4"},  {"3x4-6", "", "1x1-4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollageTemplateCatalog::templateID(c.current, c.aspect), c.expected)
            << c.current << " -> " << c.aspect;
    }
}

TEST(CollageTemplateOrderingTest, FavouritesComeFirstOnceEachInFavouriteOrder) {
    const auto square = CollageTemplateCatalog::templates("1x1");
    const auto result = CollageTemplateOrdering::ordered(square, {"1x1-9", "nope", "1x1-9", "1x1-2h", "16x9-4"});
    EXPECT_EQ(ids(result), (std::vector<std::string>{"1x1-9", "1x1-2h", "1x1-1", "1x1-2v", "1x1-3h", "1x1-3v",
                                                     "1x1-1l2", "1x1-1t2", "1x1-4", "1x1-6"}));
    EXPECT_EQ(CollageTemplateOrdering::ordered(square, {}), square);
    EXPECT_TRUE(CollageTemplateOrdering::ordered({}, {"1x1-4"}).empty());
}

TEST(CollageTemplateOrderingTest, TogglingRemovesTheFirstOccurrenceOrStarsAtTheFront) {
    using V = std::vector<std::string>;
    EXPECT_EQ(CollageTemplateOrdering::togglingFavorite("1x1-4", V{"1x1-9", "1x1-4", "1x1-2h", "1x1-4"}),
              (V{"1x1-9", "1x1-2h", "1x1-4"}));
    EXPECT_EQ(CollageTemplateOrdering::togglingFavorite("3x4-6", V{"1x1-9"}), (V{"3x4-6", "1x1-9"}));
    EXPECT_EQ(CollageTemplateOrdering::togglingFavorite("1x1-1", V{}), (V{"1x1-1"}));
}

TEST(CollageTemplateCatalogTest, PresetsAndLayoutKindsKeepTheirOrderAndIDs) {
    std::vector<std::string> presetTitles;
    for (const auto& preset : CollageAspectPreset::all()) {
        presetTitles.push_back(preset.title());
    }
    EXPECT_EQ(presetTitles, (std::vector<std::string>{"1:1", "3:4", "4:3", "9:16", "16:9"}));
    for (const auto kind : allCollageLayoutKinds) {
        EXPECT_EQ(fromRawValue<CollageLayoutKind>(rawValue(kind)), kind);
    }
    EXPECT_EQ(fromRawValue<CollageLayoutKind>("1L2"), std::nullopt);
}

} // namespace
} // namespace tavrilune

#include "core/history/FavoriteMasonryLayout.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

namespace Masonry = FavoriteMasonryLayout;

TEST(FavoriteMasonryLayoutTests, EachCardGoesToTheShorterColumnAndTiesGoLeft) {
    const std::vector<Rect> mixed = Masonry::frames({100, 50, 30}, 304, 8);
    EXPECT_EQ(mixed, (std::vector<Rect>{Rect(0, 0, 148, 100), Rect(156, 0, 148, 50), Rect(156, 58, 148, 30)}));
    EXPECT_EQ(Masonry::height(mixed), 100);

    const std::vector<Rect> equal = Masonry::frames({40, 40, 40}, 304, 8);
    EXPECT_EQ(equal[0].origin.x, 0);
    EXPECT_EQ(equal[1].origin.x, 156);
    EXPECT_EQ(equal[2].origin, (Point{0, 48}));
}

TEST(FavoriteMasonryLayoutTests, NarrowOrEmptyLayouts) {
    EXPECT_EQ(Masonry::columnWidth(Masonry::defaultWidth, 8), 148);
    const std::vector<Rect> narrow = Masonry::frames({10, 10}, 5, 8);
    EXPECT_EQ(narrow, (std::vector<Rect>{Rect(0, 0, 0, 10), Rect(8, 0, 0, 10)}));
    EXPECT_TRUE(Masonry::frames({}, 304, 8).empty());
    EXPECT_EQ(Masonry::height({}), 0);
}

} // namespace
} // namespace tavrilune

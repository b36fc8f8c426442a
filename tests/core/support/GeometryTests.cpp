#include "core/support/Geometry.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(GeometryTests, NegativeSizeDescribesTheSameAreaAsItsStandardForm) {
    const Rect flipped(10, 20, -4, -6);
    EXPECT_EQ(flipped.minX(), 6);
    EXPECT_EQ(flipped.maxX(), 10);
    EXPECT_EQ(flipped.minY(), 14);
    EXPECT_EQ(flipped.maxY(), 20);
    EXPECT_EQ(flipped.width(), 4);
    EXPECT_EQ(flipped.height(), 6);
    EXPECT_EQ(flipped.midX(), 8);
    EXPECT_EQ(flipped.midY(), 17);
    EXPECT_EQ(flipped.standardized(), Rect(6, 14, 4, 6));
    EXPECT_FALSE(flipped.isEmpty());
    EXPECT_TRUE(flipped.contains({6, 14}));
    EXPECT_FALSE(flipped.contains({10, 15}));
    // Memberwise equality keeps the two forms apart.
    EXPECT_NE(flipped, flipped.standardized());
}

TEST(GeometryTests, NullDiffersFromEmpty) {
    EXPECT_TRUE(Rect::null().isNull());
    EXPECT_TRUE(Rect::null().isEmpty());
    const Rect line(5, 5, 0, 10);
    EXPECT_FALSE(line.isNull());
    EXPECT_TRUE(line.isEmpty());
    EXPECT_FALSE(Rect().isNull());
    EXPECT_TRUE(Rect().isEmpty());
}

TEST(GeometryTests, ContainsIsHalfOpenAndEmptyRectsContainNothing) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Point point;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true},   {{9.999, 9.999}, true}, {{10, 5}, false},
        {{5, 10}, false}, {{-0.001, 5}, false},   {{5, -0.001}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.contains(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
    EXPECT_FALSE(Rect(0, 0, 0, 10).contains({0, 0}));
    EXPECT_FALSE(Rect::null().contains({0, 0}));
}

TEST(GeometryTests, IntersectionTable) {
    struct Case {
        const char* name;
        Rect a;
        Rect b;
        Rect expected;
        bool intersects;
    };
    const Rect null = Rect::null();
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},
        {"disjoint", {0, 0, 10, 10}, {20, 0, 5, 5}, null, false},
        {"disjoint diagonally", {0, 0, 10, 10}, {11, 11, 1, 1}, null, false},
        {"touching edge", {0, 0, 10, 10}, {10, 0, 10, 10}, {10, 0, 0, 10}, false},
        {"touching corner", {0, 0, 10, 10}, {10, 10, 5, 5}, {10, 10, 0, 0}, false},
        {"negative size", {10, 10, -10, -10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {"with null", {0, 0, 10, 10}, null, null, false},
        {"empty inside", {0, 0, 10, 10}, {5, 5, 0, 0}, {5, 5, 0, 0}, false},
    };
    for (const auto& c : cases) {
        const Rect got = c.a.intersection(c.b);
        if (c.expected.isNull()) {
            EXPECT_TRUE(got.isNull()) << c.name;
        } else {
            EXPECT_EQ(got, c.expected) << c.name;
        }
        EXPECT_EQ(c.a.intersects(c.b), c.intersects) << c.name;
        EXPECT_EQ(c.b.intersects(c.a), c.intersects) << c.name;
    }
}

TEST(GeometryTests, UnionTreatsNullAsIdentityButKeepsEmptyRects) {
    EXPECT_EQ(Rect(0, 0, 10, 10).unionWith(Rect(20, 5, 5, 10)), Rect(0, 0, 25, 15));
    EXPECT_EQ(Rect::null().unionWith(Rect(1, 2, -3, 4)), Rect(-2, 2, 3, 4));
    EXPECT_EQ(Rect(1, 2, 3, 4).unionWith(Rect::null()), Rect(1, 2, 3, 4));
    EXPECT_TRUE(Rect::null().unionWith(Rect::null()).isNull());
    // An empty rectangle still has a position, and the union reaches it.
    EXPECT_EQ(Rect(0, 0, 10, 10).unionWith(Rect(30, 30, 0, 0)), Rect(0, 0, 30, 30));
}

TEST(GeometryTests, InsetAndOffset) {
    EXPECT_EQ(Rect(0, 0, 10, 20).insetBy(2, 3), Rect(2, 3, 6, 14));
    EXPECT_EQ(Rect(0, 0, 10, 20).insetBy(-1, -1), Rect(-1, -1, 12, 22));
    EXPECT_EQ(Rect(10, 20, -10, -20).insetBy(2, 3), Rect(2, 3, 6, 14));
    EXPECT_EQ(Rect(0, 0, 10, 20).insetBy(5, 0), Rect(5, 0, 0, 20));
    EXPECT_TRUE(Rect(0, 0, 10, 20).insetBy(6, 0).isNull());
    EXPECT_TRUE(Rect(0, 0, 10, 20).insetBy(std::numeric_limits<double>::quiet_NaN(), 0).isNull());
    EXPECT_TRUE(Rect::null().insetBy(1, 1).isNull());
    EXPECT_EQ(Rect(1, 2, 3, 4).offsetBy(10, -20), Rect(11, -18, 3, 4));
    EXPECT_TRUE(Rect::null().offsetBy(1, 1).isNull());
}

} // namespace
} // namespace tavrilune

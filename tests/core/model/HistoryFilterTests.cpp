#include "core/model/HistoryFilter.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(HistoryFilterTests, EachFilterPagesItsKindAndOnlyFavoritesNarrowsToFavorites) {
    struct Case {
        HistoryFilter filter;
        const char* raw;
        HistoryQuery::Kind kind;
        bool favoritesOnly;
    };
    const Case cases[] = {
        {HistoryFilter::all, "all", HistoryQuery::Kind::all, false},
        {HistoryFilter::favorites, "favorites", HistoryQuery::Kind::all, true},
        {HistoryFilter::text, "text", HistoryQuery::Kind::text, false},
        {HistoryFilter::link, "link", HistoryQuery::Kind::link, false},
        {HistoryFilter::image, "image", HistoryQuery::Kind::image, false},
        {HistoryFilter::todos, "todos", HistoryQuery::Kind::all, false},
        {HistoryFilter::qrCodes, "qrCodes", HistoryQuery::Kind::all, false},
    };
    ASSERT_EQ(std::size(cases), allHistoryFilters().size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allHistoryFilters()[i], c.filter) << c.raw;
        EXPECT_EQ(rawValue(c.filter), c.raw);
        EXPECT_EQ(fromJson<HistoryFilter>(JsonValue(c.raw)), c.filter);
        EXPECT_EQ(queryKind(c.filter), c.kind) << c.raw;
        EXPECT_EQ(favoritesOnly(c.filter), c.favoritesOnly) << c.raw;
    }
    EXPECT_EQ(fromRawValue<HistoryFilter>("qrcodes"), std::nullopt);
    EXPECT_THROW(fromJson<HistoryFilter>(JsonValue("file")), JsonDecodingError);
}

} // namespace
} // namespace tavrilune

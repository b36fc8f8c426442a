#include "core/model/HistoryQuery.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/core/model/ModelTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

using Kind = HistoryQuery::Kind;

using testing::uuid;

HistoryCursor cursor() {
    return HistoryCursor{Date{1000}, uuid("00000000-0000-0000-0000-0000000000AA"), 20, std::nullopt};
}

HistoryQuery query(std::optional<HistoryCursor> cursor = std::nullopt) {
    return HistoryQuery{"needle", Kind::textAndLink, true, false, 5, 20, cursor};
}

TEST(HistoryQuery, EqualityIncludesTheCursor) {
    EXPECT_EQ(query(), query());
    EXPECT_EQ(query(cursor()), query(cursor()));
    EXPECT_NE(query(), query(cursor()));

    HistoryCursor later = cursor();
    later.matchedOffset = 40;
    EXPECT_NE(query(cursor()), query(later));

    HistoryCursor favourite = cursor();
    favourite.favoritedAt = Date{2000};
    EXPECT_NE(cursor(), favourite);
    EXPECT_NE(query(cursor()), query(favourite));
}

TEST(HistoryQuery, EveryFieldTakesPartInEquality) {
    const HistoryQuery base = query(cursor());
    HistoryQuery changed[7] = {base, base, base, base, base, base, base};
    changed[0].query = "needle ";
    changed[1].kind = Kind::text;
    changed[2].favoritesOnly = false;
    changed[3].excludingFolderMembers = true;
    changed[4].offset = 6;
    changed[5].limit = 21;
    changed[6].cursor->recordID = uuid("00000000-0000-0000-0000-0000000000AB");
    for (const HistoryQuery& other : changed) {
        EXPECT_NE(base, other);
    }
}

TEST(HistoryQueryKind, RawValuesAreTheCaseNamesMatchedExactly) {
    const std::pair<Kind, const char*> cases[] = {
        {Kind::all, "all"},     {Kind::text, "text"}, {Kind::link, "link"},
        {Kind::image, "image"}, {Kind::file, "file"}, {Kind::textAndLink, "textAndLink"},
    };
    for (const auto& [kind, raw] : cases) {
        EXPECT_EQ(rawValue(kind), raw);
        EXPECT_EQ(fromRawValue<Kind>(raw), kind);
    }
    EXPECT_EQ(fromRawValue<Kind>("TextAndLink"), std::nullopt);
    EXPECT_EQ(fromRawValue<Kind>("All"), std::nullopt);
    EXPECT_EQ(fromRawValue<Kind>(""), std::nullopt);
}

TEST(HistoryQueryKind, SelectsItsRecordKinds) {
    using CK = ClipboardKind;
    struct Case {
        Kind kind;
        bool text, link, image, file;
    };
    const Case cases[] = {
        {Kind::all, true, true, true, true},     {Kind::text, true, false, false, false},
        {Kind::link, false, true, false, false}, {Kind::image, false, false, true, false},
        {Kind::file, false, false, false, true}, {Kind::textAndLink, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.kind)));
        EXPECT_EQ(selects(c.kind, CK::text), c.text);
        EXPECT_EQ(selects(c.kind, CK::link), c.link);
        EXPECT_EQ(selects(c.kind, CK::image), c.image);
        EXPECT_EQ(selects(c.kind, CK::file), c.file);
    }
}

TEST(HistoryPage, ComparesRecordsOneByOneThenTheRest) {
    const ClipboardRecord first =
        testing::recordFixture(uuid("00000000-0000-0000-0000-000000000001"), ClipboardKind::text, "a", "a");
    const ClipboardRecord second =
        testing::recordFixture(uuid("00000000-0000-0000-0000-000000000002"), ClipboardKind::text, "b", "b");
    const HistoryPage page{{first, second}, true, 9, query(), cursor()};

    EXPECT_EQ(page, (HistoryPage{{first, second}, true, 9, query(), cursor()}));
    EXPECT_NE(page, (HistoryPage{{second, first}, true, 9, query(), cursor()}));
    EXPECT_NE(page, (HistoryPage{{first}, true, 9, query(), cursor()}));
    EXPECT_NE(page, (HistoryPage{{first, second}, true, 9, query(), std::nullopt}));
    EXPECT_NE(page, (HistoryPage{{first, second}, true, 9, query(cursor()), cursor()}));
}

TEST(HistoryCleanupPreview, OnlyTheRecordCountDecidesEmptiness) {
    EXPECT_TRUE((HistoryCleanupPreview{0, 10, 4096, "图片磁盘总量", 3}).isEmpty());
    EXPECT_FALSE((HistoryCleanupPreview{1, 0, 0, "", 0}).isEmpty());
}

TEST(HistoryCleanupPreview, AddingSumsCountsKeepsTheFirstNonEmptyReasonAndTheLargerRevision) {
    const HistoryCleanupPreview named{2, 100, 1000, "保留时间", 3};
    const HistoryCleanupPreview unnamed{1, 50, 0, "", 7};

    EXPECT_EQ(named + unnamed, (HistoryCleanupPreview{3, 150, 1000, "保留时间", 7}));
    EXPECT_EQ(unnamed + named, (HistoryCleanupPreview{3, 150, 1000, "保留时间", 7}));

    const HistoryCleanupPreview other{0, 0, 0, "文本总量上限", 1};
    EXPECT_EQ((named + other).reason, "保留时间");
    EXPECT_EQ((other + named).reason, "文本总量上限");

    HistoryCleanupPreview total{};
    total += unnamed;
    total += named;
    EXPECT_EQ(total, (HistoryCleanupPreview{3, 150, 1000, "保留时间", 7}));
}

TEST(HistoryCleanupPreview, AddingSaturatesInsteadOfWrapping) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const HistoryCleanupPreview huge{kMax, kMax, kMax - 1, "", 0};
    const HistoryCleanupPreview sum = huge + HistoryCleanupPreview{1, kMax, 5, "", 0};
    EXPECT_EQ(sum.recordCount, kMax);
    EXPECT_EQ(sum.textBytes, kMax);
    EXPECT_EQ(sum.imageBytes, kMax);
}

TEST(HistoryCleanupError, StalePreviewIsDescribedInChinese) {
    EXPECT_EQ(HistoryCleanupError::stalePreview().description(), "历史数据在确认期间发生变化，请重新预估后再应用。");
    EXPECT_EQ(HistoryCleanupError::stalePreview(), HistoryCleanupError());
}

} // namespace
} // namespace tavrilune

#include "core/history/HistoryCardPresentation.h"

#include <string>

#include <gtest/gtest.h>

#include "core/history/ClipboardGroupColors.h"
#include "core/history/HistoryRecordColorInfo.h"
#include "tests/core/history/HistoryTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

using namespace HistoryCardPresentation;

using testing::uuid;

ClipboardRecord textRecord(std::optional<std::string> text, std::string preview = "预览") {
    return testing::recordFixture(uuid(1), ClipboardKind::text, std::move(preview), std::move(text));
}

TEST(HistoryRecordColorInfoTests, OnlyShortTextRecordsThatParseAreColours) {
    // 80 bytes exactly: the colour padded with blanks, which parsing trims.
    const std::string colour = "#FF3B30";
    const std::string eighty = colour + std::string(80 - colour.size(), ' ');
    ASSERT_EQ(eighty.size(), 80u);
    EXPECT_TRUE(HistoryRecordColorInfo::of(textRecord(eighty)));
    EXPECT_FALSE(HistoryRecordColorInfo::of(textRecord(eighty + " ")));
    EXPECT_FALSE(HistoryRecordColorInfo::of(textRecord("#FF3B30 是红色")));
    // Without a text the preview is read.
    EXPECT_TRUE(HistoryRecordColorInfo::of(textRecord(std::nullopt, "rgb(0, 122, 255)")));

    for (const ClipboardKind kind : {ClipboardKind::link, ClipboardKind::image, ClipboardKind::file}) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        EXPECT_FALSE(HistoryRecordColorInfo::of(
            testing::recordFixture(uuid(2), kind, "#FF3B30", "#FF3B30", "#FF3B30", "/tmp/#FF3B30")));
    }
}

TEST(HistoryRecordColorInfoTests, LightColoursGetBlackInkAndDarkOnesWhite) {
    const auto light = HistoryRecordColorInfo::of(textRecord("rgb(196, 196, 196)"));
    const auto dark = HistoryRecordColorInfo::of(textRecord("195, 195, 195"));
    ASSERT_TRUE(light && dark);
    EXPECT_EQ(light->color, PickedColor(196, 196, 196));
    EXPECT_EQ(light->fill, (ThemeColor{196 / 255.0, 196 / 255.0, 196 / 255.0, 1}));
    EXPECT_EQ(light->ink, ThemeColor::black(0.88));
    EXPECT_EQ(light->mutedInk, ThemeColor::black(0.88 * 0.72));
    EXPECT_EQ(dark->ink, ThemeColor::white(0.95));
    EXPECT_EQ(dark->mutedInk, ThemeColor::white(0.95 * 0.72));
}

TEST(ClipboardGroupColorsTests, AnyIndexPicksAnEntryByItsLowThreeBits) {
    EXPECT_EQ(ClipboardGroupColors::color(8), ClipboardGroupColors::all()[0]);
    EXPECT_EQ(ClipboardGroupColors::color(9), ClipboardGroupColors::all()[1]);
    EXPECT_EQ(ClipboardGroupColors::color(-1), ClipboardGroupColors::all()[7]);
    EXPECT_EQ(ClipboardGroupColors::all()[0], (ThemeColor{0.26, 0.52, 0.96, 1}));
    EXPECT_EQ(ClipboardGroupColors::names()[0], "蓝");
    EXPECT_EQ(ClipboardGroupColors::names()[7], "灰");
}

// 2024-03-05 17:00 in Shanghai.
class TodoDueStatusTests : public ::testing::Test {
protected:
    Date at(int day, int hour, int minute) const { return calendar.date({2024, 3, day, hour, minute, 0, 0}); }

    TodoItem todo(std::optional<Date> due, TodoPriority priority = TodoPriority::normal, bool completed = false) const {
        TodoItem item;
        item.id = uuid(3);
        item.title = "交报告";
        item.dueDate = due;
        item.priority = priority;
        item.isCompleted = completed;
        return item;
    }

    const Calendar calendar{"Asia/Shanghai"};
    const Date now = at(5, 17, 0);
};

TEST_F(TodoDueStatusTests, CompletionThenDayThenPriorityDecideTheStatus) {
    struct Case {
        const char* name;
        TodoItem todo;
        std::optional<TodoDueStatus> status;
    };
    const Case cases[] = {
        {"due this morning", todo(at(5, 8, 0)),
         TodoDueStatus{"今天", "calendar.badge.clock", ThemePaletteRole::warning}},
        {"due last night", todo(at(4, 23, 59)),
         TodoDueStatus{"已逾期", "exclamationmark.triangle.fill", ThemePaletteRole::danger}},
        {"due tomorrow", todo(at(6, 9, 0)), TodoDueStatus{"3月6日", "calendar", ThemePaletteRole::textMuted}},
        {"urgent, dated", todo(at(12, 9, 0), TodoPriority::high),
         TodoDueStatus{"3月12日", "calendar", ThemePaletteRole::textMuted}},
        {"urgent, undated", todo(std::nullopt, TodoPriority::high),
         TodoDueStatus{"高优先级", "exclamationmark.circle.fill", ThemePaletteRole::danger}},
        {"done though late", todo(at(1, 9, 0), TodoPriority::high, true),
         TodoDueStatus{"已完成", "", ThemePaletteRole::success}},
        {"undated, normal", todo(std::nullopt), std::nullopt},
        {"undated, low", todo(std::nullopt, TodoPriority::low), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(todoDueStatus(c.todo, now, calendar), c.status);
    }
}

TEST(HistoryCardPresentationTests, LabelsAndTintsOfEveryCase) {
    ClipboardRecord favourite = testing::recordFixture(uuid(1), ClipboardKind::link, "https://example.com");
    favourite.favoritedAt = Date::fromSecondsSince1970(1);
    const ClipboardRecord file = testing::recordFixture(uuid(2), ClipboardKind::file, "a.pdf", "/tmp/a.pdf");
    TodoItem todo;
    todo.title = "买菜";
    todo.isCompleted = true;
    const QRCodeRecord code{uuid(4), "扫我", "/qr/4.png", std::nullopt, Date{}};
    const ClipboardGroupSummary empty{ClipboardGroup(uuid(5), "工作", 9, Date{}), 0, {}};

    EXPECT_EQ(accessibilityLabel(HistoryPanelItem::record(favourite)), "已收藏，链接，https://example.com");
    EXPECT_EQ(accessibilityLabel(HistoryPanelItem::member(uuid(5), file)), "文件，a.pdf");
    EXPECT_EQ(accessibilityLabel(HistoryPanelItem::todo(todo)), "待办，已完成，买菜");
    EXPECT_EQ(accessibilityLabel(HistoryPanelItem::qrCode(code)), "二维码，扫我");
    EXPECT_EQ(accessibilityLabel(HistoryPanelItem::group(empty)), "收藏夹，工作，0 条");

    EXPECT_EQ(panelTint(HistoryPanelItem::record(favourite)), PanelTint(ThemePaletteRole::kindLink));
    EXPECT_EQ(panelTint(HistoryPanelItem::member(uuid(5), file)), PanelTint(ThemePaletteRole::accentSecondary));
    EXPECT_EQ(panelTint(HistoryPanelItem::todo(todo)), PanelTint(ThemePaletteRole::success));
    EXPECT_EQ(panelTint(HistoryPanelItem::qrCode(code)), PanelTint(ThemePaletteRole::qrTint));
    EXPECT_EQ(panelTint(HistoryPanelItem::group(empty)), PanelTint(ClipboardGroupColors::all()[1]));
}

TEST(HistoryCardPresentationTests, LinkHostIsTakenAsWritten) {
    struct Case {
        const char* url;
        std::optional<std::string> host;
    };
    const Case cases[] = {
        {"https://Example.COM/path?q=1", "Example.COM"},
        {"https://%E4%BE%8B%E5%AD%90.cn/", "%E4%BE%8B%E5%AD%90.cn"},
        {"http://user:pass@host.example:8080/x", "host.example"},
        {"http://[::1]:8080/", "[::1]"},
        {"ftp://files.example", "files.example"},
        {"mailto:someone@example.com", std::nullopt},
        {"example.com/path", std::nullopt},
        {"https:///path", std::nullopt},
        {"https://exa mple.com/", std::nullopt},
        {"https://bad%zzhost/", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(linkHost(c.url), c.host);
    }
}

TEST(HistoryCardPresentationTests, FileNameIsTheFirstPathsLastComponentElseThePreviews) {
    EXPECT_EQ(fileName(testing::recordFixture(uuid(1), ClipboardKind::file, "", "/home/a/报告.pdf\n/home/a/b.png")),
              "报告.pdf");
    EXPECT_EQ(fileName(testing::recordFixture(uuid(1), ClipboardKind::file, "", "/home/a/文件夹/")), "文件夹");
    EXPECT_EQ(fileName(testing::recordFixture(uuid(1), ClipboardKind::file, "/old/place/c.txt")), "c.txt");
}

TEST(HistoryCardPresentationTests, StripeShowsThreeBarsAndCountsTheRest) {
    struct Case {
        std::vector<std::int64_t> indexes;
        std::size_t bars;
        std::string overflow;
    };
    const Case cases[] = {{{}, 0, ""}, {{0, 1, 2}, 3, ""}, {{0, 1, 2, 3}, 3, "+1"}, {{0, 1, 2, 3, 4, 5, 6}, 3, "+4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indexes.size());
        const MembershipStripe stripe = membershipStripe(c.indexes);
        EXPECT_EQ(stripe.bars.size(), c.bars);
        EXPECT_EQ(stripe.overflowText, c.overflow);
    }
    const std::vector<std::int64_t> wrapped{8, -1};
    EXPECT_EQ(membershipStripe(wrapped).bars,
              (std::vector<ThemeColor>{ClipboardGroupColors::all()[0], ClipboardGroupColors::all()[7]}));
}

TEST(HistoryCardPresentationTests, MosaicShowsFourTilesAtMostTallOnlyForOneOrTwo) {
    ClipboardGroupSummary summary{ClipboardGroup(uuid(1), "工作", 0, Date{}), 10, {}};
    const std::pair<std::size_t, double> expected[] = {{0, 72}, {1, 72}, {2, 72}, {3, 42}, {4, 42}, {4, 42}};
    for (std::size_t previews = 0; previews < std::size(expected); ++previews) {
        SCOPED_TRACE(previews);
        summary.previewRecords.assign(previews, textRecord("成员"));
        EXPECT_EQ(GroupMosaic::tileCount(summary), expected[previews].first);
        EXPECT_EQ(GroupMosaic::tileHeight(GroupMosaic::tileCount(summary)), expected[previews].second);
    }
}

} // namespace
} // namespace tavrilune

#include "core/history/HistoryPanelItem.h"
#include "core/support/fake/ManualClock.h"

#include <unordered_set>

#include <gtest/gtest.h>

#include "tests/core/history/HistoryTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

using testing::uuid;

// 2024-06-11 12:00 in Shanghai.
constexpr Date kNow = Date::fromSecondsSince1970(1718078400);
constexpr double kDay = 86400;

ClipboardRecord previewRecord(int n, std::string preview) {
    return testing::recordFixture(uuid(n), ClipboardKind::text, preview, preview);
}

TodoItem todo(int n, std::string title, std::string detail, bool completed, std::optional<Date> due,
              double createdAgo) {
    TodoItem item;
    item.id = uuid(n);
    item.title = std::move(title);
    item.detail = std::move(detail);
    item.isCompleted = completed;
    item.dueDate = due;
    item.createdAt = kNow.addingSeconds(-createdAgo);
    return item;
}

QRCodeRecord qrCode(int n, std::string content, double createdAgo) {
    return QRCodeRecord{uuid(n), std::move(content), "/qr/" + std::to_string(n) + ".png", std::nullopt,
                        kNow.addingSeconds(-createdAgo)};
}

ClipboardGroupSummary folder(int n, std::string name, double updatedAgo) {
    return ClipboardGroupSummary{
        ClipboardGroup(uuid(n), std::move(name), 0, kNow.addingSeconds(-10 * kDay), kNow.addingSeconds(-updatedAgo)),
        0,
        {}};
}

// Cards as short names: r1, t2, q3, g4.
std::vector<std::string> names(const std::vector<HistoryPanelItem>& items) {
    std::vector<std::string> result;
    for (const HistoryPanelItem& item : items) {
        const char* prefix = item.asRecord()   ? "r"
                             : item.asTodo()   ? "t"
                             : item.asQRCode() ? "q"
                             : item.asGroup()  ? "g"
                                               : "m";
        result.push_back(prefix + std::to_string(item.stableUUID().bytes[15]));
    }
    return result;
}

TEST(HistoryPanelItemsTests, ARebuildBuildsOnlyTheCardsThatAreNewOrChanged) {
    const ManualClock clock(kNow);
    const Calendar calendar("Asia/Shanghai");
    const std::vector<ClipboardGroupSummary> groups = {folder(10, "Work", 0)};
    const std::vector<ClipboardRecord> before = {previewRecord(1, "one"), previewRecord(2, "two"),
                                                 previewRecord(3, "three")};
    HistoryPanelItems::Input input;
    input.filter = HistoryFilter::favorites;
    input.groups = groups;
    input.records = before;
    const std::vector<HistoryPanelItem> shown = HistoryPanelItems::items(input, clock, calendar);

    // A capture on top, record 2 changed, record 3 listed twice: it stands for one card only.
    const std::vector<ClipboardRecord> after = {previewRecord(4, "four"), previewRecord(1, "one"),
                                                previewRecord(2, "TWO"), previewRecord(3, "three"),
                                                previewRecord(3, "three")};
    input.records = after;
    const std::vector<HistoryPanelItems::RebuiltItem> rebuilt =
        HistoryPanelItems::rebuilt(input, clock, calendar, shown);

    std::vector<std::string> built;
    for (const auto& entry : rebuilt) {
        built.push_back(entry.item ? names({*entry.item}).front() : "=");
    }
    EXPECT_EQ(built, (std::vector<std::string>{"=", "r4", "=", "r2", "=", "r3"}));
    EXPECT_EQ(rebuilt[3].item->asRecord()->preview, "TWO");
    EXPECT_EQ(rebuilt[0].id, HistoryPanelItemID::group(uuid(10)));
}

TEST(HistoryPanelItemsTests, ListsTheCardsOfEachFilterInOrder) {
    const std::vector<ClipboardRecord> records = {previewRecord(1, "first"), previewRecord(2, "second"),
                                                  previewRecord(3, "third")};
    // Folder A changed yesterday; B and C today, C with the greater id.
    const std::vector<ClipboardGroupSummary> groups = {folder(10, "Work notes", kDay), folder(11, "Photos", 0),
                                                       folder(12, "Wörk", 0)};
    const std::vector<TodoItem> todos = {
        todo(20, "Done thing", "", true, kNow.addingSeconds(-kDay), 50),
        todo(21, "Buy milk", "", false, std::nullopt, 10),
        todo(22, "ABC", "", false, kNow.addingSeconds(kDay), 40),
        todo(23, "Call Bob", "", false, std::nullopt, 20),
        todo(24, "xaby", "c", false, kNow.addingSeconds(3600), 30),
    };
    const std::vector<QRCodeRecord> qrCodes = {qrCode(30, "https://example.com", 100), qrCode(31, "hello", 50),
                                               qrCode(32, "world", 100)};
    HistoryPanelItems::Input input;
    input.records = records;
    input.groups = groups;
    input.todos = todos;
    input.qrCodes = qrCodes;

    struct Case {
        HistoryFilter filter;
        const char* query;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {HistoryFilter::all, "", {"r1", "r2", "r3"}},
        {HistoryFilter::all, " \t\n\u3000", {"r1", "r2", "r3"}},
        {HistoryFilter::all, "work", {"r1", "r2", "r3"}}, // records are the store's answer already
        {HistoryFilter::text, "", {"r1", "r2", "r3"}},
        {HistoryFilter::favorites, "", {"g12", "g11", "g10", "r1", "r2", "r3"}},
        {HistoryFilter::favorites, "  \n", {"g12", "g11", "g10", "r1", "r2", "r3"}},
        {HistoryFilter::favorites, "wrk", {"g12", "g10", "r1", "r2", "r3"}},
        {HistoryFilter::favorites, "zzz", {"r1", "r2", "r3"}},
        {HistoryFilter::todos, "", {"t24", "t22", "t21", "t23", "t20"}},
        {HistoryFilter::todos, "Ab c", {"t24", "t22"}},
        {HistoryFilter::todos, "ca", {"t23"}}, // "ABC" has no c before an a
        {HistoryFilter::todos, "MILK", {"t21"}},
        {HistoryFilter::qrCodes, "", {"q31", "q30", "q32"}},
        {HistoryFilter::qrCodes, "wrd", {"q32"}},
    };
    const ManualClock clock(kNow);
    const Calendar calendar("Asia/Shanghai");
    for (const Case& c : cases) {
        input.filter = c.filter;
        input.query = c.query;
        EXPECT_EQ(names(HistoryPanelItems::items(input, clock, calendar)), c.expected)
            << rawValue(c.filter) << " \"" << c.query << "\"";
    }
}

TEST(HistoryPanelItemsTests, EachCaseHasItsOwnIdentityAndPasteRecord) {
    const ClipboardRecord stored = previewRecord(1, "hello");
    const HistoryPanelItem items[] = {
        HistoryPanelItem::record(stored),
        HistoryPanelItem::todo(todo(1, "t", "", false, std::nullopt, 0)),
        HistoryPanelItem::qrCode(qrCode(1, "q", 0)),
        HistoryPanelItem::group(folder(1, "f", 0)),
        HistoryPanelItem::member(uuid(9), stored),
    };
    const HistoryPanelItemID expectedIDs[] = {
        HistoryPanelItemID::record(uuid(1)),          HistoryPanelItemID::todo(uuid(1)),
        HistoryPanelItemID::qrCode(uuid(1)),          HistoryPanelItemID::group(uuid(1)),
        HistoryPanelItemID::member(uuid(9), uuid(1)),
    };
    const bool isHistoryRecord[] = {true, false, false, false, true};
    const bool pastes[] = {true, true, true, false, true};

    std::unordered_set<HistoryPanelItemID> distinct;
    for (std::size_t i = 0; i < std::size(items); ++i) {
        const HistoryPanelItem& item = items[i];
        EXPECT_EQ(item.id(), expectedIDs[i]) << i;
        EXPECT_EQ(item.stableUUID(), uuid(1)) << i; // a member shares its record's, not its folder's
        EXPECT_EQ(item.isHistoryRecord(), isHistoryRecord[i]) << i;
        EXPECT_EQ(item.record().has_value(), isHistoryRecord[i]) << i;
        EXPECT_EQ(item.groupSummary().has_value(), i == 3) << i;
        EXPECT_EQ(item.pasteRecord().has_value(), pastes[i]) << i;
        distinct.insert(item.id());
    }
    EXPECT_EQ(distinct.size(), std::size(items));
    EXPECT_EQ(items[4].pasteRecord(), stored);
    EXPECT_NE(HistoryPanelItemID::member(uuid(9), uuid(1)), HistoryPanelItemID::member(uuid(8), uuid(1)));
    EXPECT_EQ(std::hash<HistoryPanelItemID>{}(HistoryPanelItemID::member(uuid(9), uuid(1))),
              std::hash<HistoryPanelItemID>{}(expectedIDs[4]));
}

TEST(HistoryPanelItemsTests, TodoAndQRCodeCardsPasteRecordsMadeOnTheSpot) {
    TodoItem item = todo(5, " Title ", " \n\t", false, kNow, 60);
    ClipboardRecord expected;
    expected.id = uuid(5);
    expected.kind = ClipboardKind::text;
    expected.preview = " Title ";
    expected.text = " Title "; // a blank detail adds nothing
    expected.contentHash = "todo:00000000-0000-0000-0000-000000000005";
    expected.createdAt = item.createdAt;
    EXPECT_EQ(HistoryPanelItem::todo(item).pasteRecord(), expected);

    item.detail = "\n  call back  \n";
    expected.text = " Title \ncall back";
    EXPECT_EQ(HistoryPanelItem::todo(item).pasteRecord(), expected);

    const QRCodeRecord code = qrCode(6, "https://example.com", 30);
    ClipboardRecord picture;
    picture.id = uuid(6);
    picture.kind = ClipboardKind::image;
    picture.preview = "https://example.com";
    picture.imagePath = "/qr/6.png";
    picture.contentHash = "qr:00000000-0000-0000-0000-000000000006";
    picture.createdAt = code.createdAt;
    EXPECT_EQ(HistoryPanelItem::qrCode(code).pasteRecord(), picture);
}

TEST(HistoryPanelItemsTests, FilterMembersSeparateRecordFiltersFromTodoAndQRCodeFilters) {
    for (const HistoryFilter filter : allHistoryFilters()) {
        const bool records = filter != HistoryFilter::todos && filter != HistoryFilter::qrCodes;
        EXPECT_EQ(showsHistoryRecords(filter), records) << rawValue(filter);
        EXPECT_EQ(allowsRecordSelection(filter), records) << rawValue(filter);
        EXPECT_EQ(showsGroupCards(filter), filter == HistoryFilter::favorites) << rawValue(filter);
    }
}

TEST(ClipboardGroupTests, UpdatedAtDefaultsToCreationAndNamesCompareByCanonicalEquivalence) {
    const ClipboardGroup group(uuid(1), "Cafe\u0301", 3, kNow);
    EXPECT_EQ(group.updatedAt, kNow);
    EXPECT_EQ(group, ClipboardGroup(uuid(1), "Café", 3, kNow, kNow));
    EXPECT_NE(group, ClipboardGroup(uuid(1), "Cafe", 3, kNow));
    EXPECT_NE(group, ClipboardGroup(uuid(1), "Café", 3, kNow, kNow.addingSeconds(1)));
}

TEST(ClipboardGroupPaletteTests, ColorIndexesWrapAndNewFoldersTakeTheNextColorInTurn) {
    struct Normalized {
        std::int64_t index;
        std::int64_t expected;
    };
    for (const Normalized c :
         {Normalized{0, 0}, {7, 7}, {8, 0}, {9, 1}, {-1, 7}, {-8, 0}, {INT64_MIN, 0}, {INT64_MAX, 7}}) {
        EXPECT_EQ(ClipboardGroupPalette::normalized(c.index), c.expected) << c.index;
    }

    const auto made = [](int n, std::int64_t color, double createdAgo) {
        return ClipboardGroup(uuid(n), "f", color, kNow.addingSeconds(-createdAgo));
    };
    struct Next {
        const char* name;
        std::vector<ClipboardGroup> groups;
        std::int64_t expected;
    };
    const Next cases[] = {
        {"no folders", {}, 0},
        {"latest is 7", {made(1, 3, 100), made(2, 7, 10)}, 0},
        {"latest is 2, another has 3", {made(1, 3, 100), made(2, 2, 10), made(3, 3, 50)}, 3},
        {"tie: first listed counts", {made(1, 5, 10), made(2, 1, 10)}, 6},
        {"damaged index", {made(1, INT64_MAX, 0)}, 0},
    };
    for (const Next& c : cases) {
        EXPECT_EQ(ClipboardGroupPalette::nextColorIndex(c.groups), c.expected) << c.name;
    }
}

TEST(ClipboardGroupPaletteTests, DefaultNameIsTheFirstNonEmptyLineCutToTheLimit) {
    struct Case {
        std::optional<std::string> preview;
        std::int64_t limit;
        const char* expected;
    };
    const Case cases[] = {
        {std::nullopt, 16, "新收藏夹"},
        {"\n\r\n  Meeting notes  \nmore", 16, "Meeting notes"},
        {"\u2028\u0085\vTitle\u2029x", 16, "Title"},
        {"   \nSecond line", 16, "新收藏夹"},
        {"", 16, "新收藏夹"},
        {"12345678901234567890", 16, "1234567890123456"},
        {"1234567890123456", 16, "1234567890123456"},
        {"👨‍👩‍👧‍👦abcdefghijklmnopq", 16, "👨‍👩‍👧‍👦abcdefghijklmno"},
        {"一二三四五六七八九十一二三四五六七", 16, "一二三四五六七八九十一二三四五六"},
        {"abc", 0, ""},
        {"abc", -5, ""},
    };
    for (const Case& c : cases) {
        std::optional<ClipboardRecord> source;
        if (c.preview) {
            source = testing::recordFixture(uuid(1), ClipboardKind::text, *c.preview);
        }
        EXPECT_EQ(ClipboardGroupPalette::defaultName(source, c.limit), c.expected) << c.preview.value_or("(none)");
    }
}

} // namespace
} // namespace tavrilune

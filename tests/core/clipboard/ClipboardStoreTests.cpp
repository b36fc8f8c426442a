#include "core/clipboard/ClipboardStore.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/core/clipboard/ClipboardTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using testing::kDay;
using testing::kNow;
using testing::uuid;

ClipboardRecord linkRecord() {
    return testing::recordFixture(uuid(42), ClipboardKind::link, "看看这个链接", "看看这个链接 https://example.org",
                                  "https://example.org");
}

TEST(TodoFactoryTest, CategoryPathsKeepTheirNamesAndFallBackToTheDefault) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  工作 //  项目 A /", "工作 / 项目 A"},
        {"a/b/c", "a / b / c"},
        {"///", "最近待办"},
        {"", "最近待办"},
        {" \n / \t ", "最近待办"},
        {"读书笔记", "读书笔记"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(TodoFactory::normalizedCategoryPath(path), expected) << '"' << path << '"';
    }
}

TEST(TodoFactoryTest, TodoFromRecordTakesTitleDetailAndLinkByPrecedence) {
    const ClipboardRecord source = linkRecord();
    SequentialUuidSource ids(7);
    const Date due = kNow.addingSeconds(kDay);

    const TodoItem titled =
        TodoFactory::todo(source, "  回复邮件\n", "工作/", std::nullopt, due, TodoPriority::high, kNow, ids);
    TodoItem expected;
    expected.id = uuid(7);
    expected.title = "回复邮件";
    expected.detail = "看看这个链接 https://example.org";
    expected.categoryPath = "工作";
    expected.externalLinkString = "https://example.org";
    expected.priority = TodoPriority::high;
    expected.dueDate = due;
    expected.sourceRecordID = source.id;
    expected.createdAt = kNow;
    EXPECT_EQ(titled, expected);

    const TodoItem blank =
        TodoFactory::todo(source, " \t", "", "https://other.example/x", std::nullopt, TodoPriority::normal, kNow, ids);
    EXPECT_EQ(blank.title, "看看这个链接");
    EXPECT_EQ(blank.categoryPath, "最近待办");
    EXPECT_EQ(blank.externalLinkString, "https://other.example/x");

    ClipboardRecord image = testing::recordFixture(uuid(43), ClipboardKind::image, "图片 12 × 8");
    const TodoItem fromImage =
        TodoFactory::todo(image, std::nullopt, "", std::nullopt, std::nullopt, TodoPriority::low, kNow, ids);
    EXPECT_EQ(fromImage.title, "图片 12 × 8");
    EXPECT_EQ(fromImage.detail, "");
    EXPECT_EQ(fromImage.externalLinkString, std::nullopt);
}

TEST(TodoFactoryTest, StandaloneTodoTrimsAndRefusesABlankTitle) {
    SequentialUuidSource ids(3);
    EXPECT_EQ(
        TodoFactory::standaloneTodo("   ", "detail", "", std::nullopt, std::nullopt, TodoPriority::normal, kNow, ids),
        std::nullopt);

    const auto todo = TodoFactory::standaloneTodo(" 买牛奶 ", "\n  两盒  \n", " 家 / / 购物 ", std::string("   "),
                                                  std::nullopt, TodoPriority::low, kNow, ids);
    ASSERT_TRUE(todo);
    EXPECT_EQ(todo->title, "买牛奶");
    EXPECT_EQ(todo->detail, "两盒");
    EXPECT_EQ(todo->categoryPath, "家 / 购物");
    EXPECT_EQ(todo->externalLinkString, std::nullopt);
    EXPECT_EQ(todo->sourceRecordID, std::nullopt);
    EXPECT_FALSE(todo->isCompleted);

    const auto linked = TodoFactory::standaloneTodo("t", "", "", std::string(" https://example.org "), std::nullopt,
                                                    TodoPriority::normal, kNow, ids);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->externalLinkString, "https://example.org");
}

TEST(InMemoryClipboardStoreTest, InsertIfNewRefusesAStoredContentHash) {
    const auto stored = testing::recordFixture(uuid(1), ClipboardKind::text, "a", "a", std::nullopt, std::nullopt,
                                               std::nullopt, std::nullopt, "hash-a");
    InMemoryClipboardStore store({stored});

    const auto sameHash = testing::recordFixture(uuid(2), ClipboardKind::link, "b", "b", "https://b", std::nullopt,
                                                 std::nullopt, std::nullopt, "hash-a", kNow);
    EXPECT_FALSE(store.insertIfNew(sameHash));
    EXPECT_EQ(store.records(), std::vector<ClipboardRecord>{stored});

    const auto fresh = testing::recordFixture(uuid(3), ClipboardKind::text, "c", "c", std::nullopt, std::nullopt,
                                              std::nullopt, std::nullopt, "hash-c");
    EXPECT_TRUE(store.insertIfNew(fresh));
    EXPECT_EQ(store.records(), (std::vector<ClipboardRecord>{fresh, stored}));
}

TEST(RetentionCleanerTest, ZeroDaysKeepsOneDayAndFavouritesAndReportsOnlyUnusedImages) {
    auto record = [](std::uint64_t n, double age, std::optional<std::string> image, bool favourite = false) {
        return testing::recordFixture(uuid(n), ClipboardKind::image, "r", std::nullopt, std::nullopt, std::move(image),
                                      std::nullopt, std::nullopt, std::nullopt, kNow.addingSeconds(-age), std::nullopt,
                                      favourite ? std::optional<Date>(kNow) : std::nullopt);
    };
    const auto atCutoff = record(1, kDay, "/i/kept.png");
    const auto sharedWithKept = record(2, kDay + 1, "/i/kept.png");
    const auto lone = record(3, kDay + 1, "/i/lone.png");
    const auto favourite = record(4, 400 * kDay, "/i/fav.png", true);
    const auto twiceA = record(5, 3 * kDay, "/i/twice.png");
    const auto twiceB = record(6, 2 * kDay, "/i/twice.png");
    const auto noImage = record(7, 5 * kDay, std::nullopt);
    InMemoryClipboardStore store({atCutoff, sharedWithKept, lone, favourite, twiceA, twiceB, noImage});

    EXPECT_EQ(RetentionCleaner::cleanup(store, 0, kNow),
              (std::vector<std::string>{"/i/lone.png", "/i/twice.png", "/i/twice.png"}));
    EXPECT_EQ(store.records(), (std::vector<ClipboardRecord>{atCutoff, favourite}));

    InMemoryClipboardStore longAgo({record(8, 365 * kDay - 1, std::nullopt), record(9, 365 * kDay + 1, std::nullopt)});
    RetentionCleaner::cleanup(longAgo, 10000, kNow);
    EXPECT_EQ(longAgo.records().size(), 1u);
}

} // namespace
} // namespace tavrilune

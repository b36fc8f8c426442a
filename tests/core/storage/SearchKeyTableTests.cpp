#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/model/HistoryQuery.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/storage/SearchKeyTable.h"
#include "tests/core/storage/HistoryPageTestSupport.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace tavrilune {
namespace {

using SearchKeyTableTest = testing::StoreFixture;

// A key of about the longest length kept in memory, different for every number.
std::string longKey(std::uint64_t number) {
    return std::to_string(number) + std::string(SearchKeyTable::keptKeyLength - 16, 'k');
}

// Records 0 to count - 1, each created at its number with the key `keyOf` gives it.
void insertNumberedRecords(SQLiteDatabaseStore& store, std::uint64_t count,
                           const std::function<std::string(std::uint64_t)>& keyOf) {
    store.transaction([&] {
        for (std::uint64_t number = 0; number < count; ++number) {
            testing::StoredRecord record;
            record.id = testing::numberedID(number);
            record.searchText = keyOf(number);
            record.createdAt = static_cast<double>(number);
            insertRecord(store, record);
        }
    });
}

// What the kept keys cost must stay near what a fresh read of the same history costs,
// however long the history is written to between searches: neither replaced keys left
// behind nor growth by doubling may pile up.
TEST_F(SearchKeyTableTest, MemoryStaysNearAFreshReadThroughManyWrites) {
    std::unique_ptr<SQLiteDatabaseStore> store = makeStore();
    store->open();
    constexpr std::uint64_t kRecords = 4000;
    insertNumberedRecords(*store, kRecords, longKey);
    store->prepareSearchKeys();
    HistoryQuery search;
    search.query = "7k";
    search.limit = 20;
    EXPECT_GT(store->fetchHistoryPage(search).totalCount, 0);
    const std::size_t fresh = store->searchKeyMemoryBytes();
    ASSERT_GT(fresh, kRecords * SearchKeyTable::keptKeyLength * 9 / 10);

    for (std::uint64_t round = 0; round < 300; ++round) {
        if (round % 3 == 0) {
            testing::StoredRecord record;
            record.id = testing::numberedID(kRecords + round);
            record.searchText = longKey(kRecords + round);
            record.createdAt = static_cast<double>(kRecords + round);
            insertRecord(*store, record);
        } else {
            store->execute("UPDATE clipboard_records SET search_text = ? WHERE id = ?",
                           {SQLiteBinding::text(longKey(round * 7)), SQLiteBinding::text(testing::numberedID(round))});
        }
        (void)store->fetchHistoryPage(search);
    }
    // 100 records more, and the same number of kept keys otherwise.
    EXPECT_LE(store->searchKeyMemoryBytes(), fresh + fresh / 4 + (std::size_t{2} << 20));

    std::unique_ptr<SQLiteDatabaseStore> reopened = makeStore();
    reopened->open();
    EXPECT_EQ(reopened->fetchHistoryPage(search), store->fetchHistoryPage(search));
}

// A piece told that something waits ends after a few hundred rows; the next pieces read
// on from there, and a search meanwhile scans the rows not read yet.
TEST_F(SearchKeyTableTest, APieceThatYieldsEndsEarlyAndTheNextReadOnFromIt) {
    std::unique_ptr<SQLiteDatabaseStore> store = makeStore();
    store->open();
    constexpr std::uint64_t kRecords = 3000;
    insertNumberedRecords(*store, kRecords, [](std::uint64_t number) { return "key " + std::to_string(number); });
    // Each search its own, so that no remembered ranking answers; the reference is a
    // second connection's, which scans every row.
    std::unique_ptr<SQLiteDatabaseStore> reference = makeStore();
    reference->open();
    const auto expectSameSearch = [&](const std::string& text) {
        HistoryQuery search;
        search.query = text;
        search.limit = 200;
        const HistoryPage page = store->fetchHistoryPage(search);
        EXPECT_GT(page.totalCount, 0) << text;
        EXPECT_EQ(page, reference->fetchHistoryPage(search)) << text;
    };
    expectSameSearch("key 29");

    int asked = 0;
    EXPECT_TRUE(store->readSearchKeyPiece(kRecords, [&] { return ++asked == 2; }));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(store->searchKeysPending());
    expectSameSearch("key 1");
    EXPECT_TRUE(store->readSearchKeyPiece(1000, [] { return false; }));
    expectSameSearch("key 7");
    EXPECT_FALSE(store->readSearchKeyPiece(kRecords, [] { return false; }));
    EXPECT_FALSE(store->searchKeysPending());
    expectSameSearch("ey 2");
}

} // namespace
} // namespace tavrilune

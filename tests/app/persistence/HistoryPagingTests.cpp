#include <gtest/gtest.h>

#include "core/storage/JSONDatabaseStore.h"
#include "tests/app/persistence/PersistenceTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

class HistoryPagingTest : public CoordinatorFixture {
protected:
    HistoryPage page(const HistoryQuery& query) {
        return await<HistoryPage>([&](auto done) { coordinator->fetchHistoryPage(query, {}, done); }).value();
    }

    static std::vector<Uuid> ids(const HistoryPage& page) {
        std::vector<Uuid> result;
        for (const ClipboardRecord& record : page.records) {
            result.push_back(record.id);
        }
        return result;
    }
};

TEST_F(HistoryPagingTest, JSONPagesWalkByPositionUntilNothingIsLeft) {
    // Stored oldest first; pages list them newest first.
    coordinator->adoptJSONDocument(
        documentWith({textRecord(1), textRecord(2), textRecord(3), textRecord(4), textRecord(5)}));

    HistoryQuery query{.limit = 2};
    const struct {
        std::vector<Uuid> ids;
        std::optional<std::int64_t> nextOffset;
    } expected[] = {
        {{uuid(5), uuid(4)}, 2},
        {{uuid(3), uuid(2)}, 4},
        {{uuid(1)}, std::nullopt},
    };
    for (const auto& step : expected) {
        const HistoryPage result = page(query);
        EXPECT_EQ(ids(result), step.ids);
        EXPECT_EQ(result.totalCount, 5);
        EXPECT_EQ(result.query, query);
        EXPECT_EQ(result.hasMore, step.nextOffset.has_value());
        ASSERT_EQ(result.nextCursor.has_value(), step.nextOffset.has_value());
        if (result.nextCursor) {
            const ClipboardRecord& last = result.records.back();
            EXPECT_EQ(*result.nextCursor, (HistoryCursor{last.createdAt, last.id, *step.nextOffset, std::nullopt}));
            query.cursor = result.nextCursor;
        }
    }
}

TEST_F(HistoryPagingTest, JSONWindowEdges) {
    coordinator->adoptJSONDocument(
        documentWith({textRecord(1), textRecord(2), textRecord(3), textRecord(4), textRecord(5)}));

    const HistoryPage empty = page(HistoryQuery{.limit = 0});
    EXPECT_TRUE(empty.records.empty());
    EXPECT_TRUE(empty.hasMore);
    EXPECT_FALSE(empty.nextCursor);

    const HistoryPage beyond = page(HistoryQuery{.offset = 7, .limit = 2});
    EXPECT_TRUE(beyond.records.empty());
    EXPECT_FALSE(beyond.hasMore);
    EXPECT_EQ(beyond.totalCount, 5);
    EXPECT_FALSE(beyond.nextCursor);

    // Only the cursor's position counts, not its date or record.
    const HistoryPage resumed =
        page(HistoryQuery{.offset = 0, .limit = 1, .cursor = HistoryCursor{at(999), uuid(77), 3}});
    EXPECT_EQ(ids(resumed), std::vector<Uuid>{uuid(2)});

    // Negative positions count from the first record.
    EXPECT_EQ(ids(page(HistoryQuery{.offset = -3, .limit = 1})), std::vector<Uuid>{uuid(5)});
    const HistoryPage negativeLimit = page(HistoryQuery{.limit = -1});
    EXPECT_TRUE(negativeLimit.records.empty());
    EXPECT_TRUE(negativeLimit.hasMore);
}

TEST_F(HistoryPagingTest, JSONSelectionAndOrder) {
    ClipboardRecord oldFavorite = textRecord(1);
    oldFavorite.favoritedAt = at(100);
    ClipboardRecord newFavorite = textRecord(2);
    newFavorite.favoritedAt = at(50);
    // Same instant: the greater id comes first.
    const ClipboardRecord tieLow = textRecord(3, 30);
    const ClipboardRecord tieHigh = textRecord(4, 30);
    const ClipboardRecord image = imageRecord(5, "a.png");
    const ClipboardRecord link =
        testing::recordFixture(uuid(6), ClipboardKind::link, "https://example.com", "https://example.com",
                               "https://example.com", std::nullopt, std::nullopt, std::nullopt, std::nullopt, at(6));
    coordinator->adoptJSONDocument(documentWith({oldFavorite, newFavorite, tieLow, tieHigh, image, link}));

    EXPECT_EQ(ids(page(HistoryQuery{.limit = 10})),
              (std::vector<Uuid>{uuid(4), uuid(3), uuid(6), uuid(5), uuid(2), uuid(1)}));
    EXPECT_EQ(ids(page(HistoryQuery{.favoritesOnly = true, .limit = 10})), (std::vector<Uuid>{uuid(1), uuid(2)}));
    EXPECT_EQ(ids(page(HistoryQuery{.kind = HistoryQuery::Kind::textAndLink, .limit = 10})),
              (std::vector<Uuid>{uuid(4), uuid(3), uuid(6), uuid(2), uuid(1)}));
    EXPECT_EQ(page(HistoryQuery{.excludingFolderMembers = true, .limit = 10}).records,
              page(HistoryQuery{.limit = 10}).records);
    const HistoryPage images = page(HistoryQuery{.kind = HistoryQuery::Kind::image, .limit = 10});
    ASSERT_EQ(images.records.size(), 1u);
    EXPECT_EQ(images.records[0].imagePath, (this->images / "a.png").string());
    // A search keeps only matches, best first.
    EXPECT_EQ(ids(page(HistoryQuery{.query = "text 3", .limit = 10})), std::vector<Uuid>{uuid(3)});
}

TEST_F(HistoryPagingTest, JSONPagingReadsTheFileWithoutCachingIt) {
    JSONDatabaseStore(support / "database.json", posix, clock, uuids).save(documentWith({textRecord(1)}));
    coordinator->adoptJSONDocument(std::nullopt);
    EXPECT_EQ(page(HistoryQuery{.limit = 5}).records.size(), 1u);
    EXPECT_FALSE(jsonCache());

    writeBytes(support / "database.json", "{ damaged");
    const PersistenceResult<HistoryPage> failed =
        await<HistoryPage>([&](auto done) { coordinator->fetchHistoryPage(HistoryQuery{.limit = 5}, {}, done); });
    EXPECT_FALSE(failed.succeeded());
}

TEST_F(HistoryPagingTest, JSONUsageCountsFavouritesAndEachImageOnce) {
    writeBytes(images / "a.png", std::string(10, 'x'));
    ClipboardRecord favorite = textRecord(1);
    favorite.favoritedAt = at(1);
    ClipboardRecord noText = imageRecord(3, (images / "a.png").string());
    coordinator->adoptJSONDocument(documentWith({favorite, imageRecord(2, "a.png"), noText}));

    const HistoryUsage usage = await<HistoryUsage>([&](auto done) { coordinator->fetchUsage(done); }).value();
    EXPECT_EQ(usage, (HistoryUsage{3, 6, 10, 2}));
}

TEST_F(HistoryPagingTest, SQLitePagesComeBackWithAbsoluteImagePaths) {
    SQLiteDatabaseStore* store = adoptSQLite();
    writeBytes(images / "a.png", std::string(10, 'x'));
    store->upsertRecord(imageRecord(1, "a.png"), ClipboardHistoryLimits::defaults());
    store->upsertRecord(textRecord(2), ClipboardHistoryLimits::defaults());

    const HistoryPage first = page(HistoryQuery{.limit = 1});
    EXPECT_EQ(ids(first), std::vector<Uuid>{uuid(2)});
    ASSERT_TRUE(first.nextCursor);
    const HistoryPage second = page(HistoryQuery{.limit = 1, .cursor = first.nextCursor});
    ASSERT_EQ(second.records.size(), 1u);
    EXPECT_EQ(second.records[0].imagePath, (images / "a.png").string());
    EXPECT_EQ(second.totalCount, 2);

    const HistoryUsage usage = await<HistoryUsage>([&](auto done) { coordinator->fetchUsage(done); }).value();
    EXPECT_EQ(usage.recordCount, 2);
    EXPECT_EQ(usage.imageRecordCount, 1);
}

// The search keys are read one piece per job, each queued behind whatever came meanwhile
// and ended early for a job that waits, though never before a few hundred rows: a job
// asked for while they are read waits for part of one piece, not for all of them, and a
// search meanwhile scans the rows the pieces have not reached.
TEST_F(HistoryPagingTest, SearchKeysAreReadInPiecesThatOtherJobsOvertake) {
    SQLiteDatabaseStore* store = adoptSQLite();
    const auto rows = static_cast<std::int64_t>(2 * SQLiteDatabaseStore::searchKeyPieceRows + 10);
    store->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO clipboard_records (id, kind, preview, content_hash, created_at, search_text) "
                   "SELECT printf('00000000-0000-0000-0000-%012X', i), 'text', 'note ' || i, 'hash-' || i, i, "
                   "'note' || i FROM n",
                   {SQLiteBinding::int64(rows)});
    const auto pending = [&] {
        return DatabasePersistenceCoordinatorTestAccess::searchKeysPending(*coordinator, *store);
    };

    coordinator->prepareHistorySearch();
    EXPECT_TRUE(pending()) << "the job waited for every piece";
    const HistoryPage last = page(HistoryQuery{.query = "note" + std::to_string(rows), .limit = 5});
    EXPECT_EQ(ids(last), std::vector<Uuid>{uuid(static_cast<std::uint64_t>(rows))});
    // A job asked for here may end the piece before it early, but each piece reads a few
    // hundred rows first.
    std::int64_t jobs = 0;
    while (pending() && jobs < rows / 256 + 2) {
        ++jobs;
    }
    EXPECT_FALSE(pending()) << "the pieces stopped before the last row";
}

} // namespace
} // namespace tavrilune::testing

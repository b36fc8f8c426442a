#include "core/clipboard/ClipboardHistoryBudget.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/storage/SQLiteHistoryBudget.h"
#include "tests/core/clipboard/ClipboardTestSupport.h"
#include "tests/core/storage/StorageTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

using testing::kDay;
using testing::kNow;
using testing::uuid;
constexpr double kHour = 3600;

Uuid uuidText(const char* text) { return Uuid::fromString(text).value(); }

ClipboardRecord textRecord(Uuid id, std::optional<std::string> text, Date createdAt, bool favourite = false) {
    ClipboardRecord record = testing::recordFixture(id, ClipboardKind::text, text.value_or(""), text);
    record.contentHash = "hash-" + id.uuidString();
    record.createdAt = createdAt;
    if (favourite) {
        record.favoritedAt = createdAt;
    }
    return record;
}

ClipboardRecord imageRecord(Uuid id, const fs::path& image, Date createdAt, bool favourite = false) {
    ClipboardRecord record = textRecord(id, std::nullopt, createdAt, favourite);
    record.kind = ClipboardKind::image;
    record.imagePath = image.string();
    return record;
}

// Budget limits with everything but the four budget passes at its default.
ClipboardHistoryLimits limits(std::int64_t retentionDays, std::int64_t recordCount, std::int64_t totalText,
                              std::int64_t imageDisk) {
    ClipboardHistoryLimits result = ClipboardHistoryLimits::defaults();
    result.retentionDays = retentionDays;
    result.maximumRecordCount = recordCount;
    result.maximumTotalTextBytes = totalText;
    result.maximumImageDiskBytes = imageDisk;
    return result;
}

std::vector<std::string> previews(const std::vector<ClipboardRecord>& records) {
    std::vector<std::string> result;
    for (const ClipboardRecord& record : records) {
        result.push_back(record.preview);
    }
    return result;
}

class ClipboardHistoryBudgetTest : public ::testing::Test {
protected:
    fs::path image(const std::string& name, std::size_t bytes, std::size_t companionBytes = 0) {
        const fs::path path = folder_.path() / name;
        testing::writeBytes(path, std::string(bytes, 'i'));
        if (companionBytes > 0) {
            testing::writeBytes(path.string() + ".pasteboard", std::string(companionBytes, 'p'));
        }
        return path;
    }

    testing::TemporaryFolder folder_;
    PosixFileSystem posix_;
};

// Every pass evicts something: retention, then the record count (deciding a tie of
// creation dates by id), then text (an empty text too, passing over the favourites and
// records without text), then the image disk, where two spellings of one file go
// together.
TEST_F(ClipboardHistoryBudgetTest, BudgetTrimRunsThePassesInOrderOverOneHistory) {
    const fs::path shared = image("shared.png", 600, 100);
    fs::create_directory(folder_.path() / "sub");
    const Date t1 = kNow.addingSeconds(-5 * kHour);

    auto makeRecords = [&](const fs::path& favouriteImage) {
        std::vector<ClipboardRecord> records = {
            textRecord(uuid(1), std::string(1000, 'f'), kNow.addingSeconds(-10 * kDay), true),
            imageRecord(uuid(2), favouriteImage, kNow.addingSeconds(-9 * kDay), true),
            textRecord(uuid(3), "old", kNow.addingSeconds(-2 * kDay)),
            textRecord(uuidText("A0000000-0000-0000-0000-000000000000"), std::string(40, 'g'), t1),
            textRecord(uuidText("00000000-0000-0000-0000-00000000000E"), std::string(40, 'e'), t1),
            imageRecord(uuid(6), shared, kNow.addingSeconds(-4 * kHour)),
            textRecord(uuid(7), "", kNow.addingSeconds(-3 * kHour)),
            textRecord(uuid(8), std::string(30, 'k'), kNow.addingSeconds(-2 * kHour)),
            imageRecord(uuid(9), folder_.path() / "sub" / ".." / "." / "shared.png", kNow.addingSeconds(-kHour)),
        };
        records[0].preview = "favourite text";
        records[1].preview = "favourite image";
        records[2].preview = "old";
        records[3].preview = "g";
        records[4].preview = "e";
        records[5].preview = "shared image";
        records[6].preview = "empty";
        records[7].preview = "k";
        records[8].preview = "shared again";
        return records;
    };
    const ClipboardHistoryLimits budget = limits(1, 5, 20, 500);

    std::vector<ClipboardRecord> records = makeRecords(image("fav.png", 5000));
    const std::vector<ClipboardRecord> before = records;
    const HistoryCleanupPreview preview = ClipboardHistoryBudget::cleanupPreview(records, budget, kNow, posix_);
    EXPECT_EQ(records, before);
    EXPECT_EQ(preview,
              (HistoryCleanupPreview{7, 3 + 40 + 40 + 30, 700, "保留时间、记录条数、文本总量、图片磁盘总量", 0}));
    EXPECT_EQ(ClipboardHistoryBudget::cleanupPreview(records, budget, kNow, posix_), preview);

    const std::vector<ClipboardRecord> evicted = ClipboardHistoryBudget::trim(records, budget, kNow, posix_);
    EXPECT_EQ(previews(evicted),
              (std::vector<std::string>{"old", "e", "g", "empty", "k", "shared image", "shared again"}));
    EXPECT_EQ(previews(records), (std::vector<std::string>{"favourite text", "favourite image"}));

    // A favourite holding the shared file keeps it on disk: the same records go, no bytes
    // are freed.
    std::vector<ClipboardRecord> sharedWithFavourite = makeRecords(shared);
    const HistoryCleanupPreview kept =
        ClipboardHistoryBudget::cleanupPreview(sharedWithFavourite, budget, kNow, posix_);
    EXPECT_EQ(kept.recordCount, 7);
    EXPECT_EQ(kept.imageBytes, 0);
    EXPECT_EQ(previews(ClipboardHistoryBudget::trim(sharedWithFavourite, budget, kNow, posix_)), previews(evicted));
}

// Over the text limit the in-memory budget takes a present text, even an empty one that
// frees nothing, and never a record without text; the store's planner, which knows only
// byte counts, passes over both.
TEST_F(ClipboardHistoryBudgetTest, TextStepTakesAnEmptyTextButNeverAMissingOne) {
    const ClipboardHistoryLimits budget = limits(0, 100, 0, 1'000'000);
    struct Case {
        const char* name;
        std::optional<std::string> text;
        bool inMemoryEvicts;
    };
    for (const Case& c : {Case{"some text", std::string("abc"), true}, Case{"empty text", std::string(), true},
                          Case{"no text", std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        const ClipboardRecord newer = textRecord(uuid(2), "newer", kNow.addingSeconds(-1));
        std::vector<ClipboardRecord> records = {newer, textRecord(uuid(1), c.text, kNow.addingSeconds(-2))};
        const std::vector<ClipboardRecord> evicted = ClipboardHistoryBudget::trim(records, budget, kNow, posix_);
        EXPECT_EQ(previews(evicted), c.inMemoryEvicts ? (std::vector<std::string>{c.text.value(), "newer"})
                                                      : std::vector<std::string>{"newer"});

        SQLiteHistoryBudget::CleanupCandidates rows;
        SQLiteHistoryBudget::CleanupCandidate row;
        row.id = uuid(1).uuidString();
        row.textBytes = c.text ? static_cast<std::int64_t>(c.text->size()) : 0;
        row.createdAt = kNow.addingSeconds(-2).secondsSince1970;
        rows.append(row, std::nullopt);
        const SQLiteHistoryBudget::CleanupPlan plan = SQLiteHistoryBudget::plan(rows, budget, kNow);
        EXPECT_EQ(plan.ids.size(), c.text && !c.text->empty() ? 1u : 0u) << "the store's rule";
    }
}

TEST_F(ClipboardHistoryBudgetTest, BudgetTrimEdges) {
    const ClipboardHistoryLimits roomy = limits(0, 100, 1'000'000, 1'000'000);

    std::vector<ClipboardRecord> none;
    EXPECT_TRUE(ClipboardHistoryBudget::trim(none, roomy, kNow, posix_).empty());
    EXPECT_EQ(ClipboardHistoryBudget::cleanupPreview(none, roomy, kNow, posix_), HistoryCleanupPreview{});

    std::vector<ClipboardRecord> favourites = {
        textRecord(uuid(1), std::string(100, 'x'), kNow.addingSeconds(-100 * kDay), true),
        imageRecord(uuid(2), image("f.png", 100), kNow.addingSeconds(-100 * kDay), true)};
    EXPECT_TRUE(ClipboardHistoryBudget::trim(favourites, limits(1, 0, 0, 0), kNow, posix_).empty());
    EXPECT_EQ(favourites.size(), 2u);

    // Exactly at the cutoff stays; a moment older goes; a retention of 0 keeps all.
    const auto atCutoff = textRecord(uuid(3), "a", kNow.addingSeconds(-7 * kDay));
    const auto older = textRecord(uuid(4), "b", kNow.addingSeconds(-7 * kDay - 0.001));
    std::vector<ClipboardRecord> aged = {atCutoff, older};
    EXPECT_TRUE(ClipboardHistoryBudget::trim(aged, roomy, kNow, posix_).empty());
    EXPECT_EQ(ClipboardHistoryBudget::trim(aged, limits(7, 100, 1000, 1000), kNow, posix_),
              std::vector<ClipboardRecord>{older});
    EXPECT_EQ(aged, std::vector<ClipboardRecord>{atCutoff});

    // A record limit of 0 leaves no candidate.
    EXPECT_EQ(ClipboardHistoryBudget::trim(aged, limits(0, 0, 1000, 1000), kNow, posix_).size(), 1u);
    EXPECT_TRUE(aged.empty());

    // Files that are gone weigh nothing, so their group survives an exceeded disk budget.
    std::vector<ClipboardRecord> images = {
        imageRecord(uuid(5), folder_.path() / "missing.png", kNow.addingSeconds(-2 * kHour)),
        imageRecord(uuid(6), image("present.png", 300), kNow.addingSeconds(-kHour))};
    const auto evicted = ClipboardHistoryBudget::trim(images, limits(0, 100, 1000, 100), kNow, posix_);
    ASSERT_EQ(evicted.size(), 1u);
    EXPECT_EQ(evicted[0].id, uuid(6));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].id, uuid(5));
}

TEST(ClipboardHistoryBudgetUpsertTest, NewContentGoesFirst) {
    std::vector<ClipboardRecord> records = {textRecord(uuid(1), "a", kNow)};
    const ClipboardRecord fresh = textRecord(uuid(2), "b", kNow.addingSeconds(1));
    const auto result = ClipboardHistoryBudget::upsert(fresh, records, ClipboardHistoryLimits::defaults());
    EXPECT_FALSE(result.isDuplicate());
    EXPECT_TRUE(result.evictedRecords.empty());
    EXPECT_EQ(records.front(), fresh);
}

TEST(ClipboardHistoryBudgetUpsertTest, DuplicateHandsOverIdentityAndFavouriteButStaysNew) {
    ClipboardRecord stored = textRecord(uuid(1), "same", kNow.addingSeconds(-100));
    stored.imagePath = "/images/stored.png";
    stored.lastUsedAt = kNow.addingSeconds(-50);
    stored.favoritedAt = kNow.addingSeconds(-60);
    stored.contentHash = "same-hash";
    const ClipboardRecord other = textRecord(uuid(2), "other", kNow.addingSeconds(-10));
    std::vector<ClipboardRecord> records = {other, stored};

    ClipboardRecord captured = textRecord(uuid(3), "same", kNow);
    captured.contentHash = "same-hash";
    captured.sourceApplicationName = "编辑器";
    const auto result = ClipboardHistoryBudget::upsert(captured, records, ClipboardHistoryLimits::defaults());

    ASSERT_TRUE(result.isDuplicate());
    EXPECT_EQ(*result.replacedRecord, stored);
    ClipboardRecord merged = captured;
    merged.id = stored.id;
    merged.favoritedAt = stored.favoritedAt;
    merged.imagePath = stored.imagePath;
    merged.lastUsedAt = stored.lastUsedAt;
    EXPECT_EQ(records, (std::vector<ClipboardRecord>{merged, other}));

    // The stored record decides favourite state; the new image path and use win.
    ClipboardRecord again = captured;
    again.favoritedAt = kNow;
    again.imagePath = "/images/new.png";
    again.lastUsedAt = kNow;
    records.front().favoritedAt.reset();
    ClipboardHistoryBudget::upsert(again, records, ClipboardHistoryLimits::defaults());
    EXPECT_FALSE(records.front().isFavorite());
    EXPECT_EQ(records.front().imagePath, "/images/new.png");
    EXPECT_EQ(records.front().lastUsedAt, kNow);
    EXPECT_EQ(records.front().id, stored.id);
}

TEST(ClipboardHistoryBudgetUpsertTest, OversizedNewTextEvictsOlderTextThenItself) {
    const auto favourite = textRecord(uuid(1), std::string(50, 'f'), kNow.addingSeconds(-30), true);
    const auto image = imageRecord(uuid(2), "/images/a.png", kNow.addingSeconds(-20));
    const auto older = textRecord(uuid(3), "older", kNow.addingSeconds(-10));
    std::vector<ClipboardRecord> records = {older, image, favourite};

    const auto big = textRecord(uuid(4), std::string(20, 'b'), kNow);
    const auto result = ClipboardHistoryBudget::upsert(big, records, 100, 10);
    EXPECT_EQ(result.evictedRecords, (std::vector<ClipboardRecord>{older, big}));
    EXPECT_EQ(records, (std::vector<ClipboardRecord>{image, favourite}));
}

TEST(ClipboardHistoryBudgetPositionalTrimTest, CountFromTheEndThenText) {
    const auto newest = textRecord(uuid(1), "n", kNow);
    const auto favourite = textRecord(uuid(2), "fav", kNow.addingSeconds(-1), true);
    const auto middle = textRecord(uuid(3), std::nullopt, kNow.addingSeconds(-2));
    const auto oldest = textRecord(uuid(4), "", kNow.addingSeconds(-3));

    for (const std::int64_t count : {0, -5, 1}) {
        std::vector<ClipboardRecord> records = {newest, favourite, middle, oldest};
        EXPECT_EQ(ClipboardHistoryBudget::trim(records, count, 1000), (std::vector<ClipboardRecord>{oldest, middle}))
            << count;
        EXPECT_EQ(records, (std::vector<ClipboardRecord>{newest, favourite}));
    }

    // Over the text limit, an empty text still counts as text and goes (freeing nothing);
    // a record without text and the favourite stay.
    std::vector<ClipboardRecord> records = {newest, favourite, middle, oldest};
    EXPECT_EQ(ClipboardHistoryBudget::trim(records, 10, 0), (std::vector<ClipboardRecord>{oldest, newest}));
    EXPECT_EQ(records, (std::vector<ClipboardRecord>{favourite, middle}));
}

} // namespace
} // namespace tavrilune

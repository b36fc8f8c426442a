#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/storage/PersistentSettings.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/storage/SQLiteHistoryBudget.h"
#include "core/storage/StoredPathNormalizer.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/core/storage/RecordStoreTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using SQLiteHistoryBudget::CleanupCandidate;
using SQLiteHistoryBudget::CleanupCandidates;
using testing::errorOf;

// ---------------------------------------------------------------------------------------
// The budget exactly as the rules state it, step by step, with nothing shared with the
// store's planner: string ids, a hash set of chosen ids, tables keyed by path.

struct ReferenceCandidate {
    std::string id;
    std::int64_t textBytes = 0;
    std::int64_t imageBytes = 0;
    std::optional<std::string> imagePath;
    double createdAt = 0;
    bool isFavorite = false;
    bool isGrouped = false;
};

struct ReferencePlan {
    std::vector<std::string> ids;
    std::set<std::string> imagePaths;
    HistoryCleanupPreview preview;
};

ReferencePlan referencePlan(const std::vector<ReferenceCandidate>& rows, const ClipboardHistoryLimits& limits,
                            Date now) {
    std::vector<ReferenceCandidate> eligible;
    for (const ReferenceCandidate& row : rows) {
        if (!row.isFavorite && !row.isGrouped) {
            eligible.push_back(row);
        }
    }
    std::set<std::string> chosen;
    std::vector<ReferenceCandidate> evicted;
    std::vector<std::string> reasons;
    const auto evict = [&](const ReferenceCandidate& row, const std::string& reason) {
        if (chosen.insert(row.id).second) {
            evicted.push_back(row);
            if (reasons.empty() || reasons.back() != reason) {
                reasons.push_back(reason);
            }
        }
    };
    const auto remaining = [&] {
        std::vector<ReferenceCandidate> result;
        for (const ReferenceCandidate& row : eligible) {
            if (!chosen.contains(row.id)) {
                result.push_back(row);
            }
        }
        return result;
    };

    if (limits.retentionDays >= 1) {
        const double cutoff = now.secondsSince1970 + static_cast<double>(limits.retentionDays) * -86400.0;
        for (const ReferenceCandidate& row : eligible) {
            if (row.createdAt < cutoff) {
                evict(row, "保留时间");
            }
        }
    }

    std::int64_t excess = (static_cast<std::int64_t>(eligible.size()) - static_cast<std::int64_t>(evicted.size())) -
                          limits.maximumRecordCount;
    if (excess > 0) {
        for (const ReferenceCandidate& row : eligible) {
            if (excess == 0) {
                break;
            }
            if (!chosen.contains(row.id)) {
                evict(row, "记录条数");
                --excess;
            }
        }
    }

    std::vector<ReferenceCandidate> left = remaining();
    std::int64_t textTotal = 0;
    for (const ReferenceCandidate& row : left) {
        textTotal += row.textBytes;
    }
    for (const ReferenceCandidate& row : left) {
        if (!(limits.maximumTotalTextBytes < textTotal)) {
            break;
        }
        if (row.textBytes > 0) {
            evict(row, "文本总量");
            textTotal -= row.textBytes;
        }
    }

    left = remaining();
    std::map<std::string, std::int64_t> sizes;
    for (const ReferenceCandidate& row : left) {
        if (row.imagePath) {
            sizes[*row.imagePath] = std::max(sizes[*row.imagePath], row.imageBytes);
        }
    }
    std::int64_t imageTotal = 0;
    for (const auto& [path, size] : sizes) {
        imageTotal += size;
    }
    std::map<std::string, std::vector<ReferenceCandidate>> byPath;
    for (const ReferenceCandidate& row : left) {
        if (row.imagePath) {
            byPath[*row.imagePath].push_back(row);
        }
    }
    const auto keyLess = [](const ReferenceCandidate& a, const ReferenceCandidate& b) {
        return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
    };
    std::vector<std::vector<ReferenceCandidate>> groups;
    for (auto& [path, members] : byPath) {
        std::sort(members.begin(), members.end(), keyLess);
        groups.push_back(members);
    }
    std::sort(groups.begin(), groups.end(),
              [&](const auto& a, const auto& b) { return keyLess(a.front(), b.front()); });
    for (const auto& group : groups) {
        if (!(limits.maximumImageDiskBytes < imageTotal) || sizes.empty()) {
            break;
        }
        const std::int64_t size = sizes.at(*group.front().imagePath);
        if (size > 0) {
            for (const ReferenceCandidate& row : group) {
                evict(row, "图片磁盘总量");
            }
            imageTotal -= size;
            sizes.erase(*group.front().imagePath);
        }
    }

    std::map<std::string, std::int64_t> largest;
    std::map<std::string, std::int64_t> uses;
    std::map<std::string, std::int64_t> evictedUses;
    for (const ReferenceCandidate& row : rows) {
        if (row.imagePath) {
            largest[*row.imagePath] = std::max(largest[*row.imagePath], row.imageBytes);
            ++uses[*row.imagePath];
        }
    }
    ReferencePlan plan;
    for (const ReferenceCandidate& row : evicted) {
        plan.ids.push_back(row.id);
        plan.preview.textBytes += row.textBytes;
        if (row.imagePath) {
            ++evictedUses[*row.imagePath];
        }
    }
    for (const auto& [path, count] : evictedUses) {
        if (count == uses[path]) {
            plan.imagePaths.insert(path);
            plan.preview.imageBytes += largest[path];
        }
    }
    plan.preview.recordCount = static_cast<std::int64_t>(evicted.size());
    for (std::size_t index = 0; index < reasons.size(); ++index) {
        plan.preview.reason += (index > 0 ? "、" : "") + reasons[index];
    }
    return plan;
}

CleanupCandidates candidateSet(const std::vector<ReferenceCandidate>& rows) {
    CleanupCandidates candidates;
    for (const ReferenceCandidate& row : rows) {
        candidates.append(
            CleanupCandidate{row.id, row.textBytes, row.imageBytes, -1, row.createdAt, row.isFavorite, row.isGrouped},
            row.imagePath);
    }
    return candidates;
}

void expectSamePlan(const CleanupCandidates& candidates, const std::vector<ReferenceCandidate>& rows,
                    const ClipboardHistoryLimits& limits, Date now) {
    const SQLiteHistoryBudget::CleanupPlan plan = SQLiteHistoryBudget::plan(candidates, limits, now);
    const ReferencePlan expected = referencePlan(rows, limits, now);
    EXPECT_EQ(plan.ids, expected.ids);
    EXPECT_EQ(std::set<std::string>(plan.imagePaths.begin(), plan.imagePaths.end()), expected.imagePaths);
    EXPECT_EQ(plan.preview, expected.preview);
    ASSERT_EQ(plan.positions.size(), plan.ids.size());
    for (std::size_t index = 0; index < plan.ids.size(); ++index) {
        EXPECT_EQ(candidates.rows()[plan.positions[index]].id, plan.ids[index]);
    }
}

// Small histories with few distinct dates, shared files and protected records, and limits
// near their sizes, so that every pass and every tie comes up.
std::vector<ReferenceCandidate> randomHistory(std::mt19937& random, Date now) {
    std::uniform_int_distribution<int> size(0, 24);
    std::uniform_int_distribution<int> day(0, 5);
    std::uniform_int_distribution<int> bytes(0, 6);
    std::uniform_int_distribution<int> path(0, 6);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<ReferenceCandidate> rows(static_cast<std::size_t>(size(random)));
    for (std::size_t index = 0; index < rows.size(); ++index) {
        ReferenceCandidate& row = rows[index];
        row.id = fmt::format("{:08X}-0000-0000-0000-{:012X}", percent(random), index);
        row.createdAt = now.secondsSince1970 - day(random) * 86400.0;
        row.textBytes = percent(random) < 50 ? bytes(random) * 10 : 0;
        if (percent(random) < 60) {
            row.imagePath = "f" + std::to_string(path(random)) + ".png";
            row.imageBytes = bytes(random) * 100;
        }
        row.isFavorite = percent(random) < 15;
        row.isGrouped = percent(random) < 10;
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
    });
    return rows;
}

ClipboardHistoryLimits randomLimits(std::mt19937& random) {
    std::uniform_int_distribution<int> small(0, 3);
    std::uniform_int_distribution<int> count(0, 20);
    std::uniform_int_distribution<int> text(0, 400);
    std::uniform_int_distribution<int> disk(0, 2500);
    ClipboardHistoryLimits limits;
    limits.retentionDays = small(random);
    limits.maximumRecordCount = count(random);
    limits.maximumTotalTextBytes = text(random);
    limits.maximumImageDiskBytes = disk(random);
    return limits;
}

TEST(SQLiteHistoryBudgetPlanTest, PlansExactlyAsTheRulesOnRandomHistories) {
    std::mt19937 random(20240611);
    const Date now = Date::fromSecondsSince1970(1'700'000'000);
    for (int round = 0; round < 3000; ++round) {
        const std::vector<ReferenceCandidate> rows = randomHistory(random, now);
        expectSamePlan(candidateSet(rows), rows, randomLimits(random), now);
        if (::testing::Test::HasFailure()) {
            FAIL() << "round " << round;
        }
    }
}

TEST(SQLiteHistoryBudgetPlanTest, MaintainedCandidatesPlanAsAFreshRead) {
    // Replacing and removing rows, with enough files coming and going to renumber the
    // interned paths, leaves a set that plans as one built from scratch.
    std::mt19937 random(7);
    const Date now = Date::fromSecondsSince1970(1'700'000'000);
    std::uniform_int_distribution<int> percent(0, 99);
    CleanupCandidates maintained;
    std::vector<ReferenceCandidate> rows;
    for (int step = 0; step < 6000; ++step) {
        ReferenceCandidate row;
        row.id = fmt::format("{:08X}-0000-0000-0000-000000000000", percent(random) < 10 ? percent(random) : step);
        row.createdAt = now.secondsSince1970 - (percent(random) < 20 ? percent(random) : 0) - 1.0 / (step + 1);
        row.textBytes = percent(random);
        if (percent(random) < 70) {
            row.imagePath = "file-" + std::to_string(percent(random) < 50 ? step : percent(random)) + ".png";
            row.imageBytes = percent(random) * 10;
        }
        row.isFavorite = percent(random) < 5;
        std::erase_if(rows, [&](const ReferenceCandidate& other) { return other.id == row.id; });
        rows.push_back(row);
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
        });
        maintained.replace(
            CleanupCandidate{row.id, row.textBytes, row.imageBytes, -1, row.createdAt, row.isFavorite, false},
            row.imagePath);

        ClipboardHistoryLimits limits;
        limits.maximumRecordCount = 40;
        limits.maximumTotalTextBytes = 1500;
        limits.maximumImageDiskBytes = 9000;
        const SQLiteHistoryBudget::CleanupPlan plan = SQLiteHistoryBudget::plan(maintained, limits, now);
        if (step % 500 == 0) {
            expectSamePlan(maintained, rows, limits, now);
        }
        maintained.remove(plan.positions);
        const std::set<std::string> gone(plan.ids.begin(), plan.ids.end());
        std::erase_if(rows, [&](const ReferenceCandidate& other) { return gone.contains(other.id); });
        ASSERT_EQ(maintained.rows().size(), rows.size());
    }
    EXPECT_LT(maintained.imagePathCount(), 3000u);
    ClipboardHistoryLimits tight;
    tight.maximumRecordCount = 3;
    tight.maximumImageDiskBytes = 100;
    expectSamePlan(maintained, rows, tight, now);
    expectSamePlan(candidateSet(rows), rows, tight, now);
}

TEST(SQLiteHistoryBudgetPlanTest, DatesOutOfOrderAreSortedForTheImagePass) {
    // Rows as SQLite orders dates stored as text: not by their value.
    const std::vector<ReferenceCandidate> rows = {
        {"B", 0, 600, "x.png", 200, false, false},
        {"A", 0, 600, "y.png", 100, false, false},
        {"C", 0, 600, "x.png", 50, false, false},
    };
    ClipboardHistoryLimits limits;
    limits.maximumRecordCount = 10;
    limits.maximumTotalTextBytes = 10;
    limits.maximumImageDiskBytes = 700;
    const CleanupCandidates candidates = candidateSet(rows);
    EXPECT_FALSE(candidates.isInKeyOrder());
    expectSamePlan(candidates, rows, limits, Date::fromSecondsSince1970(1000));
    EXPECT_EQ(SQLiteHistoryBudget::plan(candidates, limits, Date::fromSecondsSince1970(1000)).ids,
              (std::vector<std::string>{"C", "B"}));
}

// ---------------------------------------------------------------------------------------
// The stored form of paths, as the budget computes it for many rows at once

class StoredPathNormalizerTest : public testing::RecordStoreFixture {};

TEST_F(StoredPathNormalizerTest, GivesTheStoresNamesForEveryKindOfEntry) {
    const fs::path outside = temporary_.path() / "outside";
    fs::create_directories(outside / "deeper");
    testing::writeBytes(outside / "o.png", "o");
    writeImage("a.png", 1);
    writeImage("b.png", 1);
    fs::create_directories(imagesFolder() / "sub");
    writeImage("sub/c.png", 1);
    fs::create_symlink(imagesFolder() / "b.png", imagesFolder() / "link-in.png");
    fs::create_symlink(outside / "o.png", imagesFolder() / "link-out.png");
    fs::create_symlink(outside / "gone.png", imagesFolder() / "dangling.png");
    fs::create_directory_symlink(outside, imagesFolder() / "dir-out");
    fs::create_directory_symlink(imagesFolder(), temporary_.path() / "images-link");

    const std::vector<std::string> paths = {
        "a.png",
        "missing.png",
        "link-in.png",
        "link-out.png",
        "dangling.png",
        "sub/c.png",
        "sub",
        ".",
        "..",
        "",
        "../database.sqlite3",
        "dir-out/o.png",
        "dir-out/deeper",
        (imagesFolder() / "a.png").string(),
        (imagesFolder() / "sub/../b.png").string(),
        (outside / "o.png").string(),
        (temporary_.path() / "images-link" / "a.png").string(),
        "/",
        "a.png/",
    };
    const std::vector<std::optional<fs::path>> folders = {
        imagesFolder(),         std::nullopt, temporary_.path() / "images-link", temporary_.path() / "no-such-folder",
        imagesFolder() / "sub",
    };
    for (const std::optional<fs::path>& folder : folders) {
        const StoredPathNormalizer normalize(posix_, folder);
        for (const std::string& path : paths) {
            EXPECT_EQ(normalize(path), store_->normalizeStoredPath(path, folder))
                << "path " << path << " under " << folder.value_or("(none)");
        }
    }
}

// ---------------------------------------------------------------------------------------
// The store's budget operations

class SQLiteHistoryBudgetTest : public testing::RecordStoreFixture {
protected:
    static ClipboardHistoryLimits limitsWith(std::int64_t retentionDays, std::int64_t recordCount) {
        ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
        limits.retentionDays = retentionDays;
        limits.maximumRecordCount = recordCount;
        return limits;
    }

    std::string settingsPayload() {
        const auto bytes = store_->querySingleBlob("SELECT payload FROM settings");
        return bytes ? std::string(bytes->begin(), bytes->end()) : "";
    }
};

TEST_F(SQLiteHistoryBudgetTest, FavouritesAreNeitherEvictedNorCounted) {
    for (std::uint64_t id = 1; id <= 15; ++id) {
        upsert(textRecord(id, "r" + std::to_string(id), 1000.0 - static_cast<double>(id)));
    }
    for (std::uint64_t id = 1; id <= 5; ++id) {
        store_->setFavorite(uuid(id), clock_.now());
    }

    const HistoryCleanupPreview preview = store_->enforceBudgets(limitsWith(30, 8));
    EXPECT_EQ(preview.recordCount, 2);
    EXPECT_EQ(preview.reason, "记录条数");
    EXPECT_EQ(preview.textBytes, 4);
    EXPECT_EQ(preview.revision, 0);
    EXPECT_EQ(column(uuid(6), "id"), "");
    EXPECT_EQ(column(uuid(7), "id"), "");
    EXPECT_EQ(count("clipboard_records"), 13);
}

TEST_F(SQLiteHistoryBudgetTest, RetentionThenCountNameBothPasses) {
    const double day = 86400;
    upsert(textRecord(1, "older than a day", day + 1));
    upsert(textRecord(2, "exactly a day", day));
    for (std::uint64_t id = 3; id <= 6; ++id) {
        upsert(textRecord(id, "new " + std::to_string(id), 10.0 - static_cast<double>(id)));
    }
    const HistoryCleanupPreview preview = store_->enforceBudgets(limitsWith(1, 3));
    EXPECT_EQ(preview.reason, "保留时间、记录条数");
    EXPECT_EQ(preview.recordCount, 3);
    EXPECT_EQ(storedIDs(),
              (std::vector<std::string>{uuid(6).uuidString(), uuid(5).uuidString(), uuid(4).uuidString()}));

    const HistoryCleanupPreview nothing = store_->enforceBudgets(limitsWith(0, 3));
    EXPECT_EQ(nothing, HistoryCleanupPreview{});
}

TEST_F(SQLiteHistoryBudgetTest, AFileSharedWithAFavouriteIsNotFreed) {
    constexpr std::int64_t sevenHundredMiB = 700 * ClipboardHistoryLimits::MiB;
    for (const bool withFavourite : {true, false}) {
        store_->deleteAllRecords(true);
        writeImage("shared.png", 3);
        writeImage("solo.png", 3);
        upsert(imageRecord(1, "shared.png", 30));
        upsert(imageRecord(2, "shared.png", 20));
        upsert(imageRecord(3, "solo.png", 10));
        if (withFavourite) {
            upsert(imageRecord(4, "shared.png", 40));
            store_->setFavorite(uuid(4), clock_.now());
        }
        // The budget goes by the sizes stored at capture time, never by the files.
        store_->execute("UPDATE clipboard_records SET image_bytes = ?", {SQLiteBinding::int64(sevenHundredMiB)});

        const HistoryCleanupPreview preview = store_->enforceBudgets(ClipboardHistoryLimits::defaults());
        EXPECT_EQ(preview.recordCount, 2) << withFavourite;
        EXPECT_EQ(preview.reason, "图片磁盘总量");
        EXPECT_EQ(preview.imageBytes, withFavourite ? 0 : sevenHundredMiB);
        EXPECT_EQ(fs::exists(imagesFolder() / "shared.png"), withFavourite);
        EXPECT_TRUE(fs::exists(imagesFolder() / "solo.png"));
    }
}

TEST_F(SQLiteHistoryBudgetTest, AFreedNameThatAnotherRowStoresIsKept) {
    // The evicted row's file sits in a subfolder and is known by its bare name; a
    // favourite stores that very name, which is a link to its own file.
    fs::create_directories(imagesFolder() / "sub");
    writeImage("sub/x.png", 3);
    writeImage("y.png", 3);
    fs::create_symlink(imagesFolder() / "y.png", imagesFolder() / "x.png");
    const double old = clock_.now().secondsSince1970 - 40 * 86400.0;
    store_->execute("INSERT INTO clipboard_records(id, kind, preview, image_path, content_hash, created_at, "
                    "image_bytes, favorited_at) VALUES (?, 'image', 'p', 'sub/x.png', 'd', ?, 3, NULL), "
                    "(?, 'image', 'p', 'x.png', 'c', ?, 3, ?)",
                    {SQLiteBinding::text(uuid(1).uuidString()), SQLiteBinding::doubleValue(old),
                     SQLiteBinding::text(uuid(2).uuidString()), SQLiteBinding::doubleValue(old),
                     SQLiteBinding::doubleValue(old)});

    const HistoryCleanupPreview preview = store_->enforceBudgets(ClipboardHistoryLimits::defaults());
    EXPECT_EQ(preview.recordCount, 1);
    EXPECT_EQ(preview.reason, "保留时间");
    EXPECT_TRUE(fs::exists(imagesFolder() / "y.png"));
    EXPECT_TRUE(fs::is_symlink(imagesFolder() / "x.png"));
    EXPECT_TRUE(fs::exists(imagesFolder() / "sub/x.png"));
}

TEST_F(SQLiteHistoryBudgetTest, AStalePreviewChangesNothing) {
    for (std::uint64_t id = 1; id <= 5; ++id) {
        upsert(textRecord(id, "r" + std::to_string(id), 100.0 - static_cast<double>(id)));
    }
    AppSettings settings = AppSettings::defaults();
    settings.historyLimits = limitsWith(30, 2);
    const HistoryCleanupPreview preview = store_->previewCleanup(settings.historyLimits);
    EXPECT_EQ(preview.recordCount, 3);
    EXPECT_EQ(preview.revision, changeCount());

    upsert(textRecord(6, "captured meanwhile"));
    const std::int64_t revision = changeCount();
    const auto error = errorOf<HistoryCleanupError>([&] { store_->applyHistoryLimits(settings, preview.revision); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "历史数据在确认期间发生变化，请重新预估后再应用。");
    EXPECT_EQ(changeCount(), revision);
    EXPECT_EQ(count("clipboard_records"), 6);
    EXPECT_EQ(settingsPayload(), "");

    const HistoryCleanupPreview fresh = store_->previewCleanup(settings.historyLimits);
    const HistoryCleanupPreview applied = store_->applyHistoryLimits(settings, fresh.revision);
    EXPECT_EQ(applied.recordCount, 4);
    EXPECT_EQ(applied.revision, changeCount());
    EXPECT_EQ(changeCount(), revision + 2);
    EXPECT_EQ(settingsPayload(), PersistentSettings(settings).encode());

    // Nothing to remove: the settings are still stored, as one change.
    settings.historyLimits = limitsWith(30, 10);
    const HistoryCleanupPreview unchanged = store_->applyHistoryLimits(settings, std::nullopt);
    EXPECT_EQ(unchanged.recordCount, 0);
    EXPECT_EQ(unchanged.revision, revision + 3);
    EXPECT_EQ(settingsPayload(), PersistentSettings(settings).encode());
}

TEST_F(SQLiteHistoryBudgetTest, InvalidLimitsTouchNothing) {
    upsert(textRecord(1, "a"));
    const std::int64_t before = changeCount();
    ClipboardHistoryLimits limits = limitsWith(30, 0);
    EXPECT_TRUE(errorOf<ClipboardHistoryLimitsError>([&] { store_->enforceBudgets(limits); }));
    EXPECT_TRUE(errorOf<ClipboardHistoryLimitsError>([&] { store_->upsertRecord(textRecord(2, "b"), limits); }));
    AppSettings settings = AppSettings::defaults();
    settings.historyLimits = limits;
    EXPECT_TRUE(errorOf<ClipboardHistoryLimitsError>([&] { store_->applyHistoryLimits(settings, std::nullopt); }));
    EXPECT_EQ(changeCount(), before);
    EXPECT_EQ(count("clipboard_records"), 1);
}

// Two stores on identical copies: one keeps its view of the records between writes, the
// other is reopened before every write and so reads every record as the rules do.
class SQLiteHistoryBudgetCacheTest : public ::testing::Test {
protected:
    struct Side {
        fs::path folder;
        std::unique_ptr<SQLiteDatabaseStore> store;
    };

    void SetUp() override {
        for (Side* side : {&kept_, &reread_}) {
            side->folder = temporary_.path() / (side == &kept_ ? "kept" : "reread");
            fs::create_directories(side->folder / "Images");
            side->store =
                std::make_unique<SQLiteDatabaseStore>(side->folder / "database.sqlite3", side->folder / "Images",
                                                      std::nullopt, posix_, clock_, uuids_, images_);
            side->store->open();
        }
    }

    template <typename Operation>
    void onBoth(Operation&& operation) {
        reread_.store->close();
        reread_.store->open();
        std::optional<HistoryCleanupPreview> results[2];
        for (Side* side : {&kept_, &reread_}) {
            results[side == &kept_ ? 0 : 1] = operation(*side);
        }
        EXPECT_EQ(results[0], results[1]);
    }

    // A stored record, now and then one that does not exist.
    Uuid someRecord(std::mt19937& random) {
        const std::vector<std::vector<std::string>> rows = rowsOf(kept_);
        if (rows.empty() || random() % 10 == 0) {
            return testing::numberedUuid(1);
        }
        return *Uuid::fromString(rows[random() % rows.size()][0]);
    }

    std::vector<std::vector<std::string>> rowsOf(Side& side) {
        std::vector<std::vector<std::string>> rows;
        for (const SQLiteRow& row : side.store->queryRows(
                 "SELECT id, created_at, favorited_at, image_path FROM clipboard_records ORDER BY id")) {
            rows.push_back({row.text(0), row.text(1), row.text(2), row.text(3)});
        }
        return rows;
    }

    testing::TemporaryFolder temporary_;
    PosixFileSystem posix_;
    ManualClock clock_;
    SequentialUuidSource uuids_;
    testing::FakeImageInfoReader images_;
    Side kept_;
    Side reread_;
};

TEST_F(SQLiteHistoryBudgetCacheTest, KeptViewEvictsAsAFreshReadThroughEveryKindOfWrite) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> percent(0, 99);
    ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
    limits.retentionDays = 1;
    limits.maximumRecordCount = 12;
    const Uuid folderID = testing::numberedUuid(5000);
    onBoth([&](Side& side) {
        side.store->createGroup(ClipboardGroup(folderID, "f", 0, clock_.now()), {});
        return std::optional<HistoryCleanupPreview>();
    });

    for (int step = 0; step < 400; ++step) {
        clock_.advance(percent(random) < 5 ? 20000 : 60);
        const int choice = percent(random);
        const Uuid target = someRecord(random);
        if (choice < 60) {
            ClipboardRecord record = testing::recordFixture(
                testing::numberedUuid(static_cast<std::uint64_t>(1000 + step)), ClipboardKind::text, "t",
                std::string(static_cast<std::size_t>(percent(random)), 'x'));
            record.contentHash = "h" + std::to_string(percent(random) % 40);
            record.createdAt = clock_.now().addingSeconds(-percent(random) * 1000.0);
            if (percent(random) < 40) {
                record.kind = ClipboardKind::image;
                record.imagePath = "f" + std::to_string(percent(random) % 10) + ".png";
            }
            const bool intoFolder = percent(random) < 10;
            onBoth([&](Side& side) {
                if (record.imagePath) {
                    testing::writeBytes(side.folder / "Images" / *record.imagePath, std::string(5, 'i'));
                }
                return std::optional(
                    side.store->upsertRecord(record, limits, intoFolder ? std::optional(folderID) : std::nullopt));
            });
        } else if (choice < 68) {
            const std::optional<Date> date = percent(random) < 50 ? std::optional(clock_.now()) : std::nullopt;
            onBoth([&](Side& side) {
                try {
                    side.store->setFavorite(target, date);
                } catch (const SQLiteDatabaseError&) {
                }
                return std::optional<HistoryCleanupPreview>();
            });
        } else if (choice < 74) {
            onBoth([&](Side& side) {
                side.store->updateLastUsed(target, clock_.now());
                return std::optional<HistoryCleanupPreview>();
            });
        } else if (choice < 80) {
            const bool adding = percent(random) < 60;
            onBoth([&](Side& side) {
                side.store->setGroupMembership({target}, folderID, adding, clock_.now());
                return std::optional<HistoryCleanupPreview>();
            });
        } else if (choice < 84) {
            onBoth([&](Side& side) {
                side.store->deleteRecord(target);
                return std::optional<HistoryCleanupPreview>();
            });
        } else if (choice < 86) {
            // The former members may be left in no folder at all.
            const Uuid other = someRecord(random);
            onBoth([&](Side& side) {
                side.store->deleteGroup(folderID);
                side.store->createGroup(ClipboardGroup(folderID, "f", 0, clock_.now()), {other});
                side.store->updateGroup(folderID, "g", 3, clock_.now());
                TodoItem todo;
                todo.id = other;
                side.store->saveTodo(todo);
                return std::optional<HistoryCleanupPreview>();
            });
        } else if (choice < 90) {
            // Another connection changes sizes behind the store's back.
            const std::int64_t bytes = percent(random) * 20 * ClipboardHistoryLimits::MiB;
            onBoth([&](Side& side) {
                testing::RawDatabase raw(side.folder / "database.sqlite3");
                raw.exec("UPDATE clipboard_records SET image_bytes = " + std::to_string(bytes) +
                         " WHERE image_path IS NOT NULL");
                return std::optional<HistoryCleanupPreview>();
            });
        } else {
            onBoth([&](Side& side) { return std::optional(side.store->enforceBudgets(limits)); });
        }
        ASSERT_EQ(rowsOf(kept_), rowsOf(reread_)) << "step " << step;
        ASSERT_FALSE(HasFailure()) << "step " << step;
    }
    EXPECT_FALSE(rowsOf(kept_).empty());
}

} // namespace
} // namespace tavrilune

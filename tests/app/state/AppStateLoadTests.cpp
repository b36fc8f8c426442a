#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/state/AppStateTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

constexpr const char* migratedMessage = "历史数据已安全迁移到 SQLite，原 JSON 已保留为只读备份。";

PersistenceSnapshot snapshotOf(std::vector<ClipboardRecord> records, std::int64_t usageCount) {
    PersistenceSnapshot snapshot;
    snapshot.records = std::move(records);
    snapshot.usage.recordCount = usageCount;
    snapshot.loadState = PersistenceLoadState::loaded();
    return snapshot;
}

ScreenshotRegionMemoryEntry entryWithSnapshot(std::string id, std::string fileName) {
    ScreenshotScreenSnapshot snapshot{std::move(fileName), ScreenshotRect{0, 0, 100, 100}, std::nullopt, {}};
    return ScreenshotRegionMemoryEntry::make(ScreenshotRegionMemoryEntry{std::move(id), ScreenshotRect{10, 10, 20, 20},
                                                                         ScreenshotScreenSnapshot::make(snapshot)});
}

AppSettings settingsRememberingScreens(bool remember, std::vector<ScreenshotRegionMemoryEntry> entries) {
    AppSettings settings = AppSettings::defaults();
    settings.rememberScreenshotScreen = remember;
    settings.recentScreenshotRegions = ScreenshotRegionMemory::fromEntries(std::move(entries));
    return settings;
}

using StateLoadTest = AppStateFixture;

TEST_F(StateLoadTest, FreshStoreIsEmptyWithDefaultSettingsAndWritesAllowed) {
    EXPECT_THAT(state->records(), IsEmpty());
    EXPECT_EQ(state->settings(), AppSettings::defaults());
    EXPECT_EQ(state->persistenceLoadState(), PersistenceLoadState::missing());
    EXPECT_EQ(state->launchAtLoginStatus(), LaunchAtLoginStatus::notFound);
    EXPECT_FALSE(state->persistenceMessage());
    EXPECT_TRUE(state->persistenceWritesAllowed());
    EXPECT_EQ(state->historyUsage(), HistoryUsage{});
    EXPECT_EQ(state->loadedHistoryQuery(), state->activeHistoryQuery());
    EXPECT_EQ(state->loadedHistoryQuery().limit, 200);
    EXPECT_EQ(state->databasePersistence().databaseURL(), support / "database.json");
    EXPECT_EQ(state->screenshotSnapshotStore().directory(), support / "ScreenshotSnapshots");
    EXPECT_FALSE(state->screenshotSnapshotStore().writesEnabled());
    EXPECT_FALSE(fs::exists(support / "database.sqlite3"));
}

struct WindowCase {
    std::size_t snapshotRecords;
    std::int64_t usageCount;
    std::size_t window;
    bool hasMore;
    std::optional<std::int64_t> cursorOffset;
};

class StateLoadWindowTest : public AppStateFixture, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(StateLoadWindowTest, PublishesAtMost600RecordsWithHasMoreAndCursorFromTheWholeSnapshot) {
    const WindowCase& c = GetParam();
    useJSONBackend();
    const std::vector<ClipboardRecord> records = textRecords(c.snapshotRecords);
    AppStateTestAccess::publishSnapshot(*state, snapshotOf(records, c.usageCount));

    ASSERT_EQ(state->records().size(), c.window);
    EXPECT_TRUE(std::equal(state->records().begin(), state->records().end(), records.begin()));
    EXPECT_EQ(state->historyHasMore(), c.hasMore);
    EXPECT_EQ(state->historyTotalCount(), c.usageCount);
    EXPECT_EQ(state->historyUsage().recordCount, c.usageCount);
    if (c.cursorOffset) {
        const ClipboardRecord& last = records.back();
        EXPECT_EQ(state->historyNextCursor(), (HistoryCursor{last.createdAt, last.id, *c.cursorOffset, std::nullopt}));
    } else {
        EXPECT_FALSE(state->historyNextCursor());
    }
    EXPECT_THAT(messagesOf(DiagnosticLogCategory::persist), ElementsAre("load state=loaded writesAllowed=true"));
}

INSTANTIATE_TEST_SUITE_P(Snapshots, StateLoadWindowTest,
                         ::testing::Values(WindowCase{1000, 1000, 600, false, std::nullopt},
                                           WindowCase{200, 350, 200, true, 200},
                                           WindowCase{0, 5, 0, true, std::nullopt}));

TEST_F(StateLoadTest, TodosAndQRCodesAreNewestFirstKeepingTheStoredOrderOfEqualDates) {
    useJSONBackend();
    PersistenceSnapshot snapshot = snapshotOf({}, 0);
    for (auto [n, createdAt] : std::vector<std::pair<int, double>>{{1, 10}, {2, 30}, {3, 10}, {4, 20}}) {
        TodoItem todo;
        todo.id = uuid(n);
        todo.title = "todo";
        todo.createdAt = at(createdAt);
        snapshot.todos.push_back(todo);
        snapshot.qrCodes.push_back(QRCodeRecord{uuid(n), "content", "/q.png", std::nullopt, at(createdAt)});
    }
    AppStateTestAccess::publishSnapshot(*state, snapshot);

    std::vector<Uuid> todoOrder;
    for (const TodoItem& todo : state->todos()) {
        todoOrder.push_back(todo.id);
    }
    std::vector<Uuid> codeOrder;
    for (const QRCodeRecord& code : state->qrCodes()) {
        codeOrder.push_back(code.id);
    }
    EXPECT_THAT(todoOrder, ElementsAre(uuid(2), uuid(4), uuid(1), uuid(3)));
    EXPECT_EQ(codeOrder, todoOrder);
}

TEST_F(StateLoadTest, AppliesTheSettingsThemeWithItsSolidityMap) {
    useJSONBackend();
    PersistenceSnapshot snapshot = snapshotOf({}, 0);
    snapshot.settings.theme = AppTheme::paper;
    snapshot.settings.themeSurfaceSolidity = {{AppTheme::paper, 0.4}};
    AppStateTestAccess::publishSnapshot(*state, snapshot);

    ASSERT_EQ(theme.calls.size(), 1u);
    EXPECT_EQ(theme.calls[0].theme, AppTheme::paper);
    EXPECT_EQ(theme.calls[0].surfaceSolidity, (ThemeSurfaceSolidityMap{{AppTheme::paper, 0.4}}));
}

TEST_F(StateLoadTest, CorruptStorageBlocksEveryWriteWithItsOwnRefusal) {
    useJSONBackend();
    PersistenceSnapshot snapshot = snapshotOf(textRecords(3), 3);
    snapshot.loadState = PersistenceLoadState::corrupt("数据库文件已损坏");
    snapshot.backendMessage = "数据库文件已损坏，已停止写入。";
    AppStateTestAccess::publishSnapshot(*state, snapshot);
    settle();

    EXPECT_FALSE(state->persistenceWritesAllowed());
    EXPECT_EQ(state->persistenceMessage(), "数据库文件已损坏，已停止写入。");
    EXPECT_THAT(messagesOf(DiagnosticLogCategory::persist), ElementsAre("load state=corrupt writesAllowed=false"));

    EXPECT_FALSE(state->save());
    EXPECT_EQ(state->persistenceMessage(), "数据库处于损坏保护状态，本次修改未写入磁盘。");
    EXPECT_EQ(messagesOf(DiagnosticLogCategory::persist).back(), "settings save blocked=corrupt");

    int observed = 0;
    state->onSettingsChanged = [&](const AppSettingsChange&, const AppSettings&) { ++observed; };
    state->updateSettings([](AppSettings& settings) { settings.autoHidePanels = false; });
    EXPECT_EQ(state->persistenceMessage(), "数据库处于损坏保护状态，本次设置未写入磁盘。");
    EXPECT_TRUE(state->settings().autoHidePanels);
    EXPECT_EQ(observed, 0);

    AppStateTestAccess::clearPersistenceMessage(*state);
    state->setRememberScreenshotScreen(true);
    EXPECT_EQ(state->persistenceMessage(), "数据库处于损坏保护状态，本次设置未写入磁盘。");
    EXPECT_FALSE(state->settings().rememberScreenshotScreen);

    // Marking a record used and the budget clean-up refuse without a word.
    AppStateTestAccess::clearPersistenceMessage(*state);
    state->markRecordUsed(uuid(2));
    state->cleanupExpiredRecords();
    scheduler->advance(AppState::historyMaintenanceInterval);
    settle();
    EXPECT_FALSE(state->persistenceMessage());
    EXPECT_EQ(state->historyRevision(), 0u);
    EXPECT_EQ(state->records(), textRecords(3));
    EXPECT_FALSE(fs::exists(support / "database.json"));
}

struct ArchiveCase {
    const char* name;
    std::size_t archivedRecords;
    mode_t archiveMode;
    bool writesAllowed;
};

class StateMigrationCheckTest : public AppStateFixture, public ::testing::WithParamInterface<ArchiveCase> {};

TEST_P(StateMigrationCheckTest, ComparesAFreshMigrationWithItsReadOnlyArchive) {
    const ArchiveCase& c = GetParam();
    useSQLiteBackend(textRecords(2));
    PersistentDatabase archive;
    for (const ClipboardRecord& record : textRecords(c.archivedRecords)) {
        archive.records.emplace_back(record);
    }
    writeBytes(support / "database.json", archive.encode());
    fs::permissions(support / "database.json", static_cast<fs::perms>(c.archiveMode));

    PersistenceSnapshot snapshot = snapshotOf(textRecords(2), 2);
    snapshot.backendMessage = migratedMessage;
    AppStateTestAccess::publishSnapshot(*state, snapshot);

    EXPECT_EQ(state->persistenceWritesAllowed(), c.writesAllowed);
    if (c.writesAllowed) {
        EXPECT_EQ(state->persistenceLoadState(), PersistenceLoadState::loaded());
        EXPECT_EQ(state->persistenceMessage(), migratedMessage);
        EXPECT_THAT(messagesOf(DiagnosticLogCategory::persist), ElementsAre("load state=loaded writesAllowed=true"));
    } else {
        EXPECT_EQ(state->persistenceLoadState(), PersistenceLoadState::corrupt("SQLite 与 JSON 迁移档案数量不一致。"));
        EXPECT_EQ(state->persistenceMessage(), "迁移校验失败：SQLite 与原 JSON 数量不一致，已停止写入。");
        EXPECT_THAT(messagesOf(DiagnosticLogCategory::persist),
                    ElementsAre("load state=corrupt writesAllowed=false reason=migrationCountMismatch"));
    }
    EXPECT_TRUE(AppStateTestAccess::suppressesNextBudgetCleanup(*state));
}

INSTANTIATE_TEST_SUITE_P(Archives, StateMigrationCheckTest,
                         ::testing::Values(ArchiveCase{"MatchingCounts", 2, 0400, true},
                                           ArchiveCase{"DifferentCounts", 3, 0400, false},
                                           // A writable file is no archive: nothing to compare.
                                           ArchiveCase{"WritableFile", 3, 0600, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateLoadTest, AFreshMigrationSkipsOnlyTheFirstBudgetCleanUp) {
    PersistentDatabase document;
    document.records.emplace_back(textRecord(1, -60));
    document.records.emplace_back(textRecord(2, -40 * 86'400.0));
    writeBytes(support / "database.json", document.encode());

    state->load();
    settle();
    ASSERT_TRUE(state->persistenceMessage());
    EXPECT_NE(state->persistenceMessage()->find("已安全迁移到 SQLite"), std::string::npos);
    EXPECT_TRUE(state->persistenceWritesAllowed());
    ASSERT_EQ(state->records().size(), 2u);

    state->cleanupExpiredRecords();
    settle();
    EXPECT_EQ(state->records().size(), 2u);
    EXPECT_EQ(state->historyRevision(), 0u);

    state->cleanupExpiredRecords();
    settle();
    ASSERT_EQ(state->records().size(), 1u);
    EXPECT_EQ(state->records()[0].id, uuid(1));
    EXPECT_EQ(state->historyRevision(), 1u);
}

class StateHotKeyConflictTest : public AppStateFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(StateHotKeyConflictTest, ClearsTheLaterOfTwoSlotsSharingAKeyAndSavesUnlessBlocked) {
    const bool corrupt = GetParam();
    useJSONBackend();
    PersistenceSnapshot snapshot = snapshotOf({}, 0);
    snapshot.settings.pinHotKey = snapshot.settings.historyHotKey;
    if (corrupt) {
        snapshot.loadState = PersistenceLoadState::corrupt("坏");
    }
    AppStateTestAccess::publishSnapshot(*state, snapshot);

    EXPECT_EQ(state->settings().pinHotKey, HotKey::unset());
    EXPECT_EQ(state->settings().historyHotKey, HotKey::historyDefault());
    EXPECT_EQ(state->hotKeyMessage(), "「贴图」与截图等快捷键冲突，已清空该项。");
    EXPECT_THAT(logLines, ::testing::Contains(LogLine{DiagnosticLogLevel::warn, DiagnosticLogCategory::hotkey,
                                                      "cleared conflicting slots=贴图"}));
    if (corrupt) {
        EXPECT_FALSE(fs::exists(support / "database.json"));
    } else {
        EXPECT_EQ(settingsWrites(), 1);
        EXPECT_EQ(settingsOnDisk().pinHotKey, HotKey::unset());
    }
}

INSTANTIATE_TEST_SUITE_P(Guard, StateHotKeyConflictTest, ::testing::Bool());

TEST_F(StateLoadTest, RememberedScreensAreReconciledWithoutHoldingTheSnapshotStoreLock) {
    useJSONBackend();
    const fs::path snapshots = support / "ScreenshotSnapshots";
    writeBytes(snapshots / "kept.png", onePixelPNG());
    writeBytes(snapshots / "stray.png", onePixelPNG());
    PersistenceSnapshot snapshot = snapshotOf({}, 0);
    snapshot.settings =
        settingsRememberingScreens(true, {entryWithSnapshot("a", "kept.png"), entryWithSnapshot("b", "gone.png")});

    // Before the fix the load waited for a lock it already held; a hang here is the failure.
    std::thread loader([&] { AppStateTestAccess::publishSnapshot(*state, snapshot); });
    loader.join();

    EXPECT_TRUE(state->screenshotSnapshotStore().writesEnabled());
    EXPECT_TRUE(fs::exists(snapshots / "kept.png"));
    EXPECT_FALSE(fs::exists(snapshots / "stray.png"));
    EXPECT_THAT(state->settings().recentScreenshotRegions.snapshotFileNames(), ElementsAre("kept.png"));
    EXPECT_EQ(state->settings().recentScreenshotRegions.entries.size(), 2u);
}

class StateForgottenScreensTest : public AppStateFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(StateForgottenScreensTest, RemovesTheFolderAndClearsTheSnapshotsUnlessBlocked) {
    const bool corrupt = GetParam();
    useJSONBackend();
    const fs::path snapshots = support / "ScreenshotSnapshots";
    writeBytes(snapshots / "kept.png", onePixelPNG());
    PersistenceSnapshot snapshot = snapshotOf({}, 0);
    snapshot.settings = settingsRememberingScreens(false, {entryWithSnapshot("a", "kept.png")});
    if (corrupt) {
        snapshot.loadState = PersistenceLoadState::corrupt("坏");
    }

    std::thread loader([&] { AppStateTestAccess::publishSnapshot(*state, snapshot); });
    loader.join();

    EXPECT_FALSE(fs::exists(snapshots));
    EXPECT_FALSE(state->screenshotSnapshotStore().writesEnabled());
    if (corrupt) {
        EXPECT_THAT(state->settings().recentScreenshotRegions.snapshotFileNames(), ElementsAre("kept.png"));
        EXPECT_EQ(state->persistenceMessage(), "数据库处于损坏保护状态，本次设置未写入磁盘。");
    } else {
        EXPECT_THAT(state->settings().recentScreenshotRegions.snapshotFileNames(), IsEmpty());
        EXPECT_EQ(state->settings().recentScreenshotRegions.entries.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Guard, StateForgottenScreensTest, ::testing::Bool());

TEST_F(StateLoadTest, StartUpSweepWithJSONKeepsImagesOfRecordsBeyondTheWindow) {
    const fs::path images = support / "Images";
    const std::string referencedName = std::string(64, 'a') + ".png";
    const std::string orphanName = std::string(64, 'b') + ".png";
    writeBytes(images / referencedName, onePixelPNG());
    writeBytes(images / orphanName, onePixelPNG());
    const auto twoDaysAgo = std::chrono::file_clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(static_cast<std::int64_t>(at(-2 * 86'400.0).secondsSince1970))));
    fs::last_write_time(images / referencedName, twoDaysAgo);
    fs::last_write_time(images / orphanName, twoDaysAgo);

    std::vector<ClipboardRecord> records = textRecords(700);
    records.back() =
        testing::recordFixture(uuid(700), ClipboardKind::image, "image", std::nullopt, std::nullopt,
                               (images / referencedName).string(), std::nullopt, std::nullopt, std::nullopt, at(-700));
    PersistentDatabase document;
    for (const ClipboardRecord& record : records) {
        document.records.emplace_back(record);
    }
    useJSONBackend(document);
    AppStateTestAccess::publishSnapshot(*state, snapshotOf(records, 700));
    settle();

    EXPECT_EQ(state->records().size(), 600u);
    EXPECT_TRUE(fs::exists(images / referencedName));
    EXPECT_FALSE(fs::exists(images / orphanName));
}

// A kill while a picture or a QR code was written leaves the write's scratch file beside
// it; the next launch removes it with a line, and leaves what is not the program's own and
// what was written after the launch.
TEST_F(StateLoadTest, TheLaunchRemovesScratchFilesThatAKillLeftBesideImagesAndQRCodes) {
    const fs::path images = support / "Images";
    const fs::path qrCodes = support / "QRCodes";
    const std::string hash(64, 'c');
    const std::string qrName = "0D4C8F5E-5A1B-4C3D-9E2F-1A2B3C4D5E6F.png";
    struct File {
        fs::path path;
        double writtenAt;
        bool removed;
    };
    const std::vector<File> files = {
        {images / (hash + ".png.tmp-0a1b2c3d4e5f"), -60, true},
        {images / (hash + ".source.png.pasteboard.tmp-zz09aa18bb27"), -3 * 86'400.0, true},
        {qrCodes / (qrName + ".tmp-k2l3m4n5o6p7"), -1, true},
        // Written once this run had started: a capture of this run is writing it.
        {images / (std::string(64, 'd') + ".png.tmp-0a1b2c3d4e5f"), 1, false},
        // Not a scratch file of the program's own.
        {images / "holiday.png.tmp-0a1b2c3d4e5f", -60, false},
        {images / (hash + ".png.tmp-short"), -60, false},
        {images / (hash + ".png"), -60, false},
    };
    for (const File& file : files) {
        writeBytes(file.path, onePixelPNG());
        fs::last_write_time(file.path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(
                                           static_cast<std::int64_t>(at(file.writtenAt).secondsSince1970)))));
    }

    state->load();
    settle();

    std::vector<std::string> lines;
    for (const File& file : files) {
        SCOPED_TRACE(file.path.filename().string());
        EXPECT_EQ(fs::exists(file.path), !file.removed);
        if (file.removed) {
            lines.push_back("scratch file removed path=" + DiagnosticLogPolicy::pathForLog(file.path));
        }
    }
    std::vector<std::string> scratchLines;
    for (const std::string& line : messagesOf(DiagnosticLogCategory::persist)) {
        if (line.starts_with("scratch file removed")) {
            scratchLines.push_back(line);
        }
    }
    EXPECT_THAT(scratchLines, ::testing::UnorderedElementsAreArray(lines));
}

} // namespace
} // namespace tavrilune::testing

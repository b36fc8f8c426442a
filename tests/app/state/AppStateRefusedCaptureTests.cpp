// A start-up that leaves storage taking no writes refuses every copy. Each refusal says
// "保存失败：" with the start-up's sentence and leaves a log line naming the start-up's
// state, the banner says the same sentence once, and nothing is written.

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/state/AppStateTestSupport.h"
#include "tests/support/OtherProgramsLock.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

class RefusedCaptureFixture : public AppStateFixture {
public:
    using AppStateFixture::support;

    std::unique_ptr<OtherProgramsLock> lock;

protected:
    std::optional<bool> copy(const std::string& text) {
        auto stored = started(
            state->insertClipboardPayload(ClipboardPayload::text(text), std::nullopt, std::nullopt, std::stop_token()));
        settle();
        return *stored;
    }

    std::vector<std::string> refusals() const {
        std::vector<std::string> lines;
        for (const std::string& line : messagesOf(DiagnosticLogCategory::persist)) {
            if (line.starts_with("record save")) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

struct RefusingStart {
    std::string name;
    std::function<void(RefusedCaptureFixture&)> arrange;
    std::string state;
    // The start-up's sentence: the reason the refusal gives.
    std::string sentence;
};

void PrintTo(const RefusingStart& start, std::ostream* out) { *out << start.name; }

class RefusedCaptureTest : public RefusedCaptureFixture, public ::testing::WithParamInterface<RefusingStart> {};

TEST_P(RefusedCaptureTest, EachRefusedCopyIsLoggedWithTheStartUpStateAndTheBannerShowsOnce) {
    GetParam().arrange(*this);
    relaunchOverTheFiles();
    ASSERT_FALSE(state->persistenceWritesAllowed());
    const std::string databaseBefore = fs::is_regular_file(database()) ? readBytes(database()) : "";

    EXPECT_EQ(copy("first refused"), false);
    ASSERT_TRUE(state->clipboardFeedback());
    EXPECT_EQ(state->clipboardFeedback()->message, GetParam().sentence + "本次记录未写入磁盘。");
    EXPECT_EQ(state->persistenceMessage(), "保存失败：" + GetParam().sentence);
    state->dismissClipboardFeedback(state->clipboardFeedback()->id);
    AppStateTestAccess::clearPersistenceMessage(*state);
    EXPECT_EQ(copy("second refused"), false);
    EXPECT_FALSE(state->clipboardFeedback());
    EXPECT_EQ(state->persistenceMessage(), "保存失败：" + GetParam().sentence);

    const std::string line = "record save refused " + GetParam().state;
    EXPECT_THAT(refusals(), ElementsAre(line, line));
    EXPECT_FALSE(fs::exists(support / "Images"));
    lock.reset();
    if (!databaseBefore.empty()) {
        EXPECT_TRUE(readBytes(database()) == databaseBefore) << "the protected database changed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, RefusedCaptureTest,
    ::testing::Values(
        RefusingStart{"NewerVersion",
                      [](RefusedCaptureFixture& t) {
                          t.writeDatabase();
                          t.setUserVersion(99);
                      },
                      "state=corrupt reason=newerSchema",
                      "SQLite 数据库由更新版本的 Tavrilune 写入，数据库文件未作改动，已停止读写。"},
        RefusingStart{"LockedByAnotherProgram",
                      [](RefusedCaptureFixture& t) {
                          t.writeDatabase();
                          t.lock = std::make_unique<OtherProgramsLock>(t.database());
                      },
                      "state=corrupt reason=busy", "SQLite 数据库正被其他进程占用，数据库文件未作改动，已停止读写。"},
        RefusingStart{"FolderAtTheDatabasePath", [](RefusedCaptureFixture& t) { fs::create_directories(t.database()); },
                      "state=corrupt reason=notRegularFile", "SQLite 数据库路径不是普通文件，未作改动，已停止读写。"},
        RefusingStart{"ReadOnlyArchiveOnly",
                      [](RefusedCaptureFixture& t) {
                          writeBytes(t.support / "database.json", PersistentDatabase{}.encode());
                          fs::permissions(t.support / "database.json", fs::perms::owner_read);
                      },
                      "state=corrupt reason=jsonArchiveOnly", "SQLite 数据库不可恢复，JSON 迁移档案已只读加载。"}),
    [](const ::testing::TestParamInfo<RefusingStart>& info) { return info.param.name; });

// A migration whose counts disagree with its archive leaves the database open for
// writing, and ingestion does not ask the guard: copies are stored, while the guard
// still keeps every other change out.
TEST_F(RefusedCaptureFixture, ACopyAfterAMigrationThatDoesNotAddUpIsStored) {
    useSQLiteBackend(textRecords(2));
    writeBytes(support / "database.json", documentWith(textRecords(3)).encode());
    fs::permissions(support / "database.json", fs::perms::owner_read);
    PersistenceSnapshot snapshot;
    snapshot.records = textRecords(2);
    snapshot.usage.recordCount = 2;
    snapshot.backendMessage = "历史数据已安全迁移到 SQLite，原 JSON 已保留为只读备份。";
    AppStateTestAccess::publishSnapshot(*state, snapshot);
    settle();
    ASSERT_FALSE(state->persistenceWritesAllowed());

    EXPECT_EQ(copy("copied after the migration"), true);
    EXPECT_THAT(refusals(), ::testing::IsEmpty());
    EXPECT_EQ(state->clipboardFeedback(), std::nullopt);
    EXPECT_EQ(state->persistenceMessage(), "迁移校验失败：SQLite 与原 JSON 数量不一致，已停止写入。");
    ASSERT_EQ(state->records().size(), 3U);
    EXPECT_EQ(state->records().front().text, std::optional<std::string>("copied after the migration"));
    EXPECT_FALSE(state->persistenceWritesAllowed());
    EXPECT_FALSE(state->save());
}

// Another program holding only the write lock while the program starts (what the sqlite3
// shell's BEGIN EXCLUSIVE does to a database in WAL mode): the history is read and shown,
// each change that meets the lock fails in its own words and is logged, and once the lock
// goes copies are stored again.
TEST_F(RefusedCaptureFixture, AWriteLockHeldAtStartUpFailsEachChangeInItsOwnWordsUntilItGoes) {
    writeDatabase();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "BEGIN EXCLUSIVE; SELECT count(*) FROM clipboard_records;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    relaunchOverTheFiles();
    ASSERT_TRUE(state->persistenceWritesAllowed());
    EXPECT_EQ(state->records().size(), 1U);

    state->cleanupExpiredRecords();
    settle();
    EXPECT_EQ(state->persistenceMessage(), "历史预算清理失败：SQLite 操作失败：database is locked");
    EXPECT_EQ(copy("copied while locked"), false);
    EXPECT_EQ(state->persistenceMessage(), "保存失败：SQLite 操作失败：database is locked");
    EXPECT_THAT(messagesOf(DiagnosticLogCategory::persist),
                ::testing::IsSupersetOf({"history cleanup failed error=sqlFailed: database is locked (sqlite 5)",
                                         "record save failed error=sqlFailed: database is locked (sqlite 5)"}));

    sqlite3_close(other);
    EXPECT_EQ(copy("copied once the lock went"), true);
    ASSERT_EQ(state->records().size(), 2U);
    EXPECT_EQ(state->records().front().text, std::optional<std::string>("copied once the lock went"));
}

// The data folder deleted while the program runs: what the drawer shows stays what is
// stored, and every later copy fails in the banner of settings and in the log.
TEST_F(RefusedCaptureFixture, ACopyAfterTheDataFolderWasDeletedFailsAndLeavesNoFile) {
    writeDatabase();
    relaunchOverTheFiles();
    ASSERT_EQ(copy("stored before"), true);
    const std::vector<ClipboardRecord> shown = state->records();

    fs::remove_all(support);
    EXPECT_EQ(copy("copied after the folder went"), false);
    const auto picture = started(state->insertClipboardPayload(ClipboardPayload::image(bytesOf(onePixelPNG()), "png"),
                                                               std::nullopt, std::nullopt, std::stop_token()));
    settle();
    EXPECT_EQ(*picture, false);

    EXPECT_EQ(state->records(), shown);
    EXPECT_EQ(state->persistenceMessage(),
              "保存失败：SQLite 操作失败：the database file was deleted or moved while open");
    const std::string line = "record save failed error=sqlFailed: the database file was deleted or moved while open "
                             "(sqlite 1032)";
    EXPECT_THAT(refusals(), ElementsAre(line, line));
    // The picture's file, written before storage refused its record, went again.
    EXPECT_THAT(namesIn(support / "Images"), ::testing::IsEmpty());
}

// A data file that is no database, with no backup: set aside, and a new database takes
// the copies. Where the file is kept stays in the settings window for the whole run, with
// what a failed save says after it.
TEST_F(RefusedCaptureFixture, ADataFileThatIsNoDatabaseIsKeptAsideAndCopiesGoIntoANewDatabase) {
    writeBytes(database(), std::string(8192, '\x5A'));
    relaunchOverTheFiles();

    std::string kept;
    for (const auto& entry : fs::directory_iterator(support)) {
        if (entry.path().filename().string().ends_with(".corrupt.sqlite3")) {
            kept = entry.path().string();
        }
    }
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(readBytes(kept) == std::string(8192, '\x5A'));
    ASSERT_TRUE(state->persistenceWritesAllowed());
    const std::string notice = "数据库文件无法读取且没有可用的备份，已新建数据库；损坏的文件保留在 " + kept + "。";
    EXPECT_EQ(state->persistenceMessage(), notice);
    EXPECT_THAT(messagesOf(DiagnosticLogCategory::persist),
                ::testing::Contains(MatchesRegex("load state=loaded writesAllowed=true reason=damaged error=.* kept=" +
                                                 fs::path(kept).filename().string())));

    EXPECT_EQ(copy("kept in the new database"), true);
    EXPECT_EQ(state->clipboardFeedback(), std::nullopt);
    EXPECT_THAT(refusals(), ::testing::IsEmpty());
    ASSERT_EQ(state->records().size(), 1U);
    EXPECT_EQ(state->persistenceMessage(), notice);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(copy("copied while locked"), false);
    EXPECT_EQ(state->persistenceMessage(), notice + "\n保存失败：SQLite 操作失败：database is locked");
    sqlite3_close(other);
    EXPECT_EQ(copy("copied once the lock went"), true);
    EXPECT_EQ(state->records().size(), 2U);
}

} // namespace
} // namespace tavrilune::testing

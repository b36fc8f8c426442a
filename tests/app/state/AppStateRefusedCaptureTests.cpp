// A start-up that leaves the history protected refuses every copy. Each refusal leaves a
// log line naming the start-up's state, the banner says it once, and nothing is written.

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
    EXPECT_EQ(state->clipboardFeedback()->message, "数据库处于损坏保护状态，本次记录未写入磁盘。");
    state->dismissClipboardFeedback(state->clipboardFeedback()->id);
    EXPECT_EQ(copy("second refused"), false);
    EXPECT_FALSE(state->clipboardFeedback());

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
                      "state=corrupt reason=newerSchema"},
        RefusingStart{"LockedByAnotherProgram",
                      [](RefusedCaptureFixture& t) {
                          t.writeDatabase();
                          t.lock = std::make_unique<OtherProgramsLock>(t.database());
                      },
                      "state=corrupt reason=busy"},
        RefusingStart{"FolderAtTheDatabasePath", [](RefusedCaptureFixture& t) { fs::create_directories(t.database()); },
                      "state=corrupt reason=notRegularFile"},
        RefusingStart{"NotADatabase",
                      [](RefusedCaptureFixture& t) { writeBytes(t.database(), std::string(8192, '\x5A')); },
                      "state=corrupt reason=damaged"},
        RefusingStart{"ReadOnlyArchiveOnly",
                      [](RefusedCaptureFixture& t) {
                          writeBytes(t.support / "database.json", PersistentDatabase{}.encode());
                          fs::permissions(t.support / "database.json", fs::perms::owner_read);
                      },
                      "state=corrupt reason=jsonArchiveOnly"}),
    [](const ::testing::TestParamInfo<RefusingStart>& info) { return info.param.name; });

// A migration whose counts disagree with its archive leaves the database open for
// writing: only the state store's guard keeps the copy out.
TEST_F(RefusedCaptureFixture, ACopyAfterAMigrationThatDoesNotAddUpIsRefusedAndLogged) {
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

    EXPECT_EQ(copy("refused"), false);
    EXPECT_THAT(refusals(), ElementsAre("record save refused state=corrupt reason=migrationCountMismatch"));
    EXPECT_EQ(state->records(), textRecords(2));
}

// A data file that is no database, with no backup: set aside, and the sentence of the
// fallback says where, before the error.
TEST_F(RefusedCaptureFixture, ADataFileThatIsNoDatabaseIsKeptAsideAndTheMessageSaysWhere) {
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
    EXPECT_EQ(state->persistenceLoadState(),
              PersistenceLoadState::corrupt("SQLite 数据库不可恢复，已只读加载 JSON 迁移档案。"));
    EXPECT_EQ(state->persistenceMessage(), "SQLite 数据库不可恢复，已只读加载 JSON 迁移档案。损坏的文件保留在 " + kept +
                                               "。SQLite 操作失败：file is not a database");
    EXPECT_THAT(
        messagesOf(DiagnosticLogCategory::persist),
        ::testing::Contains(MatchesRegex("load state=corrupt writesAllowed=false reason=damaged error=.* kept=" +
                                         fs::path(kept).filename().string())));
}

} // namespace
} // namespace tavrilune::testing

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/panels/history/HistoryFilterPresentation.h"
#include "tests/app/panels/history/HistoryTestSupport.h"
#include "tests/support/OtherProgramsLock.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::StartsWith;

class StartupStateFixture : public HistoryModelFixture {
public:
    // What the table's arrangements use.
    FaultInjectingFileSystem& faultInjection() { return *faults; }

protected:
    // Launches over the files as they are and opens the drawer on the empty history.
    void launch() {
        relaunchOverTheFiles();
        model = std::make_unique<HistoryPanelViewModel>(*state, modelServices(), HistoryPanelViewModel::Callbacks{});
        forwarding = std::make_unique<HistoryPanelStoreForwarding>(*state, *model);
        forwarding->viewAppeared();
        settle();
    }

    std::string drawerHint() const {
        return model->property("emptyState").toMap().value("detail").toString().toStdString();
    }

public:
    std::unique_ptr<OtherProgramsLock> lock;
};

struct StartupState {
    std::string name;
    std::function<void(StartupStateFixture&)> arrange;
    std::string sentence;
    std::string logLine;
    // What is at the database's path afterwards: what was there, but for a damaged file,
    // which is set aside.
    std::function<bool(const fs::path&)> leftAtPath;
};

void PrintTo(const StartupState& state, std::ostream* out) { *out << state.name; }

bool isDatabaseFile(const fs::path& path) { return fs::is_regular_file(fs::symlink_status(path)); }

std::vector<StartupState> startupStates() {
    const std::string notRegular = "SQLite 数据库路径不是普通文件，未作改动，已停止读写。";
    return {
        {"NewerVersion",
         [](StartupStateFixture& t) {
             t.writeDatabase();
             t.setUserVersion(3);
         },
         "SQLite 数据库由更新版本的 Tavrilune 写入，数据库文件未作改动，已停止读写。",
         "load state=corrupt writesAllowed=false reason=newerSchema error=unsupportedSchema: ", isDatabaseFile},
        {"Directory", [](StartupStateFixture& t) { fs::create_directories(t.database()); }, notRegular,
         "load state=corrupt writesAllowed=false reason=notRegularFile type=directory",
         [](const fs::path& path) { return fs::is_directory(fs::symlink_status(path)); }},
        {"LinkToDevZero", [](StartupStateFixture& t) { fs::create_symlink("/dev/zero", t.database()); }, notRegular,
         "load state=corrupt writesAllowed=false reason=notRegularFile type=symlink target=/dev/zero",
         [](const fs::path& path) { return fs::is_symlink(path) && fs::read_symlink(path) == "/dev/zero"; }},
        {"Unreadable",
         [](StartupStateFixture& t) {
             t.writeDatabase();
             // Tests run as root, whom no file mode keeps out.
             t.faultInjection().failCall("openForReading", 1, EACCES);
         },
         "没有读写 SQLite 数据库的权限，数据库文件未作改动，已停止读写。",
         "load state=corrupt writesAllowed=false reason=permissionDenied error=openForReading ", isDatabaseFile},
        {"LockedByAnotherProgram",
         [](StartupStateFixture& t) {
             t.writeDatabase();
             t.lock = std::make_unique<OtherProgramsLock>(t.database());
         },
         "SQLite 数据库正被其他进程占用，数据库文件未作改动，已停止读写。",
         "load state=corrupt writesAllowed=false reason=busy error=", isDatabaseFile},
    };
}

class HistoryStartupStateTest : public StartupStateFixture, public ::testing::WithParamInterface<StartupState> {};

TEST_P(HistoryStartupStateTest, SettingsAndTheEmptyDrawerSayWhatHappenedAndTheLogSaysWhy) {
    const StartupState& expected = GetParam();
    expected.arrange(*this);

    launch();

    EXPECT_EQ(state->persistenceLoadState(), PersistenceLoadState::corrupt(expected.sentence));
    // The reads the drawer and the folders make afterwards leave the start-up's sentence.
    EXPECT_THAT(state->persistenceMessage().value_or(""), StartsWith(expected.sentence));
    EXPECT_EQ(drawerHint(), expected.sentence);
    EXPECT_THAT(messagesOf(DiagnosticLogCategory::persist), Contains(StartsWith(expected.logLine)));

    // A copy is refused for the start-up's reason, in the banner of copies and as the
    // failed save in settings; the empty drawer still says why.
    const auto stored = started(state->insertClipboardPayload(ClipboardPayload::text("refused"), std::nullopt,
                                                              std::nullopt, std::stop_token()));
    settle();
    EXPECT_EQ(*stored, false);
    ASSERT_TRUE(state->clipboardFeedback());
    EXPECT_EQ(state->clipboardFeedback()->message, expected.sentence + "本次记录未写入磁盘。");
    EXPECT_EQ(state->persistenceMessage(), "保存失败：" + expected.sentence);
    EXPECT_EQ(drawerHint(), expected.sentence);

    forwarding.reset();
    model.reset();
    state.reset();
    lock.reset();
    EXPECT_TRUE(expected.leftAtPath(database()));
}

INSTANTIATE_TEST_SUITE_P(States, HistoryStartupStateTest, ::testing::ValuesIn(startupStates()),
                         [](const ::testing::TestParamInfo<StartupState>& info) { return info.param.name; });

// A migration whose counts disagree keeps every other change out, but copies are still
// stored: the empty drawer promises them as usual.
TEST_F(StartupStateFixture, AfterAMigrationThatDoesNotAddUpTheEmptyDrawerStillAwaitsCopies) {
    useSQLiteBackend();
    writeBytes(support / "database.json", documentWith(textRecords(1)).encode());
    fs::permissions(support / "database.json", fs::perms::owner_read);
    PersistenceSnapshot snapshot;
    snapshot.backendMessage = "历史数据已安全迁移到 SQLite，原 JSON 已保留为只读备份。";
    AppStateTestAccess::publishSnapshot(*state, snapshot);
    model = std::make_unique<HistoryPanelViewModel>(*state, modelServices(), HistoryPanelViewModel::Callbacks{});
    forwarding = std::make_unique<HistoryPanelStoreForwarding>(*state, *model);
    forwarding->viewAppeared();
    settle();
    ASSERT_FALSE(state->persistenceWritesAllowed());

    EXPECT_EQ(drawerHint(), "复制新的内容后会显示在这里。");
}

TEST(HistoryEmptyStateTests, OnlyTheListsThatPromiseNewCopiesSayWhyNoneWillCome) {
    const std::string refusal = "SQLite 数据库正被其他进程占用，数据库文件未作改动，已停止读写。";
    EXPECT_EQ(emptyState(HistoryFilter::image, false, refusal).detail, refusal);
    EXPECT_EQ(emptyState(HistoryFilter::all, false, "").detail, "复制新的内容后会显示在这里。");
    EXPECT_EQ(emptyState(HistoryFilter::all, true, refusal), emptyState(HistoryFilter::all, true));
    EXPECT_EQ(emptyState(HistoryFilter::todos, false, refusal), emptyState(HistoryFilter::todos, false));
}

} // namespace
} // namespace tavrilune::testing

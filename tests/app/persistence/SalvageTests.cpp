#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/persistence/StartupTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using Kind = PersistenceLoadState::Kind;

constexpr int kRecordCount = 35;
constexpr std::int64_t kPageSize = 4096;

std::string longText(int n) { return fmt::format("{:03} {}", n, std::string(300, static_cast<char>('a' + n % 26))); }

// A database of 35 texts long enough to fill several pages, a todo and a folder.
void writeHistory(StartupFiles& t) {
    PersistentDatabase document;
    for (int n = 1; n <= kRecordCount; ++n) {
        ClipboardRecord record = textRecord(static_cast<std::uint64_t>(n));
        record.text = longText(n);
        record.preview = longText(n).substr(0, 40);
        document.records.emplace_back(record);
    }
    TodoItem todo;
    todo.id = uuid(900);
    todo.title = "kept todo";
    document.todos.emplace_back(todo);
    SQLiteDatabaseStore store(t.file("database.sqlite3"), t.images, t.qrCodes, t.posix, t.clock, t.uuids);
    store.open();
    store.performMigration(document);
    store.createGroup(ClipboardGroup(uuid(800), "folder", 1, at(0), at(0)), {uuid(1), uuid(2)});
    store.close();
    // The folder's write made the first backup; the history to rescue has none.
    fs::remove(t.file("database.sqlite3.bak"));
}

struct Damage {
    std::string name;
    // The b-tree whose page is overwritten, and how many records that costs.
    std::string tree;
    bool costsRecords;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class OnePageOverwritten : public ::testing::TestWithParam<Damage> {};

TEST_P(OnePageOverwritten, KeepsEveryReadableRecordThroughTwoLaunchesAndSaysSoOnce) {
    const Damage& damage = GetParam();
    StartupFiles t;
    writeHistory(t);
    std::int64_t page = 0;
    std::int64_t lostRecords = 0;
    {
        RawConnection raw(t.file("database.sqlite3"));
        const std::vector<std::string> pages = raw.column(fmt::format(
            "SELECT pageno FROM dbstat WHERE name = '{}' AND pagetype = 'leaf' ORDER BY pageno", damage.tree));
        ASSERT_GE(pages.size(), damage.costsRecords ? 3u : 1u);
        page = std::stoll(pages[pages.size() / 2]);
        if (damage.costsRecords) {
            lostRecords = std::stoll(raw.column(fmt::format("SELECT ncell FROM dbstat WHERE pageno = {}", page)).at(0));
        }
    }
    // The 4 KB of one page, as a stray write would leave them.
    {
        std::fstream file(t.file("database.sqlite3"), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp((page - 1) * kPageSize);
        const std::string garbage(kPageSize, '\x5A');
        file.write(garbage.data(), kPageSize);
    }
    const std::string damaged = readBytes(t.file("database.sqlite3"));
    const std::int64_t readable = kRecordCount - lostRecords;

    const PersistenceSnapshot first = t.makeCoordinator().load();
    EXPECT_EQ(first.loadState, PersistenceLoadState::loaded());
    EXPECT_FALSE(t.writesRefused());
    EXPECT_EQ(first.usage.recordCount, readable);
    ASSERT_EQ(first.todos.size(), 1u);
    EXPECT_EQ(first.todos[0].title, "kept todo");
    t.coordinator->forceClose();

    const std::map<std::string, mode_t> files = filesIn(t.support);
    const auto kept = std::find_if(files.begin(), files.end(),
                                   [](const auto& file) { return file.first.ends_with(".corrupt.sqlite3"); });
    ASSERT_NE(kept, files.end());
    EXPECT_TRUE(readBytes(t.file(kept->first)) == damaged) << "the damaged file was changed";
    EXPECT_EQ(first.backendMessage,
              fmt::format("数据库已损坏且没有可用的备份，已从中找回 {} 条记录；损坏的文件保留在 {}。", readable,
                          t.file(kept->first).string()));
    EXPECT_THAT(t.logLines(), ::testing::Contains(::testing::StartsWith(
                                  fmt::format("persist damaged database salvaged records={} ", readable))));

    const PersistenceSnapshot second = t.makeCoordinator().load();
    EXPECT_EQ(second.loadState, PersistenceLoadState::loaded());
    EXPECT_EQ(second.backendMessage, std::nullopt);
    EXPECT_EQ(second.usage.recordCount, readable);
    t.coordinator->forceClose();

    // Every record that came through came through whole.
    RawConnection raw(t.file("database.sqlite3"));
    std::vector<std::string> expected;
    for (const std::string& id : raw.column("SELECT id FROM clipboard_records ORDER BY id")) {
        const int n = std::stoi(id.substr(id.size() - 12), nullptr, 16);
        expected.push_back(longText(n));
    }
    EXPECT_THAT(raw.column("SELECT text FROM clipboard_records ORDER BY id"), ElementsAreArray(expected));
    EXPECT_EQ(raw.column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    if (!damage.costsRecords) {
        EXPECT_EQ(raw.column("SELECT count(*) FROM clipboard_group_members"), std::vector<std::string>{"2"});
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, OnePageOverwritten,
                         ::testing::Values(Damage{"IndexPage", "clipboard_created_idx", false},
                                           Damage{"RecordPage", "clipboard_records", true}),
                         [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

} // namespace
} // namespace tavrilune::testing

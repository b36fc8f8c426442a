#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/persistence/StartupTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::Optional;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

constexpr std::string_view kFailed = "SQLite 迁移失败，暂继续使用 JSON：";

class MigrationTest : public ::testing::Test {
protected:
    void writeDocument(const PersistentDatabase& document) {
        JSONDatabaseStore(files.file("database.json"), files.posix, files.clock, files.uuids).save(document);
    }

    PersistentDatabase storedJSON() {
        return JSONDatabaseStore(files.file("database.json"), files.posix, files.clock, files.uuids).load();
    }

    StartupFiles files;
};

TEST_F(MigrationTest, MovesTheDocumentWithManagedPathsByShortName) {
    const fs::path inside = files.images / "a.png";
    const fs::path outside = files.support / "outside.png";
    writeBytes(inside, "png");
    writeBytes(outside, "png");
    writeBytes(files.qrCodes / "code.png", "png");

    PersistentDatabase document;
    for (std::uint64_t n = 1; n <= 250; ++n) {
        document.records.emplace_back(textRecord(n));
    }
    document.records.emplace_back(imageRecord(300, inside.string()));
    document.records.emplace_back(imageRecord(301, outside.string()));
    // Only image records need their file.
    ClipboardRecord link = textRecord(302);
    link.kind = ClipboardKind::link;
    link.imagePath = (files.images / "gone.png").string();
    document.records.emplace_back(link);
    document.todos.emplace_back(TodoItem{});
    QRCodeRecord code;
    code.id = uuid(400);
    code.imagePath = (files.qrCodes / "code.png").string();
    document.qrCodes.emplace_back(code);
    AppSettings settings = AppSettings::defaults();
    settings.collageStyle.backgroundImagePath = inside.string();
    document.settings = PersistentSettings(settings);
    writeDocument(document);

    const PersistenceSnapshot snapshot = files.makeCoordinator().load();
    EXPECT_EQ(snapshot.loadState, PersistenceLoadState::loaded());
    EXPECT_EQ(snapshot.backendMessage, std::string(kMigrated));
    EXPECT_EQ(snapshot.records.size(), 200u);
    EXPECT_EQ(snapshot.usage.recordCount, 253);
    EXPECT_EQ(snapshot.settings.collageStyle.backgroundImagePath, inside.string());
    ASSERT_EQ(snapshot.qrCodes.size(), 1u);
    EXPECT_EQ(snapshot.qrCodes[0].imagePath, (files.qrCodes / "code.png").string());
    EXPECT_TRUE(files.coordinator->verifyCounts(253, 1, 1));
    files.coordinator->forceClose();

    RawConnection raw(files.file("database.sqlite3"));
    EXPECT_THAT(raw.column("SELECT image_path FROM clipboard_records WHERE image_path IS NOT NULL"),
                UnorderedElementsAre("a.png", outside.string(), "gone.png"));
    EXPECT_THAT(raw.column("SELECT image_path FROM qr_codes"), ElementsAre("code.png"));
}

TEST_F(MigrationTest, AMissingImageKeepsTheJSONDocumentInChargeUntilTheNextLaunch) {
    const fs::path image = files.images / "a.png";
    PersistentDatabase document;
    document.records.emplace_back(imageRecord(1, image.string()));
    document.records.emplace_back(textRecord(2));
    writeDocument(document);

    const PersistenceSnapshot snapshot = files.makeCoordinator().load();
    EXPECT_EQ(snapshot.loadState, PersistenceLoadState::loaded());
    EXPECT_EQ(snapshot.backendMessage,
              std::string(kFailed) + "SQLite 迁移校验失败：存在 1 个缺失资源，源 JSON 已保留且未启用 SQLite");
    EXPECT_EQ(files.backend(), Backend::json);
    EXPECT_FALSE(files.writesRefused());
    EXPECT_EQ(compareFiles(filesIn(files.support), {{R"(database\.json)", 0600}, {R"(database\.json\.bak)", 0600}}),
              "");

    writeBytes(image, "png");
    files.coordinator.reset();
    EXPECT_EQ(files.makeCoordinator().load().backendMessage, std::string(kMigrated));
}

TEST_F(MigrationTest, APermissionFailureAfterTheMoveTakesTheInstalledDatabaseAway) {
    writeDocument(PersistentDatabase{});
    files.faults.failOn("setMode", "database.sqlite3", EACCES);

    const PersistenceSnapshot snapshot = files.makeCoordinator().load();
    EXPECT_EQ(snapshot.loadState, PersistenceLoadState::loaded());
    EXPECT_THAT(snapshot.backendMessage, Optional(StartsWith(std::string(kFailed) + "setMode ")));
    EXPECT_EQ(files.backend(), Backend::json);
    // Neither the database nor its side files stay for the next launch to prefer over
    // what this session writes.
    EXPECT_EQ(compareFiles(filesIn(files.support), {{R"(database\.json)", 0600}, {R"(database\.json\.bak)", 0600}}),
              "");

    TodoItem todo;
    todo.id = uuid(9);
    todo.title = "written in JSON mode";
    files.coordinator->saveTodo(todo);
    files.coordinator.reset();

    files.faults.clear();
    const PersistenceSnapshot next = files.makeCoordinator().load();
    EXPECT_EQ(next.backendMessage, std::string(kMigrated));
    ASSERT_EQ(next.todos.size(), 1u);
    EXPECT_EQ(next.todos[0].title, "written in JSON mode");
}

TEST_F(MigrationTest, AJSONFileThatCannotBeArchivedStopsTheMigration) {
    writeDocument(PersistentDatabase{});
    files.faults.failOn("setMode", "database.json", EPERM);

    const PersistenceSnapshot snapshot = files.makeCoordinator().load();
    EXPECT_THAT(snapshot.backendMessage, Optional(StartsWith(std::string(kFailed) + "setMode ")));
    EXPECT_EQ(files.backend(), Backend::json);
    EXPECT_EQ(compareFiles(filesIn(files.support), {{R"(database\.json)", 0600}, {R"(database\.json\.bak)", 0600}}),
              "");
}

} // namespace
} // namespace tavrilune::testing

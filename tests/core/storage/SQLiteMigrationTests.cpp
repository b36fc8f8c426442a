#include <sqlite3.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/storage/PersistentModels.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "tests/core/storage/RecordStoreTestSupport.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using testing::errorOf;
using testing::RawDatabase;

Uuid idNumber(int n) { return *Uuid::fromString(fmt::format("00000000-0000-0000-0000-{:012X}", n)); }

PersistentClipboardRecord storedRecord(int n, std::string kind = "text") {
    PersistentClipboardRecord record;
    record.id = idNumber(n);
    record.kindRawValue = std::move(kind);
    record.preview = fmt::format("预览 {}", n);
    record.text = fmt::format("文本 {}", n);
    record.contentHash = fmt::format("hash-{}", n);
    record.createdAt = Date{1'700'000'000.0 + n};
    return record;
}

PersistentTodoItem storedTodo(int n, std::string priority = "high") {
    PersistentTodoItem todo;
    todo.id = idNumber(n);
    todo.title = fmt::format("待办 {}", n);
    todo.detail = "细节";
    todo.categoryPath = "工作";
    todo.priorityRawValue = std::move(priority);
    todo.createdAt = Date{1'700'000'100.0 + n};
    return todo;
}

PersistentQRCodeRecord storedQRCode(int n, std::string imagePath) {
    PersistentQRCodeRecord code;
    code.id = idNumber(n);
    code.content = fmt::format("内容 {}", n);
    code.imagePath = std::move(imagePath);
    code.createdAt = Date{1'700'000'200.0 + n};
    return code;
}

class SQLiteMigrationTest : public testing::StoreFixture {
protected:
    void SetUp() override {
        store_ = makeStore();
        store_->open();
    }

    fs::path imagesFolder() const { return folder() / "Images"; }
    fs::path qrCodesFolder() const { return folder() / "QRCodes"; }

    std::int64_t rowCount(const std::string& table) {
        return std::stoll(RawDatabase(databasePath()).value("SELECT COUNT(*) FROM " + table));
    }

    // Nothing of the document reached the tables.
    void expectNothingCommitted() {
        EXPECT_EQ(rowCount("clipboard_records"), 0);
        EXPECT_EQ(rowCount("todos"), 0);
        EXPECT_EQ(rowCount("qr_codes"), 0);
        EXPECT_EQ(rowCount("settings"), 0);
        EXPECT_EQ(rowCount("metadata WHERE key = 'migration_source'"), 0);
    }

    std::unique_ptr<SQLiteDatabaseStore> store_;
};

TEST_F(SQLiteMigrationTest, EmptyDocumentEmptiesTheTablesAndWritesSettingsAndMetadata) {
    // Leftovers that the migration must clear; folders are kept.
    store_->execute(
        "INSERT INTO clipboard_records(id,kind,preview,content_hash,created_at) VALUES('OLD','text','p','h',1)");
    store_->execute("INSERT INTO clipboard_groups(id,name,color_index,created_at,updated_at) VALUES('G','f',0,1,1)");
    store_->execute("INSERT INTO clipboard_group_members(group_id,record_id,added_at) VALUES('G','OLD',1)");
    store_->execute("INSERT INTO metadata(key,value) VALUES('change_count','41') ON CONFLICT(key) DO UPDATE SET "
                    "value=excluded.value");
    const std::int64_t changesBefore = store_->changesSinceBackup();

    const SQLiteMigrationReport report = store_->performMigration(PersistentDatabase{});
    EXPECT_EQ(report.recordCount, 0);
    EXPECT_EQ(report.todoCount, 0);
    EXPECT_EQ(report.qrCodeCount, 0);
    EXPECT_TRUE(report.sourceRecordIDs.empty());
    EXPECT_EQ(report.fieldDigest.size(), 64u);
    EXPECT_EQ(report.fieldDigest.find_first_not_of("0123456789abcdef"), std::string::npos);

    RawDatabase raw(databasePath());
    EXPECT_EQ(rowCount("clipboard_records"), 0);
    EXPECT_EQ(rowCount("clipboard_group_members"), 0);
    EXPECT_EQ(rowCount("clipboard_groups"), 1);
    EXPECT_EQ(raw.value("SELECT payload FROM settings WHERE id = 1"), PersistentSettings().encode());
    EXPECT_EQ(raw.value("SELECT updated_at FROM settings WHERE id = 1"), "1700000000.0");
    EXPECT_EQ(raw.value("SELECT value FROM metadata WHERE key = 'change_count'"), "0");
    EXPECT_EQ(raw.value("SELECT value FROM metadata WHERE key = 'migration_source'"), "database.json");
    EXPECT_EQ(raw.value("PRAGMA user_version"), "2");
    EXPECT_EQ(store_->changesSinceBackup(), changesBefore);
    EXPECT_FALSE(fs::exists(store_->backupURL()));
}

TEST_F(SQLiteMigrationTest, EveryFieldArrivesAndTheReportDescribesTheTables) {
    PersistentDatabase source;
    PersistentClipboardRecord full = storedRecord(2, "link");
    full.text = std::string("前\0后", 7); // texts are bound whole, U+0000 included
    full.urlString = "https://example.org";
    full.sourceApplicationName = "浏览器";
    full.sourceApplicationBundleIdentifier = "org.example.browser";
    full.createdAt = Date{1'700'000'000.75};
    full.lastUsedAt = Date{1'700'000'001.5};
    full.favoritedAt = Date{1'700'000'002.25};
    source.records = {storedRecord(3), full, storedRecord(1, "file")};
    PersistentTodoItem todo = storedTodo(5, "low");
    todo.isCompleted = true;
    todo.externalLinkString = "https://example.org/todo";
    todo.dueDate = Date{1'700'100'000.5};
    todo.sourceRecordID = idNumber(2);
    source.todos = {storedTodo(4), todo};
    PersistentQRCodeRecord code = storedQRCode(6, (qrCodesFolder() / "q.png").string());
    code.sourceRecordID = idNumber(3);
    source.qrCodes = {code};
    source.settings.isMonitoringPaused = true;

    const SQLiteMigrationReport report = store_->performMigration(source);
    EXPECT_EQ(report.recordCount, 3);
    EXPECT_EQ(report.todoCount, 2);
    EXPECT_EQ(report.qrCodeCount, 1);
    EXPECT_EQ(report.sourceRecordIDs, (std::set<Uuid>{idNumber(1), idNumber(2), idNumber(3)}));

    const std::vector<RecordRow> rows = store_->fetchRecordRows(
        fmt::format("SELECT {} FROM clipboard_records WHERE id = ?", SQLiteRecordRows::recordColumns),
        {SQLiteBinding::text(idNumber(2).uuidString())});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].record, full.domainRecord()); // fractions of a second kept exactly
    EXPECT_EQ(RawDatabase(databasePath()).value("SELECT text_bytes FROM clipboard_records WHERE kind = 'link'"), "7");

    const std::vector<TodoItem> todos = store_->fetchTodos();
    ASSERT_EQ(todos.size(), 2u);
    EXPECT_EQ(todos[0], todo.domainTodo());
    const std::vector<QRCodeRecord> codes = store_->fetchQRCodes();
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].imagePath, "q.png");
    EXPECT_TRUE(store_->loadSettings().isMonitoringPaused);
}

TEST_F(SQLiteMigrationTest, SameDocumentGivesTheSameDigestWhateverItsOrder) {
    PersistentDatabase source;
    source.records = {storedRecord(1), storedRecord(2)};
    source.todos = {storedTodo(3), storedTodo(4)};
    const std::string first = store_->performMigration(source).fieldDigest;

    std::swap(source.records[0], source.records[1]);
    std::swap(source.todos[0], source.todos[1]);
    EXPECT_EQ(store_->performMigration(source).fieldDigest, first);

    source.records[0].preview = "另一个";
    EXPECT_NE(store_->performMigration(source).fieldDigest, first);
}

TEST_F(SQLiteMigrationTest, RepeatedIdsCommitNothing) {
    PersistentDatabase records;
    records.records = {storedRecord(1), storedRecord(1)};
    const auto merged = errorOf<SQLiteDatabaseError>([&] { store_->performMigration(records); });
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->errorCase(), SQLiteDatabaseError::Case::migrationVerificationFailed);
    EXPECT_EQ(merged->description(), "SQLite 迁移校验失败：逐表数量不一致");
    expectNothingCommitted();

    PersistentDatabase todos;
    todos.todos = {storedTodo(1), storedTodo(1)};
    PersistentDatabase codes;
    codes.qrCodes = {storedQRCode(1, "a.png"), storedQRCode(1, "b.png")};
    for (const PersistentDatabase& source : {todos, codes}) {
        const auto failed = errorOf<SQLiteDatabaseError>([&] { store_->performMigration(source); });
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->errorCase(), SQLiteDatabaseError::Case::sqlFailed);
        EXPECT_NE(failed->message().find("UNIQUE constraint failed"), std::string::npos) << failed->message();
        expectNothingCommitted();
    }
}

TEST_F(SQLiteMigrationTest, KindsAndPrioritiesMustMatchExactly) {
    PersistentDatabase kinds;
    kinds.records = {storedRecord(1), storedRecord(2, "Image")};
    const auto kind = errorOf<SQLiteDatabaseError>([&] { store_->performMigration(kinds); });
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->errorCase(), SQLiteDatabaseError::Case::migrationVerificationFailed);
    EXPECT_EQ(kind->message(), "记录 00000000-0000-0000-0000-000000000002 的类型无效");
    expectNothingCommitted();

    PersistentDatabase priorities;
    priorities.todos = {storedTodo(7, "Low")};
    const auto priority = errorOf<SQLiteDatabaseError>([&] { store_->performMigration(priorities); });
    ASSERT_TRUE(priority);
    EXPECT_EQ(priority->errorCase(), SQLiteDatabaseError::Case::migrationVerificationFailed);
    EXPECT_EQ(priority->message(), "待办 00000000-0000-0000-0000-000000000007 的优先级无效");
    expectNothingCommitted();
}

TEST_F(SQLiteMigrationTest, StoredPathsUnderTheManagedFoldersBecomeBareNames) {
    fs::create_directories(imagesFolder() / "sub");
    const struct {
        std::string given;
        std::string stored;
    } cases[] = {
        {(imagesFolder() / "a.png").string(), "a.png"},
        {"/elsewhere/b.png", "/elsewhere/b.png"},
        {(imagesFolder() / "sub" / "c.png").string(), "c.png"},
        {"d.png", "d.png"},
    };
    PersistentDatabase source;
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        PersistentClipboardRecord record = storedRecord(static_cast<int>(index) + 1, "image");
        record.imagePath = cases[index].given;
        source.records.push_back(record);
    }
    source.settings.collageStyle.backgroundImagePath = (imagesFolder() / "bg.png").string();

    store_->performMigration(source);
    RawDatabase raw(databasePath());
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        EXPECT_EQ(raw.value(fmt::format("SELECT image_path FROM clipboard_records WHERE id = '{}'",
                                        idNumber(static_cast<int>(index) + 1).uuidString())),
                  cases[index].stored)
            << cases[index].given;
    }
    EXPECT_EQ(store_->loadSettings().collageStyle.backgroundImagePath, std::optional<std::string>("bg.png"));
}

TEST_F(SQLiteMigrationTest, FailsBeforeWritingWhenTheStoreIsClosedOrTheSourceCannotBeEncoded) {
    PersistentDatabase unencodable;
    unencodable.records = {storedRecord(1)};
    unencodable.records[0].preview = "\xFF";
    EXPECT_THROW(store_->performMigration(unencodable), JsonEncodingError);
    expectNothingCommitted();

    store_->close();
    const auto closed = errorOf<SQLiteDatabaseError>([&] { store_->performMigration(PersistentDatabase{}); });
    ASSERT_TRUE(closed);
    EXPECT_EQ(*closed, SQLiteDatabaseError::openFailed("数据库尚未打开"));
}

} // namespace
} // namespace tavrilune

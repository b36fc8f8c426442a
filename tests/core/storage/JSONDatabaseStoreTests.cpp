#include "core/storage/JSONDatabaseStore.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/support/fake/FaultInjectingFileSystem.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using testing::modeOf;
using testing::readBytes;
using testing::writeBytes;

const std::string kDamaged = R"({"schemaVersion":2,"records":[{"id":"trunc)";

PersistentDatabase documentWith(const std::string& preview) {
    PersistentClipboardRecord record;
    record.id = *Uuid::fromString("00000000-0000-0000-0000-0000000000AA");
    record.kindRawValue = "text";
    record.preview = preview;
    record.text = preview;
    record.contentHash = "hash-" + preview;
    record.createdAt = Date{1'700'000'000};
    PersistentDatabase database;
    database.records = {record};
    return database;
}

class JSONDatabaseStoreTest : public ::testing::Test {
protected:
    fs::path folder() const { return temporary_.path() / "support"; }
    fs::path mainPath() const { return folder() / "database.json"; }
    fs::path backupPath() const { return folder() / "database.json.bak"; }

    JSONDatabaseStore makeStore() { return JSONDatabaseStore(mainPath(), faults_, clock_, uuids_); }

    void writeFile(const fs::path& path, const std::string& bytes, mode_t mode = 0600) {
        fs::create_directories(path.parent_path());
        writeBytes(path, bytes);
        ::chmod(path.c_str(), mode);
    }

    // Names in the support folder that are quarantined main files.
    std::vector<std::string> quarantined() {
        std::vector<std::string> names;
        for (const std::string& name : posix_.listDirectory(folder())) {
            if (name.ends_with(".corrupt.json")) {
                names.push_back(name);
            }
        }
        return names;
    }

    testing::TemporaryFolder temporary_;
    PosixFileSystem posix_;
    FaultInjectingFileSystem faults_{posix_};
    ManualClock clock_{Date{1'700'000'000.1239}};
    SequentialUuidSource uuids_;
};

std::string description(const std::string& bytes) {
    try {
        PersistentDatabase::decode(bytes);
    } catch (...) {
        return JSONDatabaseStore::describe(std::current_exception());
    }
    return "decodes";
}

TEST_F(JSONDatabaseStoreTest, LoadStates) {
    const PersistentDatabase mainDocument = documentWith("main");
    const PersistentDatabase backupDocument = documentWith("backup");
    const std::string newer = R"({"schemaVersion":3})";
    const struct {
        const char* name;
        std::optional<std::string> main;
        std::optional<std::string> backup;
        bool moveFails;
        std::optional<PersistentDatabase> database;
        PersistenceLoadState state;
        bool mainSetAside;
    } cases[] = {
        {"no file", std::nullopt, std::nullopt, false, PersistentDatabase{}, PersistenceLoadState::missing(), false},
        {"valid main", mainDocument.encode(), backupDocument.encode(), false, mainDocument,
         PersistenceLoadState::loaded(), false},
        {"damaged main, good backup", kDamaged, backupDocument.encode(), false, backupDocument,
         PersistenceLoadState::recoveredFromBackup(), true},
        {"damaged main that cannot be moved aside", kDamaged, backupDocument.encode(), true, backupDocument,
         PersistenceLoadState::corrupt("主数据库损坏且无法隔离原文件：" + description(kDamaged)), false},
        {"both damaged", kDamaged, "{", false, std::nullopt, PersistenceLoadState::corrupt(description(kDamaged)),
         false},
        {"damaged main, no backup", kDamaged, std::nullopt, false, std::nullopt,
         PersistenceLoadState::corrupt(description(kDamaged)), false},
        {"newer main, good backup", newer, backupDocument.encode(), false, backupDocument,
         PersistenceLoadState::recoveredFromBackup(), true},
        {"only a backup", std::nullopt, backupDocument.encode(), false, backupDocument,
         PersistenceLoadState::recoveredFromBackup(), false},
        {"only a damaged backup", std::nullopt, "[]", false, std::nullopt,
         PersistenceLoadState::corrupt(description("[]")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder());
        fs::create_directories(folder());
        if (c.main) {
            writeFile(mainPath(), *c.main);
        }
        if (c.backup) {
            writeFile(backupPath(), *c.backup);
        }
        if (c.moveFails) {
            faults_.failCall("moveNoReplace", 1);
        }

        JSONDatabaseStore store = makeStore();
        const PersistenceLoadResult result = store.loadRecoveringFromBackup();
        EXPECT_EQ(result.database, c.database);
        EXPECT_EQ(result.state, c.state) << result.state.message();

        const std::vector<std::string> setAside = quarantined();
        EXPECT_EQ(setAside.size(), c.mainSetAside ? 1u : 0u);
        if (c.mainSetAside && setAside.size() == 1) {
            EXPECT_FALSE(fs::exists(mainPath()));
            EXPECT_EQ(readBytes(folder() / setAside[0]), *c.main);
            EXPECT_EQ(modeOf(folder() / setAside[0]), 0600u);
        } else {
            EXPECT_EQ(fs::exists(mainPath()), c.main.has_value());
        }
        if (c.backup) {
            EXPECT_EQ(readBytes(backupPath()), *c.backup);
        }
    }
}

TEST_F(JSONDatabaseStoreTest, QuarantineNameCarriesTheMillisecondsAndANewUuid) {
    writeFile(mainPath(), kDamaged);
    writeFile(backupPath(), documentWith("backup").encode());
    makeStore().loadRecoveringFromBackup();
    EXPECT_EQ(quarantined(),
              std::vector<std::string>{"database.1700000000123-00000000-0000-0000-0000-000000000001.corrupt.json"});
}

TEST_F(JSONDatabaseStoreTest, LoadWithoutRecoveryReadsOnlyTheMainFile) {
    JSONDatabaseStore store = makeStore();
    EXPECT_EQ(store.load(), PersistentDatabase{});

    writeFile(backupPath(), documentWith("backup").encode());
    writeFile(mainPath(), R"({"schemaVersion":9})", 0644);
    EXPECT_THROW(store.load(), PersistentDatabaseError);
    writeFile(mainPath(), kDamaged, 0644);
    EXPECT_THROW(store.load(), JsonDecodingError);
    EXPECT_EQ(modeOf(mainPath()), 0644u);
    EXPECT_TRUE(quarantined().empty());
}

TEST_F(JSONDatabaseStoreTest, FirstSaveWritesBothFilesIdentically) {
    JSONDatabaseStore store = makeStore();
    ASSERT_EQ(store.loadRecoveringFromBackup().state, PersistenceLoadState::missing());
    const PersistentDatabase database = documentWith("first");
    store.save(database);

    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(readBytes(mainPath()), database.encode());
    EXPECT_EQ(readBytes(backupPath()), database.encode());
    EXPECT_EQ(modeOf(mainPath()), 0600u);
    EXPECT_EQ(modeOf(backupPath()), 0600u);
}

TEST_F(JSONDatabaseStoreTest, BackupStaysOneSaveBehind) {
    writeFile(mainPath(), documentWith("stored").encode());
    JSONDatabaseStore store = makeStore();
    ASSERT_EQ(store.loadRecoveringFromBackup().state, PersistenceLoadState::loaded());

    store.save(documentWith("second"));
    EXPECT_EQ(readBytes(backupPath()), documentWith("stored").encode());
    EXPECT_EQ(readBytes(mainPath()), documentWith("second").encode());

    store.save(documentWith("third"));
    EXPECT_EQ(readBytes(backupPath()), documentWith("second").encode());
    EXPECT_EQ(readBytes(mainPath()), documentWith("third").encode());
}

TEST_F(JSONDatabaseStoreTest, ReadOnlyFilesStayReadOnlyOnLoadButNotOnSave) {
    writeFile(mainPath(), documentWith("archived").encode(), 0400);
    writeFile(backupPath(), documentWith("older").encode(), 0444);
    fs::permissions(folder(), fs::perms::all);
    JSONDatabaseStore store = makeStore();
    ASSERT_EQ(store.loadRecoveringFromBackup().state, PersistenceLoadState::loaded());
    EXPECT_EQ(modeOf(mainPath()), 0400u);
    EXPECT_EQ(modeOf(backupPath()), 0400u);
    EXPECT_EQ(modeOf(folder()), 0700u);

    store.save(documentWith("new"));
    EXPECT_EQ(modeOf(mainPath()), 0600u);
    EXPECT_EQ(modeOf(backupPath()), 0600u);

    writeFile(mainPath(), documentWith("shared").encode(), 0644);
    makeStore().loadRecoveringFromBackup();
    EXPECT_EQ(modeOf(mainPath()), 0600u);
}

TEST_F(JSONDatabaseStoreTest, MainFileReplacedFromOutsideIsDecodedBeforeSaving) {
    writeFile(mainPath(), documentWith("stored").encode());
    JSONDatabaseStore store = makeStore();
    store.loadRecoveringFromBackup();
    store.save(documentWith("ours"));
    const std::string backupBefore = readBytes(backupPath());

    // A sound replacement becomes the backup like any valid main file.
    writeFile(mainPath(), documentWith("edited elsewhere").encode());
    store.save(documentWith("next"));
    EXPECT_EQ(readBytes(backupPath()), documentWith("edited elsewhere").encode());

    // A damaged one is set aside and never copied over the backup.
    writeFile(mainPath(), kDamaged);
    store.save(documentWith("after damage"));
    ASSERT_EQ(quarantined().size(), 1u);
    EXPECT_EQ(readBytes(folder() / quarantined()[0]), kDamaged);
    EXPECT_EQ(readBytes(backupPath()), documentWith("edited elsewhere").encode());
    EXPECT_EQ(readBytes(mainPath()), documentWith("after damage").encode());
    EXPECT_NE(backupBefore, readBytes(backupPath()));
}

TEST_F(JSONDatabaseStoreTest, NewerVersionFileIsNeverWritten) {
    const std::string newer = R"({"schemaVersion":3,"records":[]})";
    writeFile(mainPath(), newer);
    writeFile(backupPath(), documentWith("backup").encode());
    JSONDatabaseStore store = makeStore();
    try {
        store.save(documentWith("ours"));
        FAIL() << "saved over a newer file";
    } catch (const PersistentDatabaseError& error) {
        EXPECT_EQ(error.version(), 3);
    }
    EXPECT_EQ(readBytes(mainPath()), newer);
    EXPECT_EQ(readBytes(backupPath()), documentWith("backup").encode());
    EXPECT_TRUE(quarantined().empty());
}

TEST_F(JSONDatabaseStoreTest, SaveIsRefusedWhenTheDamagedMainFileCannotBeMovedAside) {
    writeFile(mainPath(), kDamaged);
    writeFile(backupPath(), documentWith("backup").encode());
    JSONDatabaseStore store = makeStore();
    faults_.failCall("moveNoReplace", 1);
    try {
        store.save(documentWith("ours"));
        FAIL() << "saved over a damaged file";
    } catch (const JSONDatabaseStoreError& error) {
        EXPECT_EQ(error.description(), "无法隔离损坏的数据库文件，已取消保存以避免覆盖原始数据。");
    }
    EXPECT_EQ(readBytes(mainPath()), kDamaged);
    EXPECT_EQ(readBytes(backupPath()), documentWith("backup").encode());
}

TEST_F(JSONDatabaseStoreTest, OnlyABackupIsKeptAsTheLastGoodState) {
    writeFile(backupPath(), documentWith("backup").encode(), 0400);
    JSONDatabaseStore store = makeStore();
    ASSERT_EQ(store.loadRecoveringFromBackup().state, PersistenceLoadState::recoveredFromBackup());
    EXPECT_FALSE(fs::exists(mainPath()));

    store.save(documentWith("ours"));
    EXPECT_EQ(readBytes(backupPath()), documentWith("backup").encode());
    EXPECT_EQ(modeOf(backupPath()), 0600u);
    EXPECT_EQ(readBytes(mainPath()), documentWith("ours").encode());
}

TEST_F(JSONDatabaseStoreTest, EverySaveFailsWhileTheOnlyBackupIsDamaged) {
    writeFile(mainPath(), kDamaged);
    writeFile(backupPath(), "{");
    JSONDatabaseStore store = makeStore();
    const PersistenceLoadResult loaded = store.loadRecoveringFromBackup();
    EXPECT_FALSE(loaded.database.has_value());
    EXPECT_EQ(loaded.state.kind(), PersistenceLoadState::Kind::corrupt);

    // The first save sets the damaged main file aside and then stops at the backup;
    // later saves stop at the backup at once. Neither file is ever written.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(store.save(documentWith("ours")), JsonDecodingError);
        EXPECT_FALSE(fs::exists(mainPath()));
        EXPECT_EQ(readBytes(backupPath()), "{");
    }
    ASSERT_EQ(quarantined().size(), 1u);
    EXPECT_EQ(readBytes(folder() / quarantined()[0]), kDamaged);
}

TEST_F(JSONDatabaseStoreTest, FailedMainWriteLeavesTheMainFileAndKeepsTheOldContentInTheBackup) {
    writeFile(mainPath(), documentWith("stored").encode());
    JSONDatabaseStore store = makeStore();
    store.loadRecoveringFromBackup();
    faults_.failCall("writeAtomically", 2, ENOSPC);
    EXPECT_THROW(store.save(documentWith("ours")), FileSystemError);
    EXPECT_EQ(readBytes(mainPath()), documentWith("stored").encode());
    EXPECT_EQ(readBytes(backupPath()), documentWith("stored").encode());

    store.save(documentWith("ours"));
    EXPECT_EQ(readBytes(mainPath()), documentWith("ours").encode());
}

} // namespace
} // namespace tavrilune

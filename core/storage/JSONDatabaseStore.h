#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/model/PersistenceLoadState.h"
#include "core/storage/PersistentModels.h"
#include "core/support/Clock.h"
#include "core/support/Date.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// What loading with recovery found: the document, when anything could be read, and how
// it went.
struct PersistenceLoadResult {
    std::optional<PersistentDatabase> database;
    PersistenceLoadState state = PersistenceLoadState::missing();

    friend bool operator==(const PersistenceLoadResult&, const PersistenceLoadResult&) = default;
};

// A save refused because the damaged main file could not be moved out of the way, and
// writing would have destroyed it.
class JSONDatabaseStoreError : public std::runtime_error {
public:
    enum class Case { cannotPreserveCorruptDatabase };

    static JSONDatabaseStoreError cannotPreserveCorruptDatabase();

    Case errorCase() const { return Case::cannotPreserveCorruptDatabase; }
    std::string description() const { return what(); }

private:
    JSONDatabaseStoreError();
};

// Reader and writer of the JSON database: the main file and, beside it, a backup that
// always holds what the main file held before the latest save.
//
// A main file that cannot be decoded is never overwritten or deleted: it is moved aside
// under a unique ".corrupt.json" name first, and a save that cannot move it aside is
// refused. Both files are written atomically and left owner-only, except that a load
// keeps a read-only (0400) file read-only, so that an archived database stays archived.
//
// Not safe for concurrent use; its owner calls it from one serial queue. The file
// system, clock and identifier source must outlive the store.
class JSONDatabaseStore final {
public:
    JSONDatabaseStore(std::filesystem::path databaseURL, FileSystem& fileSystem, const Clock& clock,
                      UuidSource& uuidSource);

    const std::filesystem::path& databaseURL() const { return databaseURL_; }
    // The main file's name with ".bak" appended, beside it.
    std::filesystem::path backupURL() const;

    // The main file alone, without recovery or permission changes: the empty database
    // when there is none; read and decoding errors (PersistentDatabaseError for a newer
    // version) are thrown.
    PersistentDatabase load();

    // Never throws. A damaged main file with a readable backup is quarantined and the
    // backup used; when the quarantine fails the backup's content still comes back, as
    // corrupt, so that nothing is written over the damaged file unnoticed.
    PersistenceLoadResult loadRecoveringFromBackup();

    // Moves the previous valid main content into the backup, then writes the new
    // content. A main file changed by someone else since this store last read or wrote
    // it is decoded first: a newer version throws PersistentDatabaseError and a damaged
    // one is quarantined (or, failing that, JSONDatabaseStoreError is thrown). Without a
    // main file the backup is kept when it decodes and the save fails when it does not.
    void save(const PersistentDatabase& database);

    // The sentence shown to the user for a failure to read or decode a stored file.
    static std::string describe(const std::exception_ptr& error);

private:
    struct FileIdentity {
        std::uint64_t size = 0;
        std::optional<Date> modificationDate;

        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };

    std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);
    bool exists(const std::filesystem::path& path);
    PersistentDatabase read(const std::filesystem::path& path);
    bool quarantineCorruptMainFile();
    std::filesystem::path quarantineURL();
    void setOwnerOnlyPermissions(const std::filesystem::path& path, bool preservingOwnerReadOnly);
    void setOwnerOnlyPermissionsQuietly(const std::filesystem::path& path, bool preservingOwnerReadOnly);

    std::filesystem::path databaseURL_;
    FileSystem& fileSystem_;
    const Clock& clock_;
    UuidSource& uuidSource_;
    // The main file as this store last read or wrote it successfully; a main file that
    // still matches needs no decoding before it is backed up.
    std::optional<FileIdentity> knownValidMainIdentity_;
};

} // namespace tavrilune

#include "core/storage/JSONDatabaseStore.h"

#include <sys/stat.h>

#include <cmath>
#include <utility>

#include <fmt/format.h>

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr mode_t kReadOnlyFileMode = 0400;
constexpr mode_t kOwnerWrite = 0200;

constexpr std::string_view kCannotQuarantineMessage = "主数据库损坏且无法隔离原文件：";

fs::path folderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

} // namespace

// ---------------------------------------------------------------------------------------
// JSONDatabaseStoreError

JSONDatabaseStoreError::JSONDatabaseStoreError()
    : std::runtime_error("无法隔离损坏的数据库文件，已取消保存以避免覆盖原始数据。") {}

JSONDatabaseStoreError JSONDatabaseStoreError::cannotPreserveCorruptDatabase() { return JSONDatabaseStoreError(); }

// ---------------------------------------------------------------------------------------
// JSONDatabaseStore

JSONDatabaseStore::JSONDatabaseStore(fs::path databaseURL, FileSystem& fileSystem, const Clock& clock,
                                     UuidSource& uuidSource)
    : databaseURL_(std::move(databaseURL)), fileSystem_(fileSystem), clock_(clock), uuidSource_(uuidSource) {}

fs::path JSONDatabaseStore::backupURL() const {
    fs::path backup = databaseURL_;
    backup += ".bak";
    return backup;
}

std::string JSONDatabaseStore::describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const PersistentDatabaseError& failure) {
        return fmt::format("数据版本 {} 不受支持。", failure.version());
    } catch (const JsonDecodingError& failure) {
        return fmt::format("未能读取数据，因为它的格式不正确（{}）。", failure.what());
    } catch (const FileSystemError& failure) {
        return fmt::format("未能读取文件“{}”（{}）。", failure.path().filename().string(), failure.what());
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "未知错误。";
    }
}

// ---------------------------------------------------------------------------------------
// Files

std::optional<JSONDatabaseStore::FileIdentity> JSONDatabaseStore::fileIdentity(const fs::path& path) {
    std::optional<FileStatus> status;
    try {
        status = fileSystem_.status(path);
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
    if (!status) {
        return std::nullopt;
    }
    return FileIdentity{status->size, status->modified};
}

bool JSONDatabaseStore::exists(const fs::path& path) {
    try {
        return fileSystem_.status(path).has_value();
    } catch (const FileSystemError&) {
        // Something is there that cannot even be looked at; treating it as present
        // leads to a read that fails and is reported, never to writing over it.
        return true;
    }
}

PersistentDatabase JSONDatabaseStore::read(const fs::path& path) {
    return PersistentDatabase::decode(fileSystem_.readFile(path));
}

void JSONDatabaseStore::setOwnerOnlyPermissions(const fs::path& path, bool preservingOwnerReadOnly) {
    mode_t mode = kFileMode;
    if (preservingOwnerReadOnly) {
        try {
            const std::optional<FileStatus> status = fileSystem_.status(path);
            if (status && (status->mode & kOwnerWrite) == 0) {
                mode = kReadOnlyFileMode;
            }
        } catch (const FileSystemError&) {
            // Unknown mode: owner-only read and write.
        }
    }
    fileSystem_.setMode(path, mode);
}

void JSONDatabaseStore::setOwnerOnlyPermissionsQuietly(const fs::path& path, bool preservingOwnerReadOnly) {
    try {
        setOwnerOnlyPermissions(path, preservingOwnerReadOnly);
    } catch (const FileSystemError&) {
        // The content is what matters here; the mode is set again at the next save.
    }
}

fs::path JSONDatabaseStore::quarantineURL() {
    const auto milliseconds = static_cast<std::int64_t>(std::trunc(clock_.now().secondsSince1970 * 1000));
    const std::string name = fmt::format("{}.{}-{}.corrupt.json", databaseURL_.stem().string(), milliseconds,
                                         uuidSource_.next().uuidString());
    return databaseURL_.parent_path() / name;
}

bool JSONDatabaseStore::quarantineCorruptMainFile() {
    if (!exists(databaseURL_)) {
        return true;
    }
    const fs::path target = quarantineURL();
    try {
        fileSystem_.moveNoReplace(databaseURL_, target);
    } catch (const FileSystemError&) {
        return false;
    }
    knownValidMainIdentity_.reset();
    setOwnerOnlyPermissionsQuietly(target, false);
    return true;
}

// ---------------------------------------------------------------------------------------
// Loading

PersistentDatabase JSONDatabaseStore::load() {
    if (!exists(databaseURL_)) {
        knownValidMainIdentity_.reset();
        return PersistentDatabase{};
    }
    PersistentDatabase database = read(databaseURL_);
    knownValidMainIdentity_ = fileIdentity(databaseURL_);
    return database;
}

PersistenceLoadResult JSONDatabaseStore::loadRecoveringFromBackup() {
    knownValidMainIdentity_.reset();
    const fs::path folder = folderOf(databaseURL_);
    if (exists(folder)) {
        try {
            fileSystem_.setMode(folder, kFolderMode);
        } catch (const FileSystemError&) {
            // Loading does not depend on it; the next save sets it or fails.
        }
    }

    const fs::path backup = backupURL();
    const bool mainExists = exists(databaseURL_);
    const bool backupExists = exists(backup);

    if (mainExists) {
        std::exception_ptr mainFailure;
        try {
            PersistentDatabase database = read(databaseURL_);
            knownValidMainIdentity_ = fileIdentity(databaseURL_);
            setOwnerOnlyPermissionsQuietly(databaseURL_, true);
            if (backupExists) {
                setOwnerOnlyPermissionsQuietly(backup, true);
            }
            return {std::move(database), PersistenceLoadState::loaded()};
        } catch (...) {
            mainFailure = std::current_exception();
        }
        knownValidMainIdentity_.reset();

        std::optional<PersistentDatabase> fromBackup;
        try {
            fromBackup = read(backup);
        } catch (...) {
            return {std::nullopt, PersistenceLoadState::corrupt(describe(mainFailure))};
        }
        setOwnerOnlyPermissionsQuietly(backup, true);
        if (!quarantineCorruptMainFile()) {
            return {std::move(fromBackup),
                    PersistenceLoadState::corrupt(std::string(kCannotQuarantineMessage) + describe(mainFailure))};
        }
        return {std::move(fromBackup), PersistenceLoadState::recoveredFromBackup()};
    }

    if (backupExists) {
        try {
            PersistentDatabase database = read(backup);
            setOwnerOnlyPermissionsQuietly(backup, true);
            // No main file is written here: the next save recreates it and keeps this
            // backup as the last good state.
            return {std::move(database), PersistenceLoadState::recoveredFromBackup()};
        } catch (...) {
            return {std::nullopt, PersistenceLoadState::corrupt(describe(std::current_exception()))};
        }
    }

    return {PersistentDatabase{}, PersistenceLoadState::missing()};
}

// ---------------------------------------------------------------------------------------
// Saving

void JSONDatabaseStore::save(const PersistentDatabase& database) {
    const fs::path folder = folderOf(databaseURL_);
    fileSystem_.createDirectories(folder, kFolderMode);
    fileSystem_.setMode(folder, kFolderMode);
    const std::string encoded = database.encode();
    const fs::path backup = backupURL();

    bool mainIsValid = false;
    if (exists(databaseURL_)) {
        const std::string oldContent = fileSystem_.readFile(databaseURL_);
        const std::optional<FileIdentity> identity = fileIdentity(databaseURL_);
        mainIsValid = identity && identity == knownValidMainIdentity_;
        if (!mainIsValid) {
            // Someone else wrote the file since we last saw it: only a document we can
            // read may go into the backup or be replaced. A newer version's error
            // passes through unchanged, and nothing is written.
            try {
                PersistentDatabase::decode(oldContent);
                mainIsValid = true;
            } catch (const JsonDecodingError&) {
                if (!quarantineCorruptMainFile()) {
                    throw JSONDatabaseStoreError::cannotPreserveCorruptDatabase();
                }
            }
        }
        if (mainIsValid) {
            fileSystem_.writeAtomically(backup, oldContent, kFileMode);
            setOwnerOnlyPermissions(backup, false);
        }
    }

    if (!mainIsValid) {
        if (exists(backup)) {
            // After a quarantine, or when only the backup survived, the backup is the
            // last good state: it is kept as it is, and a damaged one stops the save so
            // that neither file is lost.
            read(backup);
            setOwnerOnlyPermissions(backup, false);
        } else {
            fileSystem_.writeAtomically(backup, encoded, kFileMode);
            setOwnerOnlyPermissions(backup, false);
        }
    }

    fileSystem_.writeAtomically(databaseURL_, encoded, kFileMode);
    setOwnerOnlyPermissions(databaseURL_, false);
    knownValidMainIdentity_ = fileIdentity(databaseURL_);
}

} // namespace tavrilune

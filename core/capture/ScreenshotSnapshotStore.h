#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/FileSystem.h"

namespace tavrilune {

class ScreenshotSnapshotStoreError : public std::runtime_error {
public:
    enum class Case { unsafeDirectory, invalidFileName, encodeFailed, writesDisabled };

    explicit ScreenshotSnapshotStoreError(Case errorCase);

    Case errorCase() const { return case_; }
    std::string description() const { return what(); }

    friend bool operator==(const ScreenshotSnapshotStoreError& a, const ScreenshotSnapshotStoreError& b) {
        return a.case_ == b.case_;
    }

private:
    Case case_;
};

// The frozen full-screen images of remembered capture regions: PNG files named by the
// region memory, in one owner-only folder that exists only while such images do.
// Writing is off until the owner has read the setting that allows it; switching it
// off deletes the folder. A folder that is a symbolic link or not a folder is never
// written into, read, listed or deleted. Every operation holds the store's lock for
// its file work, so any thread may call; operations never call one another, so the
// plain lock is never taken twice by one caller.
class ScreenshotSnapshotStore {
public:
    ScreenshotSnapshotStore(std::filesystem::path directory, FileSystem& fileSystem);
    ScreenshotSnapshotStore(const ScreenshotSnapshotStore&) = delete;
    ScreenshotSnapshotStore& operator=(const ScreenshotSnapshotStore&) = delete;

    const std::filesystem::path& directory() const { return directory_; }

    // Not empty, no folder part, extension "png" in any case.
    static bool isValidFileName(std::string_view fileName);

    // Stores encoded PNG data as the file `fileName` (mode 0600, written atomically,
    // replacing a file of that name) in the folder, created 0700 when missing. Data that
    // is not a PNG image throws encodeFailed before anything else is looked at; then
    // writesDisabled, invalidFileName, unsafeDirectory or FileSystemError.
    void write(const std::vector<std::uint8_t>& pngData, const std::string& fileName);

    // The stored file's bytes when it is a regular file holding a readable image; no
    // value for an invalid name, a missing or unreadable file, or an unsafe folder.
    std::optional<std::vector<std::uint8_t>> image(const std::string& fileName);

    // Deletes the named files; invalid names and failures are skipped silently.
    void remove(const std::vector<std::string>& fileNames);

    // Deletes every visible entry of the folder that is not referenced and returns the
    // referenced names without a usable image. A missing or unsafe folder is left alone
    // and every referenced name is returned.
    std::set<std::string> reconcile(const std::set<std::string>& referencedFileNames);

    // Off also deletes the whole folder.
    void setWritesEnabled(bool enabled);
    bool writesEnabled() const;

private:
    // All of these expect the lock to be held.
    std::filesystem::path fileURL(const std::string& fileName) const;
    void secureDirectory();
    bool isSafeDirectory();
    bool isPresent(const std::filesystem::path& path);
    bool holdsImage(const std::filesystem::path& path);
    void removeAllUnlocked();
    void removeTree(const std::filesystem::path& path);

    const std::filesystem::path directory_;
    FileSystem& fileSystem_;
    mutable std::mutex lock_;
    bool writesEnabled_ = false;
};

} // namespace tavrilune

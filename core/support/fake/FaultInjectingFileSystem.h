#pragma once

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/FileSystem.h"

namespace tavrilune {

// Test double: forwards to another file system, failing chosen calls. Tests run as
// root, so permission tricks cannot make real calls fail; this can.
class FaultInjectingFileSystem final : public FileSystem {
public:
    explicit FaultInjectingFileSystem(FileSystem& inner) : inner_(inner) {}

    // The `n`th call (1-based, counted from now) of `operation` fails with `errorNumber`
    // instead of running. The operations of open files count as "write", "seek", "sync",
    // "reserve", "size", "read" and "close", over all files together.
    void failCall(const std::string& operation, int n, int errorNumber = EIO);
    // How often `operation` has been called so far.
    int callCount(const std::string& operation) const;

    void createDirectories(const std::filesystem::path& path, mode_t mode) override;
    void setMode(const std::filesystem::path& path, mode_t mode) override;
    std::optional<FileStatus> status(const std::filesystem::path& path) override;
    void copyFile(const std::filesystem::path& from, const std::filesystem::path& to, mode_t mode) override;
    void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void remove(const std::filesystem::path& path) override;
    std::string readFile(const std::filesystem::path& path) override;
    void writeAtomically(const std::filesystem::path& path, std::string_view data, mode_t mode) override;
    void writeUserFile(const std::filesystem::path& path, std::string_view data) override;
    std::vector<std::string> listDirectory(const std::filesystem::path& path) override;
    std::unique_ptr<WritableFile> createExclusive(const std::filesystem::path& path, mode_t mode) override;
    std::unique_ptr<ReadableFile> openForReading(const std::filesystem::path& path) override;
    std::filesystem::path canonicalPath(const std::filesystem::path& path) override;

private:
    class FaultInjectingWritableFile;
    class FaultInjectingReadableFile;

    void enter(const std::string& operation, const std::filesystem::path& path);

    FileSystem& inner_;
    mutable std::mutex mutex_;
    std::map<std::string, int> calls_;
    std::map<std::string, std::map<int, int>> failures_; // operation -> call number -> errno
};

} // namespace tavrilune

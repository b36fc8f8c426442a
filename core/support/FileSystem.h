#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/Date.h"

namespace tavrilune {

// A failed file-system operation, with the operation's name and the errno value.
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(std::string operation, std::filesystem::path path, int errorNumber);

    const std::string& operation() const { return operation_; }
    const std::filesystem::path& path() const { return path_; }
    int errorNumber() const { return errorNumber_; }
    bool isNotFound() const;
    bool isAlreadyExists() const;

private:
    std::string operation_;
    std::filesystem::path path_;
    int errorNumber_;
};

// What lstat tells about one entry; symbolic links are not followed.
struct FileStatus {
    enum class Type { regular, directory, symlink, other };
    Type type = Type::other;
    std::uint64_t size = 0;
    mode_t mode = 0; // permission bits only
    uid_t owner = 0;
    Date modified;

    bool isRegular() const { return type == Type::regular; }
    bool isDirectory() const { return type == Type::directory; }
    bool isSymlink() const { return type == Type::symlink; }
};

// A file open for writing, made by FileSystem::createExclusive. Every operation throws
// FileSystemError; destroying an open file closes it without reporting.
class WritableFile {
public:
    virtual ~WritableFile() = default;

    // Writes all of `data` at the current offset and moves the offset past it.
    virtual void write(std::string_view data) = 0;
    // Moves the offset to `offset` bytes from the start.
    virtual void seek(std::uint64_t offset) = 0;
    // Sets disk space aside for `bytes` from `offset` on without changing the file's size,
    // so that writes there cannot fail for want of space; close() gives back what was set
    // aside past the end. Fails with ENOSPC when the disk has no room for it, and with
    // EOPNOTSUPP where the file system sets nothing aside.
    virtual void reserve(std::uint64_t offset, std::uint64_t bytes) = 0;
    // Waits until what was written is on the disk.
    virtual void sync() = 0;
    // Closes the file, reporting what only the close tells (a full disk on NFS).
    virtual void close() = 0;
};

// A file open for reading, made by FileSystem::openForReading. Every operation throws
// FileSystemError; destroying an open file closes it without reporting.
class ReadableFile {
public:
    virtual ~ReadableFile() = default;

    // The size its attributes give; nothing when they give none (a pipe, a device).
    virtual std::optional<std::uint64_t> size() = 0;
    // Reads up to `capacity` bytes into `buffer`; 0 at the end of the file.
    virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
    virtual void close() = 0;
};

// A folder held open by its descriptor, opened without following a symbolic link: its
// entries are named relative to that descriptor, so a link or a folder swapped in along
// its path afterwards cannot redirect what is listed or removed. Every operation throws
// FileSystemError.
class OpenFolder {
public:
    virtual ~OpenFolder() = default;

    // The folder's own status.
    virtual FileStatus status() = 0;
    virtual void setMode(mode_t mode) = 0;
    // Names of its entries, sorted.
    virtual std::vector<std::string> names() = 0;
    // An entry's status, links not followed; no value when nothing has that name.
    virtual std::optional<FileStatus> entryStatus(const std::string& name) = 0;
    // Removes the entry, a folder with everything in it, never entering a symbolic link
    // (the link itself goes). Goes on past what it cannot remove; false when any stayed.
    // Nothing of that name is success.
    virtual bool removeTree(const std::string& name) = 0;
};

// The file-system services storage and logging use. Every operation throws
// FileSystemError on failure; the operation names are the member names.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Creates the folder and any missing parents, each new one with `mode`.
    virtual void createDirectories(const std::filesystem::path& path, mode_t mode) = 0;
    virtual void setMode(const std::filesystem::path& path, mode_t mode) = 0;
    // No value when nothing exists at the path.
    virtual std::optional<FileStatus> status(const std::filesystem::path& path) = 0;
    // Copies a regular file; fails with EEXIST when `to` exists. The copy has `mode`.
    virtual void copyFile(const std::filesystem::path& from, const std::filesystem::path& to, mode_t mode) = 0;
    // Renames; fails with EEXIST when `to` exists (renameat2 RENAME_NOREPLACE).
    virtual void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Renames, replacing `to` atomically.
    virtual void moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Removes a file, an empty folder or a symbolic link (never what it points to).
    virtual void remove(const std::filesystem::path& path) = 0;
    virtual std::string readFile(const std::filesystem::path& path) = 0;
    // Writes a temporary file beside `path` created with `mode`, fsyncs it, renames it
    // over `path` and fsyncs the folder. On failure `path` is unchanged.
    virtual void writeAtomically(const std::filesystem::path& path, std::string_view data, mode_t mode) = 0;
    // Writes as writeAtomically does a file the user saves outside the program's own
    // folders (a picture, a video): created as any program's new file is, so that the
    // user's umask decides who may read it (0644 under the usual 022).
    virtual void writeUserFile(const std::filesystem::path& path, std::string_view data) = 0;
    // Names of the entries of a folder, sorted.
    virtual std::vector<std::string> listDirectory(const std::filesystem::path& path) = 0;
    // Creates a new file with exactly `mode` and opens it for writing; fails with EEXIST
    // when anything exists at the path. Nothing is synced.
    virtual std::unique_ptr<WritableFile> createExclusive(const std::filesystem::path& path, mode_t mode) = 0;
    virtual std::unique_ptr<ReadableFile> openForReading(const std::filesystem::path& path) = 0;
    // The absolute path with "." and ".." removed and symbolic links resolved as far as
    // the path exists; the rest is appended lexically.
    virtual std::filesystem::path canonicalPath(const std::filesystem::path& path) = 0;
    // Opens a folder for listing and removing its entries; fails with ELOOP when `path`
    // is a symbolic link and ENOTDIR when it is no folder. This default works through
    // the path operations above; PosixFileSystem holds a descriptor.
    virtual std::unique_ptr<OpenFolder> openFolder(const std::filesystem::path& path);
};

// Opens a folder that only this user may enter: fails with ELOOP for a symbolic link,
// ENOTDIR for anything but a folder and EACCES for a folder another user owns; a folder of
// this user's with a wider mode is tightened to 0700.
std::unique_ptr<OpenFolder> openPrivateFolder(FileSystem& files, const std::filesystem::path& path);

// Removes what is at `path`, a folder with everything in it, never entering a symbolic
// link (the link itself goes). Goes on past entries it cannot remove; false when any
// stayed. Nothing at the path is success.
bool removeTree(FileSystem& files, const std::filesystem::path& path);

// The mode any program's new file gets: 0666 less the process's umask (0644 under the
// usual 022). For a file written privately and then handed to the user in a folder of
// theirs. Reads /proc/self/status, so keep it off the main thread.
mode_t newUserFileMode();

class PosixFileSystem final : public FileSystem {
public:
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
    std::unique_ptr<OpenFolder> openFolder(const std::filesystem::path& path) override;
};

} // namespace tavrilune

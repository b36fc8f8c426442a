#include "core/support/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "core/support/FileDescriptor.h"

namespace tavrilune {

namespace fs = std::filesystem;

FileSystemError::FileSystemError(std::string operation, fs::path path, int errorNumber)
    : std::runtime_error(
          fmt::format("{} {}: {}", operation, path.string(), std::generic_category().message(errorNumber))),
      operation_(std::move(operation)),
      path_(std::move(path)),
      errorNumber_(errorNumber) {}

bool FileSystemError::isNotFound() const { return errorNumber_ == ENOENT; }
bool FileSystemError::isAlreadyExists() const { return errorNumber_ == EEXIST; }

namespace {

[[noreturn]] void fail(const char* operation, const fs::path& path, int errorNumber) {
    throw FileSystemError(operation, path, errorNumber);
}

FileDescriptor openFile(const fs::path& path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return FileDescriptor(fd);
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// Writes all of `data`, continuing after partial writes and interruptions.
// Returns 0 or the errno of the failed write.
int writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

int syncFile(int fd) {
    int result;
    do {
        result = ::fsync(fd);
    } while (result < 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// Copies the rest of `from` into `to` from both current offsets; 0 or an errno.
int copyContents(int from, int to) {
    // copy_file_range lets the file system share or clone blocks; it moves both file
    // offsets, so a fallback to read/write simply continues where it stopped.
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, size_t{1} << 30, 0);
        if (copied == 0) {
            return 0;
        }
        if (copied > 0) {
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF ||
            errno == ETXTBSY) {
            break;
        }
        return errno;
    }

    std::vector<char> buffer(size_t{128} * 1024);
    for (;;) {
        const ssize_t count = ::read(from, buffer.data(), buffer.size());
        if (count == 0) {
            return 0;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (const int error = writeAll(to, std::string_view(buffer.data(), static_cast<size_t>(count)))) {
            return error;
        }
    }
}

int renameNoReplace(const fs::path& from, const fs::path& to) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    const int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
    constexpr unsigned int renameNoReplaceFlag = 1;
    const int result =
        static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), renameNoReplaceFlag));
#endif
    return result == 0 ? 0 : errno;
}

// chmod that acts on a symbolic link itself: the link's mode cannot change on Linux, so a
// link is refused (ELOOP) rather than followed. Returns 0 or an errno.
int changeModeWithoutFollowing(const fs::path& path, mode_t mode) {
    if (::fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0) {
        return 0;
    }
    const int error = errno;
    if (error != EOPNOTSUPP && error != ENOTSUP && error != ENOSYS) {
        return error;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno;
    }
    if (S_ISLNK(info.st_mode)) {
        return ELOOP;
    }
    return ::chmod(path.c_str(), mode) == 0 ? 0 : errno;
}

std::string randomSuffix() {
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof digits - 2);
    std::string suffix(12, '0');
    for (char& c : suffix) {
        c = digits[pick(generator)];
    }
    return suffix;
}

fs::path folderOf(const fs::path& path) {
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The errno of a failed attempt to make a new entry at `path`. Some file systems (procfs,
// sysfs) answer a new name in a folder that is there with ENOENT: the folder exists and
// only takes nothing new, which is a matter of permission, not of a missing folder.
int creationError(const fs::path& path, int errorNumber) {
    if (errorNumber != ENOENT) {
        return errorNumber;
    }
    struct stat info {};
    return ::stat(folderOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? EACCES : errorNumber;
}

// Drops the trailing separator lexically_normal keeps after a final "." or "..".
fs::path withoutTrailingSeparator(fs::path path) {
    if (!path.has_filename() && path.has_relative_path()) {
        path = path.parent_path();
    }
    return path;
}

} // namespace

namespace {

// The path-based folder of FileSystem::openFolder's default.
class PathFolder final : public OpenFolder {
public:
    PathFolder(FileSystem& files, fs::path path) : files_(files), path_(std::move(path)) {}

    FileStatus status() override {
        const std::optional<FileStatus> status = files_.status(path_);
        if (!status) {
            fail("openFolder", path_, ENOENT);
        }
        return *status;
    }
    void setMode(mode_t mode) override { files_.setMode(path_, mode); }
    std::vector<std::string> names() override { return files_.listDirectory(path_); }
    std::optional<FileStatus> entryStatus(const std::string& name) override { return files_.status(path_ / name); }
    bool removeTree(const std::string& name) override { return tavrilune::removeTree(files_, path_ / name); }

private:
    FileSystem& files_;
    fs::path path_;
};

FileStatus statusOf(const struct stat& info) {
    FileStatus result;
    if (S_ISREG(info.st_mode)) {
        result.type = FileStatus::Type::regular;
    } else if (S_ISDIR(info.st_mode)) {
        result.type = FileStatus::Type::directory;
    } else if (S_ISLNK(info.st_mode)) {
        result.type = FileStatus::Type::symlink;
    }
    result.size = static_cast<std::uint64_t>(info.st_size);
    result.mode = info.st_mode & 07777;
    result.owner = info.st_uid;
    result.modified = Date::fromSecondsSince1970(static_cast<double>(info.st_mtim.tv_sec) +
                                                 static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
    return result;
}

// The entry names of an open folder, read through a descriptor of its own so that the
// folder's stays where it is.
std::vector<std::string> namesAt(int folder, const char* operation, const fs::path& path) {
    const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) {
        fail(operation, path, errno);
    }
    std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(copy));
    if (!directory) {
        const int error = errno;
        ::close(copy);
        fail(operation, path, error);
    }
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (entry == nullptr) {
            if (errno != 0) {
                fail(operation, path, errno);
            }
            break;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Removes `name` inside the open folder `folder`, descending only into real folders,
// each opened relative to its parent without following a link.
bool removeAt(int folder, const std::string& name, const fs::path& path) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    bool removedAll = true;
    if (S_ISDIR(info.st_mode)) {
        FileDescriptor child(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!child.isOpen()) {
            return false;
        }
        try {
            for (const std::string& entry : namesAt(child.get(), "removeTree", path / name)) {
                removedAll = removeAt(child.get(), entry, path / name) && removedAll;
            }
        } catch (const FileSystemError&) {
            return false;
        }
    }
    if (::unlinkat(folder, name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT) {
        return false;
    }
    return removedAll;
}

class DescriptorFolder final : public OpenFolder {
public:
    DescriptorFolder(FileDescriptor descriptor, fs::path path)
        : descriptor_(std::move(descriptor)), path_(std::move(path)) {}

    FileStatus status() override {
        struct stat info {};
        if (::fstat(descriptor_.get(), &info) != 0) {
            fail("status", path_, errno);
        }
        return statusOf(info);
    }
    void setMode(mode_t mode) override {
        if (::fchmod(descriptor_.get(), mode) != 0) {
            fail("setMode", path_, errno);
        }
    }
    std::vector<std::string> names() override { return namesAt(descriptor_.get(), "listDirectory", path_); }
    std::optional<FileStatus> entryStatus(const std::string& name) override {
        struct stat info {};
        if (::fstatat(descriptor_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                return std::nullopt;
            }
            fail("status", path_ / name, errno);
        }
        return statusOf(info);
    }
    bool removeTree(const std::string& name) override { return removeAt(descriptor_.get(), name, path_); }

private:
    FileDescriptor descriptor_;
    fs::path path_;
};

} // namespace

std::unique_ptr<OpenFolder> FileSystem::openFolder(const fs::path& path) {
    const std::optional<FileStatus> status = this->status(path);
    if (!status) {
        fail("openFolder", path, ENOENT);
    }
    if (status->isSymlink()) {
        fail("openFolder", path, ELOOP);
    }
    if (!status->isDirectory()) {
        fail("openFolder", path, ENOTDIR);
    }
    return std::make_unique<PathFolder>(*this, path);
}

mode_t newUserFileMode() {
    constexpr mode_t anyoneMayReadAndWrite = 0666;
    constexpr mode_t usualMask = 022;
    // umask(2) can only be read by setting it, which would race with every other thread
    // creating a file; the kernel reports it here instead.
    std::string status;
    try {
        status = PosixFileSystem().readFile("/proc/self/status");
    } catch (const FileSystemError&) {
        // Without /proc, assume the mask nearly every session has.
    }
    constexpr std::string_view key = "\nUmask:";
    mode_t mask = usualMask;
    if (const size_t at = status.find(key); at != std::string::npos) {
        mask = static_cast<mode_t>(std::strtoul(status.c_str() + at + key.size(), nullptr, 8)) & 0777;
    }
    return anyoneMayReadAndWrite & ~mask;
}

std::unique_ptr<OpenFolder> openPrivateFolder(FileSystem& files, const fs::path& path) {
    std::unique_ptr<OpenFolder> folder = files.openFolder(path);
    const FileStatus status = folder->status();
    if (status.owner != ::geteuid()) {
        fail("openFolder", path, EACCES);
    }
    if (status.mode != 0700) {
        folder->setMode(0700);
    }
    return folder;
}

bool removeTree(FileSystem& files, const fs::path& path) {
    bool removedAll = true;
    try {
        const std::optional<FileStatus> status = files.status(path);
        if (!status) {
            return true;
        }
        if (status->isDirectory()) {
            for (const std::string& name : files.listDirectory(path)) {
                removedAll = removeTree(files, path / name) && removedAll;
            }
        }
        files.remove(path);
    } catch (const FileSystemError&) {
        return false;
    }
    return removedAll;
}

// ---------------------------------------------------------------------------------------
// PosixFileSystem

void PosixFileSystem::createDirectories(const fs::path& path, mode_t mode) {
    constexpr const char* operation = "createDirectories";
    if (path.empty()) {
        fail(operation, path, ENOENT);
    }
    fs::path prefix;
    for (const fs::path& component : path) {
        if (component.empty()) {
            continue; // a trailing separator
        }
        prefix /= component;
        if (component == prefix.root_path() || component == prefix.root_directory()) {
            continue;
        }
        if (::mkdir(prefix.c_str(), mode) == 0) {
            // mkdir applies the umask; the folder gets exactly the mode asked for.
            if (const int error = changeModeWithoutFollowing(prefix, mode)) {
                fail(operation, prefix, error);
            }
            continue;
        }
        const int mkdirError = errno;
        if (mkdirError != EEXIST) {
            fail(operation, prefix, creationError(prefix, mkdirError));
        }
        struct stat info {};
        if (::stat(prefix.c_str(), &info) != 0) {
            fail(operation, prefix, errno);
        }
        if (!S_ISDIR(info.st_mode)) {
            fail(operation, prefix, ENOTDIR);
        }
    }
}

void PosixFileSystem::setMode(const fs::path& path, mode_t mode) {
    if (const int error = changeModeWithoutFollowing(path, mode)) {
        fail("setMode", path, error);
    }
}

std::optional<FileStatus> PosixFileSystem::status(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        fail("status", path, errno);
    }
    return statusOf(info);
}

void PosixFileSystem::copyFile(const fs::path& from, const fs::path& to, mode_t mode) {
    constexpr const char* operation = "copyFile";
    FileDescriptor source = openFile(from, O_RDONLY | O_NOFOLLOW);
    if (!source.isOpen()) {
        fail(operation, from, errno);
    }
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) {
        fail(operation, from, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        fail(operation, from, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }

    FileDescriptor target = openFile(to, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (!target.isOpen()) {
        fail(operation, to, creationError(to, errno));
    }
    int error = ::fchmod(target.get(), mode) == 0 ? 0 : errno;
    if (error == 0) {
        error = copyContents(source.get(), target.get());
    }
    if (error == 0) {
        error = syncFile(target.get());
    }
    if (const int closeError = target.close(); error == 0) {
        error = closeError;
    }
    if (error != 0) {
        ::unlink(to.c_str());
        fail(operation, to, error);
    }
}

void PosixFileSystem::moveNoReplace(const fs::path& from, const fs::path& to) {
    constexpr const char* operation = "moveNoReplace";
    const int error = renameNoReplace(from, to);
    if (error == 0) {
        return;
    }
    if (error != EINVAL && error != ENOSYS) {
        fail(operation, error == EEXIST ? to : from, error);
    }
    // The file system cannot rename without replacing (or the rename is invalid in
    // itself). link refuses an existing target just the same; it cannot take folders.
    if (::link(from.c_str(), to.c_str()) != 0) {
        const int linkError = errno;
        if (linkError == EPERM) {
            fail(operation, from, error);
        }
        fail(operation, linkError == EEXIST ? to : from, linkError);
    }
    if (::unlink(from.c_str()) != 0) {
        const int unlinkError = errno;
        ::unlink(to.c_str());
        fail(operation, from, unlinkError);
    }
}

void PosixFileSystem::moveReplacing(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        fail("moveReplacing", from, errno);
    }
}

void PosixFileSystem::remove(const fs::path& path) {
    // unlink and rmdir act on the entry itself, never on what a link points to.
    if (::unlink(path.c_str()) == 0) {
        return;
    }
    const int error = errno;
    if (error == EISDIR || error == EPERM) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            if (::rmdir(path.c_str()) != 0) {
                fail("remove", path, errno);
            }
            return;
        }
    }
    fail("remove", path, error);
}

std::string PosixFileSystem::readFile(const fs::path& path) {
    constexpr const char* operation = "readFile";
    FileDescriptor file = openFile(path, O_RDONLY);
    if (!file.isOpen()) {
        fail(operation, path, errno);
    }
    std::string contents;
    struct stat info {};
    if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        contents.reserve(static_cast<size_t>(info.st_size));
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0) {
            return contents;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(operation, path, errno);
        }
        contents.append(buffer, static_cast<size_t>(count));
    }
}

namespace {

// Writes a temporary file beside `path`, syncs it, renames it over `path` and syncs the
// folder. With an exact mode the file gets exactly that; without one, what the umask
// leaves of 0666.
void replaceAtomically(const char* operation, const fs::path& path, std::string_view data,
                       std::optional<mode_t> exactMode) {
    constexpr mode_t anyoneMayReadAndWrite = 0666;
    if (!path.has_filename()) {
        fail(operation, path, EISDIR);
    }
    const fs::path folder = folderOf(path);

    fs::path temporary;
    FileDescriptor file;
    for (int attempt = 0; attempt < 16 && !file.isOpen(); ++attempt) {
        temporary = path;
        temporary += ".tmp-" + randomSuffix();
        file = openFile(temporary, O_WRONLY | O_CREAT | O_EXCL, exactMode.value_or(anyoneMayReadAndWrite));
        if (!file.isOpen() && errno != EEXIST) {
            fail(operation, temporary, creationError(temporary, errno));
        }
    }
    if (!file.isOpen()) {
        fail(operation, temporary, EEXIST);
    }

    int error = exactMode && ::fchmod(file.get(), *exactMode) != 0 ? errno : 0;
    if (error == 0) {
        error = writeAll(file.get(), data);
    }
    if (error == 0) {
        error = syncFile(file.get());
    }
    if (const int closeError = file.close(); error == 0) {
        error = closeError;
    }
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        fail(operation, path, error);
    }

    // The rename is durable only once the folder entry is on disk, so a failure here is
    // still reported although the new content is already in place. Some file systems
    // cannot sync a folder at all (EINVAL); the data itself is synced there.
    FileDescriptor folderDescriptor = openFile(folder, O_RDONLY | O_DIRECTORY);
    if (!folderDescriptor.isOpen()) {
        fail(operation, folder, errno);
    }
    if (const int syncError = syncFile(folderDescriptor.get()); syncError != 0 && syncError != EINVAL) {
        fail(operation, folder, syncError);
    }
}

} // namespace

void PosixFileSystem::writeAtomically(const fs::path& path, std::string_view data, mode_t mode) {
    replaceAtomically("writeAtomically", path, data, mode);
}

void PosixFileSystem::writeUserFile(const fs::path& path, std::string_view data) {
    replaceAtomically("writeUserFile", path, data, std::nullopt);
}

std::vector<std::string> PosixFileSystem::listDirectory(const fs::path& path) {
    constexpr const char* operation = "listDirectory";
    FileDescriptor descriptor = openFile(path, O_RDONLY | O_DIRECTORY);
    if (!descriptor.isOpen()) {
        fail(operation, path, errno);
    }
    return namesAt(descriptor.get(), operation, path);
}

namespace {

// The descriptor of an open file and the path its errors name; closing reports.
class PosixOpenFile {
protected:
    PosixOpenFile(FileDescriptor file, fs::path path) : file_(std::move(file)), path_(std::move(path)) {}

    int descriptor(const char* operation) const {
        if (!file_.isOpen()) {
            fail(operation, path_, EBADF);
        }
        return file_.get();
    }

    void closeFile() {
        if (const int error = file_.close()) {
            fail("close", path_, error);
        }
    }

    FileDescriptor file_;
    fs::path path_;
};

class PosixWritableFile final : public WritableFile, PosixOpenFile {
public:
    PosixWritableFile(FileDescriptor file, fs::path path) : PosixOpenFile(std::move(file), std::move(path)) {}

    void write(std::string_view data) override {
        if (const int error = writeAll(descriptor("write"), data)) {
            fail("write", path_, error);
        }
    }

    void seek(std::uint64_t offset) override {
        if (::lseek(descriptor("seek"), static_cast<off_t>(offset), SEEK_SET) < 0) {
            fail("seek", path_, errno);
        }
    }

    void sync() override {
        if (const int error = syncFile(descriptor("sync"))) {
            fail("sync", path_, error);
        }
    }

    void reserve(std::uint64_t offset, std::uint64_t bytes) override {
        int result = 0;
        do {
            result = ::fallocate(descriptor("reserve"), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                                 static_cast<off_t>(bytes));
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            fail("reserve", path_, errno);
        }
        reserved_ = true;
    }

    void close() override {
        if (reserved_ && file_.isOpen()) {
            // Truncating to its own size gives back the blocks set aside past the end. A
            // failure only leaves them with the file, so the close goes on.
            struct stat info {};
            if (::fstat(file_.get(), &info) == 0) {
                (void)::ftruncate(file_.get(), info.st_size);
            }
        }
        closeFile();
    }

private:
    bool reserved_ = false;
};

class PosixReadableFile final : public ReadableFile, PosixOpenFile {
public:
    PosixReadableFile(FileDescriptor file, fs::path path) : PosixOpenFile(std::move(file), std::move(path)) {}

    std::optional<std::uint64_t> size() override {
        struct stat info {};
        if (::fstat(descriptor("size"), &info) != 0) {
            fail("size", path_, errno);
        }
        if (!S_ISREG(info.st_mode)) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(info.st_size);
    }

    std::size_t read(char* buffer, std::size_t capacity) override {
        for (;;) {
            const ssize_t count = ::read(descriptor("read"), buffer, capacity);
            if (count >= 0) {
                return static_cast<std::size_t>(count);
            }
            if (errno != EINTR) {
                fail("read", path_, errno);
            }
        }
    }

    void close() override { closeFile(); }
};

} // namespace

std::unique_ptr<OpenFolder> PosixFileSystem::openFolder(const fs::path& path) {
    // O_NOFOLLOW refuses a link as the last component; with O_DIRECTORY Linux says
    // ENOTDIR for it, told apart here so that a link is reported as one.
    FileDescriptor descriptor = openFile(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (!descriptor.isOpen()) {
        int error = errno;
        struct stat info {};
        if (error == ENOTDIR && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            error = ELOOP;
        }
        fail("openFolder", path, error);
    }
    return std::make_unique<DescriptorFolder>(std::move(descriptor), path);
}

std::unique_ptr<ReadableFile> PosixFileSystem::openForReading(const fs::path& path) {
    FileDescriptor file = openFile(path, O_RDONLY);
    if (!file.isOpen()) {
        fail("openForReading", path, errno);
    }
    return std::make_unique<PosixReadableFile>(std::move(file), path);
}

std::unique_ptr<WritableFile> PosixFileSystem::createExclusive(const fs::path& path, mode_t mode) {
    constexpr const char* operation = "createExclusive";
    FileDescriptor file = openFile(path, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (!file.isOpen()) {
        fail(operation, path, creationError(path, errno));
    }
    // open applies the umask; the file gets exactly the mode asked for.
    if (::fchmod(file.get(), mode) != 0) {
        const int error = errno;
        file.close();
        ::unlink(path.c_str());
        fail(operation, path, error);
    }
    return std::make_unique<PosixWritableFile>(std::move(file), path);
}

fs::path PosixFileSystem::canonicalPath(const fs::path& path) {
    constexpr const char* operation = "canonicalPath";
    if (path.empty()) {
        fail(operation, path, ENOENT);
    }
    fs::path absolute = path;
    if (path.is_relative()) {
        std::error_code error;
        const fs::path current = fs::current_path(error);
        if (error) {
            fail(operation, path, error.value());
        }
        absolute = current / path;
    }

    // Resolve the longest prefix that exists; whatever follows cannot contain links.
    std::vector<fs::path> components;
    for (const fs::path& component : absolute.relative_path()) {
        if (!component.empty()) {
            components.push_back(component);
        }
    }
    for (size_t count = components.size() + 1; count-- > 0;) {
        fs::path prefix = absolute.root_path();
        for (size_t i = 0; i < count; ++i) {
            prefix /= components[i];
        }
        char resolved[PATH_MAX];
        if (::realpath(prefix.c_str(), resolved) == nullptr) {
            if (errno == ENOENT || errno == ENOTDIR) {
                continue;
            }
            fail(operation, prefix, errno);
        }
        fs::path result = resolved;
        for (size_t i = count; i < components.size(); ++i) {
            result /= components[i];
        }
        return withoutTrailingSeparator(result.lexically_normal());
    }
    fail(operation, path, ENOENT);
}

} // namespace tavrilune

#include "core/recording/ScreenRecordTemporaryFolder.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "core/support/XdgBaseDirectories.h"

namespace tavrilune::ScreenRecordTemporaryFolder {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "Tavrilune-";

} // namespace

fs::path defaultPath() { return XdgBaseDirectories::cacheHome() / "Tavrilune" / "tmp"; }

fs::path prepare(FileSystem& files, const fs::path& folder) {
    files.createDirectories(folder, 0700);
    const std::optional<FileStatus> status = files.status(folder);
    if (!status) {
        throw FileSystemError("prepare", folder, ENOENT);
    }
    if (status->isSymlink()) {
        throw FileSystemError("prepare", folder, ELOOP);
    }
    if (!status->isDirectory()) {
        throw FileSystemError("prepare", folder, ENOTDIR);
    }
    if (status->owner != ::geteuid()) {
        throw FileSystemError("prepare", folder, EACCES);
    }
    if (status->mode != 0700) {
        files.setMode(folder, 0700);
    }
    return folder;
}

std::optional<FileSystemError> sweep(FileSystem& files, const fs::path& folder, Date now) {
    std::unique_ptr<OpenFolder> open;
    std::vector<std::string> names;
    try {
        open = openPrivateFolder(files, folder);
        names = open->names();
    } catch (const FileSystemError& error) {
        if (error.isNotFound()) {
            return std::nullopt;
        }
        return error;
    }
    for (const std::string& name : names) {
        if (!name.starts_with(kPrefix)) {
            continue;
        }
        try {
            const std::optional<FileStatus> status = open->entryStatus(name);
            if (status && now.secondsSince(status->modified) > kStaleAge) {
                open->removeTree(name);
            }
        } catch (const FileSystemError&) {
            // Left for the next launch.
        }
    }
    return std::nullopt;
}

} // namespace tavrilune::ScreenRecordTemporaryFolder

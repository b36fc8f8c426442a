#include "core/storage/AppPaths.h"

#include <string>
#include <vector>

#include "core/storage/SupportPathMigration.h"
#include "core/support/XdgBaseDirectories.h"

namespace tavrilune::AppPaths {

namespace fs = std::filesystem;

namespace {

// Whether anything is at the path; an entry that cannot be examined counts as `whenUnknown`.
bool isPresent(FileSystem& fileSystem, const fs::path& path, bool whenUnknown) {
    try {
        return fileSystem.status(path).has_value();
    } catch (const FileSystemError&) {
        return whenUnknown;
    }
}

// Moves each legacy entry whose name is still free in the support folder, then drops
// the legacy folder once nothing is left in it.
void moveEntriesOver(FileSystem& fileSystem, const fs::path& legacy, const fs::path& support) {
    try {
        for (const std::string& name : fileSystem.listDirectory(legacy)) {
            if (isPresent(fileSystem, support / name, true)) {
                continue;
            }
            try {
                fileSystem.moveNoReplace(legacy / name, support / name);
            } catch (const FileSystemError&) {
                // Left for the next attempt.
            }
        }
    } catch (const FileSystemError&) {
        // An unreadable legacy folder is left as it is.
    }
    try {
        if (fileSystem.listDirectory(legacy).empty()) {
            fileSystem.remove(legacy);
        }
    } catch (const FileSystemError&) {
    }
}

void migrateLegacySupportDirectoryIfNeeded(FileSystem& fileSystem, const fs::path& legacy, const fs::path& support) {
    // A database in the support folder means the move happened (or was never needed);
    // an entry that cannot be examined is treated as present so that nothing moves blindly.
    if (isPresent(fileSystem, support / "database.json", true) ||
        isPresent(fileSystem, support / "database.sqlite3", true)) {
        return;
    }
    if (!isPresent(fileSystem, legacy, false)) {
        return;
    }
    if (isPresent(fileSystem, support, true)) {
        moveEntriesOver(fileSystem, legacy, support);
        return;
    }
    try {
        fileSystem.createDirectories(support.parent_path(), 0700);
        fileSystem.moveNoReplace(legacy, support);
    } catch (const FileSystemError&) {
    }
}

} // namespace

fs::path supportDirectory(const fs::path& baseDirectory, FileSystem& fileSystem) {
    const fs::path support = baseDirectory / std::string(SupportPathMigration::modernSupportFolderName);
    const fs::path legacy = baseDirectory / std::string(SupportPathMigration::legacySupportFolderName);
    migrateLegacySupportDirectoryIfNeeded(fileSystem, legacy, support);
    return support;
}

fs::path supportDirectory() {
    PosixFileSystem fileSystem;
    return supportDirectory(XdgBaseDirectories::dataHome(), fileSystem);
}

} // namespace tavrilune::AppPaths

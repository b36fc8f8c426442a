#include "app/persistence/ManagedPaths.h"

#include <set>

#include "core/storage/ClipboardImageStorage.h"
#include "core/storage/PathContainment.h"

namespace tavrilune::ManagedPaths {

namespace fs = std::filesystem;

ManagedFolders ManagedFolders::in(const fs::path& supportDirectory) {
    return ManagedFolders{supportDirectory / "Images", supportDirectory / "QRCodes"};
}

bool isAbsolute(const std::string& path) { return !path.empty() && (path.front() == '/' || path.front() == '~'); }

std::optional<fs::path> managedURL(FileSystem& fileSystem, const std::string& path, const fs::path& folder) {
    if (path.empty()) {
        return std::nullopt;
    }
    return PathContainment::resolvedInsideFolder(fileSystem, path, folder);
}

std::string normalizeManagedPath(FileSystem& fileSystem, const std::string& path, const fs::path& folder) {
    const std::string located = isAbsolute(path) ? path : (folder / path).string();
    const std::optional<fs::path> inside = managedURL(fileSystem, located, folder);
    return inside ? inside->filename().string() : path;
}

std::string resolveManagedPath(const std::string& storedPath, const fs::path& folder) {
    if (isAbsolute(storedPath)) {
        return storedPath;
    }
    return (folder / storedPath).string();
}

std::string standardizedPath(const std::string& path) { return fs::path(path).lexically_normal().string(); }

void removeEvictedManagedImages(FileSystem& fileSystem, const fs::path& imagesFolder,
                                const std::vector<ClipboardRecord>& evicted,
                                const std::vector<ClipboardRecord>& remaining) {
    std::set<std::string> keep;
    for (const ClipboardRecord& record : remaining) {
        if (record.imagePath) {
            keep.insert(PathContainment::resolved(fileSystem, *record.imagePath).string());
        }
    }
    const std::string prefix = PathContainment::folderPrefix(PathContainment::resolved(fileSystem, imagesFolder));
    std::set<std::string> candidates;
    for (const ClipboardRecord& record : evicted) {
        if (record.imagePath) {
            candidates.insert(*record.imagePath);
        }
    }
    for (const std::string& path : candidates) {
        const std::optional<fs::path> resolved = PathContainment::resolvedInside(fileSystem, path, prefix);
        if (!resolved || keep.contains(resolved->string())) {
            continue;
        }
        try {
            ClipboardImageStorage::remove(fileSystem, *resolved);
        } catch (const FileSystemError&) {
        }
    }
}

} // namespace tavrilune::ManagedPaths

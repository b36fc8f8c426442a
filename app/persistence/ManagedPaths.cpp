#include "app/persistence/ManagedPaths.h"

#include <set>

#include "core/storage/ClipboardImageStorage.h"

namespace tavrilune::ManagedPaths {

namespace fs = std::filesystem;

namespace {

fs::path canonical(FileSystem& fileSystem, const fs::path& path) {
    try {
        return fileSystem.canonicalPath(path);
    } catch (const FileSystemError&) {
        // A path the file system cannot resolve is judged by its text alone.
        return path.lexically_normal();
    }
}

std::string folderPrefix(FileSystem& fileSystem, const fs::path& folder) {
    std::string prefix = canonical(fileSystem, folder).string();
    if (prefix.empty() || prefix.back() != '/') {
        prefix += '/';
    }
    return prefix;
}

} // namespace

ManagedFolders ManagedFolders::in(const fs::path& supportDirectory) {
    return ManagedFolders{supportDirectory / "Images", supportDirectory / "QRCodes"};
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && (path.front() == '/' || path.front() == '~');
}

std::optional<fs::path> managedURL(FileSystem& fileSystem, const std::string& path, const fs::path& folder) {
    if (path.empty()) {
        return std::nullopt;
    }
    const std::string prefix = folderPrefix(fileSystem, folder);
    fs::path candidate = canonical(fileSystem, path);
    if (!candidate.string().starts_with(prefix)) {
        return std::nullopt;
    }
    return candidate;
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

std::string standardizedPath(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

void removeEvictedManagedImages(FileSystem& fileSystem, const fs::path& imagesFolder,
                                const std::vector<ClipboardRecord>& evicted,
                                const std::vector<ClipboardRecord>& remaining) {
    std::set<std::string> keep;
    for (const ClipboardRecord& record : remaining) {
        if (record.imagePath) {
            keep.insert(canonical(fileSystem, *record.imagePath).string());
        }
    }
    const std::string prefix = folderPrefix(fileSystem, imagesFolder);
    std::set<std::string> candidates;
    for (const ClipboardRecord& record : evicted) {
        if (record.imagePath) {
            candidates.insert(*record.imagePath);
        }
    }
    for (const std::string& path : candidates) {
        const fs::path resolved = canonical(fileSystem, path);
        if (!resolved.string().starts_with(prefix) || keep.contains(resolved.string())) {
            continue;
        }
        try {
            ClipboardImageStorage::remove(fileSystem, resolved);
        } catch (const FileSystemError&) {
        }
    }
}

} // namespace tavrilune::ManagedPaths

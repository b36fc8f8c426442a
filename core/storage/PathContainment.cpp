#include "core/storage/PathContainment.h"

namespace tavrilune::PathContainment {

namespace fs = std::filesystem;

fs::path resolved(FileSystem& fileSystem, const fs::path& path) {
    try {
        return fileSystem.canonicalPath(path);
    } catch (const FileSystemError&) {
        return path.lexically_normal();
    }
}

std::string folderPrefix(const fs::path& resolvedFolder) {
    std::string prefix = resolvedFolder.string();
    if (prefix.empty() || prefix.back() != '/') {
        prefix += '/';
    }
    return prefix;
}

std::optional<fs::path> resolvedInside(FileSystem& fileSystem, const fs::path& path, std::string_view prefix) {
    fs::path candidate = resolved(fileSystem, path);
    if (!candidate.string().starts_with(prefix)) {
        return std::nullopt;
    }
    return candidate;
}

std::optional<fs::path> resolvedInsideFolder(FileSystem& fileSystem, const fs::path& path, const fs::path& folder) {
    const std::string prefix = folderPrefix(resolved(fileSystem, folder));
    return resolvedInside(fileSystem, path, prefix);
}

fs::path located(const std::string& path, const fs::path& folder) {
    return !path.empty() && path.front() == '/' ? fs::path(path) : folder / path;
}

} // namespace tavrilune::PathContainment

#include "core/storage/StoredPathNormalizer.h"

#include "core/storage/PathContainment.h"

namespace tavrilune {

namespace fs = std::filesystem;

StoredPathNormalizer::StoredPathNormalizer(FileSystem& fileSystem, const std::optional<fs::path>& folder)
    : fileSystem_(fileSystem), folder_(folder) {
    if (!folder_) {
        return;
    }
    fs::path base;
    try {
        base = fileSystem_.canonicalPath(*folder_);
        folderResolved_ = true;
    } catch (const FileSystemError&) {
        // Judged by its text alone, as the store does.
        base = folder_->lexically_normal();
    }
    prefix_ = PathContainment::folderPrefix(base);
}

std::string StoredPathNormalizer::operator()(const std::string& path) const {
    if (!folder_ || isPlainEntryName(path)) {
        return path;
    }
    const std::optional<fs::path> candidate =
        PathContainment::resolvedInside(fileSystem_, PathContainment::located(path, *folder_), prefix_);
    if (!candidate) {
        return path;
    }
    return candidate->filename().string();
}

// A bare name of an entry that is not a link resolves to itself inside the resolved
// folder, so its stored form is the name: one lstat instead of a full resolution, which
// matters when every record of the history is looked at.
bool StoredPathNormalizer::isPlainEntryName(const std::string& path) const {
    if (!folderResolved_ || path.empty() || path == "." || path == ".." || path.find('/') != std::string::npos) {
        return false;
    }
    try {
        const std::optional<FileStatus> status = fileSystem_.status(*folder_ / path);
        return !status || !status->isSymlink();
    } catch (const FileSystemError&) {
        return false;
    }
}

} // namespace tavrilune

#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/support/FileSystem.h"

namespace tavrilune {

// The stored form of managed file paths for a whole pass over many rows: the same names
// as SQLiteDatabaseStore::normalizeStoredPath (a path inside the folder, links resolved,
// becomes its bare file name; any other path stays as given), with the folder resolved
// once instead of once per path.
class StoredPathNormalizer {
public:
    // Without a folder every path stays as given. The file system and the folder must
    // outlive the normalizer.
    StoredPathNormalizer(FileSystem& fileSystem, const std::optional<std::filesystem::path>& folder);

    std::string operator()(const std::string& path) const;

private:
    bool isPlainEntryName(const std::string& path) const;

    FileSystem& fileSystem_;
    const std::optional<std::filesystem::path>& folder_;
    std::string prefix_;
    bool folderResolved_ = false;
};

} // namespace tavrilune

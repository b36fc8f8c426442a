#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/model/ClipboardRecord.h"
#include "core/support/FileSystem.h"

// The two forms of a path to a file in a managed folder ("Images" or "QRCodes" of the
// support folder). The stored form keeps a file inside its folder by bare name, so that
// the database survives the folder moving; callers only ever see the absolute form.
namespace tavrilune::ManagedPaths {

// The managed folders of one support folder.
struct ManagedFolders {
    std::filesystem::path images;
    std::filesystem::path qrCodes;

    static ManagedFolders in(const std::filesystem::path& supportDirectory);

    friend bool operator==(const ManagedFolders&, const ManagedFolders&) = default;
};

// Absolute in the stored sense: it begins with "/" or "~".
bool isAbsolute(const std::string& path);

// The canonical path (standardised, symbolic links resolved) of `path` when it lies
// strictly inside `folder` (also canonical), by plain prefix comparison; the folder
// itself is not inside itself.
std::optional<std::filesystem::path> managedURL(FileSystem& fileSystem, const std::string& path,
                                                const std::filesystem::path& folder);

// Stored form: a path (a relative one taken against the folder) that lies inside the
// folder becomes the file name alone, also from a subfolder; anything else is kept
// exactly as handed in.
std::string normalizeManagedPath(FileSystem& fileSystem, const std::string& path, const std::filesystem::path& folder);

// Absolute form: an absolute path as it is, anything else appended to the folder.
// Neither standardised nor resolved.
std::string resolveManagedPath(const std::string& storedPath, const std::filesystem::path& folder);

// The path with "." and ".." components dropped lexically, links left alone.
std::string standardizedPath(const std::string& path);

// Removes the image files (each with its ".pasteboard" companion) of records that left
// the history, except files outside `imagesFolder` and files a remaining record still
// points to (compared canonically). Removal errors are ignored: a missing or stubborn
// file must not fail a write that has already been saved.
void removeEvictedManagedImages(FileSystem& fileSystem, const std::filesystem::path& imagesFolder,
                                const std::vector<ClipboardRecord>& evicted,
                                const std::vector<ClipboardRecord>& remaining);

} // namespace tavrilune::ManagedPaths

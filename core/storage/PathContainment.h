#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/FileSystem.h"

// Whether a path lies inside a managed folder, judged the one way every user of the
// managed folders judges it: both sides standardised with their symbolic links resolved,
// then compared as text, so that neither ".." nor a link can lead a path out unnoticed.
namespace tavrilune::PathContainment {

// `path` standardised with its links resolved; a path the file system cannot resolve is
// judged by its text alone (standardised, links left as they are).
std::filesystem::path resolved(FileSystem& fileSystem, const std::filesystem::path& path);

// The text every path strictly inside `resolvedFolder` begins with: the folder and one "/".
std::string folderPrefix(const std::filesystem::path& resolvedFolder);

// The resolved path when it lies strictly inside the folder of `prefix` (see
// folderPrefix); the folder itself is not inside itself.
std::optional<std::filesystem::path> resolvedInside(FileSystem& fileSystem, const std::filesystem::path& path,
                                                    std::string_view prefix);

// The same for a folder not yet resolved; the folder is resolved first.
std::optional<std::filesystem::path> resolvedInsideFolder(FileSystem& fileSystem, const std::filesystem::path& path,
                                                          const std::filesystem::path& folder);

// A stored path located in `folder`: one that begins with "/" as it is, any other
// appended to the folder.
std::filesystem::path located(const std::string& path, const std::filesystem::path& folder);

} // namespace tavrilune::PathContainment

#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrilune {

// The mode of the files the persistence layer writes beside the database: the user's alone.
inline constexpr mode_t kPrivateFileMode = 0600;

// `path` with `suffix` added to its last component: "database.sqlite3" and ".bak" give
// "database.sqlite3.bak".
inline std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    return result;
}

} // namespace tavrilune

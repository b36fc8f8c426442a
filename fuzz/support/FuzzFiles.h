#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// Files for the targets whose reader takes a path: written whole, read back whole to
// prove that the reader left them alone.
namespace tavrilune::fuzz {

void writeFile(const std::filesystem::path& path, std::string_view bytes,
               std::filesystem::perms mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// Nothing when there is no regular file at the path.
std::optional<std::string> readFile(const std::filesystem::path& path);
// A private folder for the files of one fuzzing process, removed when it exits normally.
const std::filesystem::path& scratchFolder();

} // namespace tavrilune::fuzz

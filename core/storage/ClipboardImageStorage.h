#pragma once

#include <cstdint>
#include <filesystem>

#include "core/support/FileSystem.h"

// A managed image file and its companion, the pasteboard snapshot kept beside it under
// the image's name plus ".pasteboard", measured and removed as one unit.
namespace tavrilune::ClipboardImageStorage {

// The companion of an image file: its path with ".pasteboard" appended.
std::filesystem::path pasteboardURL(const std::filesystem::path& imageURL);

// Bytes of the image plus bytes of its companion. A file that is missing or cannot be
// inspected counts 0; never fails.
std::int64_t size(FileSystem& fileSystem, const std::filesystem::path& imageURL);

// Removes the image, then its companion. A missing file is skipped; any other failure
// is thrown at once (a failure on the image leaves the companion in place).
void remove(FileSystem& fileSystem, const std::filesystem::path& imageURL);

} // namespace tavrilune::ClipboardImageStorage

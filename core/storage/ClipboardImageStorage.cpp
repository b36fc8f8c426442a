#include "core/storage/ClipboardImageStorage.h"

#include <algorithm>
#include <limits>

#include "core/support/SaturatingMath.h"

namespace tavrilune::ClipboardImageStorage {

namespace fs = std::filesystem;

namespace {

std::int64_t sizeOfFile(FileSystem& fileSystem, const fs::path& path) {
    try {
        const std::optional<FileStatus> status = fileSystem.status(path);
        if (!status || !status->isRegular()) {
            return 0;
        }
        constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return static_cast<std::int64_t>(std::min(status->size, largest));
    } catch (const FileSystemError&) {
        return 0;
    }
}

void removeIfPresent(FileSystem& fileSystem, const fs::path& path) {
    try {
        fileSystem.remove(path);
    } catch (const FileSystemError& error) {
        if (!error.isNotFound()) {
            throw;
        }
    }
}

} // namespace

fs::path pasteboardURL(const fs::path& imageURL) {
    fs::path companion = imageURL;
    companion += ".pasteboard";
    return companion;
}

std::int64_t size(FileSystem& fileSystem, const fs::path& imageURL) {
    const std::int64_t image = sizeOfFile(fileSystem, imageURL);
    const std::int64_t companion = sizeOfFile(fileSystem, pasteboardURL(imageURL));
    return SaturatingMath::add(image, companion);
}

void remove(FileSystem& fileSystem, const fs::path& imageURL) {
    removeIfPresent(fileSystem, imageURL);
    removeIfPresent(fileSystem, pasteboardURL(imageURL));
}

} // namespace tavrilune::ClipboardImageStorage

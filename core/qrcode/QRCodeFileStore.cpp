#include "core/qrcode/QRCodeFileStore.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/qrcode/QRCodeError.h"
#include "core/qrcode/QRCodeFactory.h"
#include "core/qrcode/QRCodeImageGenerator.h"
#include "core/support/Text.h"

namespace tavrilune::QRCodeFileStore {

namespace {

constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;
constexpr double pixelsPerModule = 12;

// A link could send the images anywhere, and anything other than a folder means the
// path is not ours; either way nothing may be created there.
void refuseUnsafeDirectory(const std::filesystem::path& directory, FileSystem& fileSystem) {
    const std::optional<FileStatus> status = fileSystem.status(directory);
    if (status && (status->isSymlink() || !status->isDirectory())) {
        throw QRCodeError::unsafeDirectory();
    }
}

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& png, FileSystem& fileSystem) {
    try {
        fileSystem.writeAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                   fileMode);
        fileSystem.setMode(file, fileMode);
    } catch (...) {
        try {
            fileSystem.remove(file);
        } catch (const std::exception&) {
            // The original failure is what the caller needs; a file left behind is swept later.
        }
        throw;
    }
}

// Reads to the end, giving up once the file holds more than the limit: it may have
// grown, or been replaced, since it was looked at.
std::optional<std::string> readAtMost(ReadableFile& file, std::uint64_t limit) {
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t count = file.read(buffer, sizeof buffer);
        if (count == 0) {
            return bytes;
        }
        if (bytes.size() + count > limit) {
            return std::nullopt;
        }
        bytes.append(buffer, count);
    }
}

} // namespace

QRCodeRecord create(std::string_view content, std::optional<Uuid> sourceRecordID,
                    const std::filesystem::path& directory, Uuid id, Date now, FileSystem& fileSystem) {
    refuseUnsafeDirectory(directory, fileSystem);
    fileSystem.createDirectories(directory, folderMode);
    fileSystem.setMode(directory, folderMode);

    const std::filesystem::path file = std::filesystem::absolute(directory / (id.uuidString() + ".png"));
    const std::string trimmed = Text::trimmed(content);
    if (trimmed.empty()) {
        throw QRCodeError::emptyContent();
    }
    QRCodeRecord record = QRCodeFactory::record(trimmed, file.string(), sourceRecordID, id, now);
    writeFile(file, QRCodeImageGenerator::pngData(trimmed, pixelsPerModule), fileSystem);
    return record;
}

std::optional<std::string> readImage(const std::filesystem::path& path, FileSystem& fileSystem) {
    try {
        const std::optional<FileStatus> status = fileSystem.status(path);
        if (!status || !status->isRegular() || status->size > maximumImageBytes) {
            return std::nullopt;
        }
        const std::unique_ptr<ReadableFile> file = fileSystem.openForReading(path);
        const std::optional<std::uint64_t> size = file->size();
        if (!size || *size > maximumImageBytes) {
            return std::nullopt;
        }
        return readAtMost(*file, maximumImageBytes);
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

} // namespace tavrilune::QRCodeFileStore

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/QRCodeRecord.h"
#include "core/support/Date.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"

// Writes QR code images into the managed QR folder and reads them back.
namespace tavrilune::QRCodeFileStore {

inline constexpr std::uint64_t maximumImageBytes = 16 * 1024 * 1024;

// Renders the trimmed content at 12 pixels per module and writes it atomically to
// "<directory>/<ID>.png" (the id in upper case), mode 0600, creating the folder with
// mode 0700 and tightening an existing one to 0700. Returns the record of the file, its
// image path absolute.
// A directory path that exists but is not a folder, or is a symbolic link, throws
// QRCodeError::unsafeDirectory before anything is created. Blank content throws
// emptyContent after the folder is made, with no file written; generator errors are
// thrown likewise. File-system failures throw FileSystemError; a file whose writing or
// mode change failed is removed.
QRCodeRecord create(std::string_view content, std::optional<Uuid> sourceRecordID,
                    const std::filesystem::path& directory, Uuid id, Date now, FileSystem& fileSystem);

// The bytes of the QR image at `path`, which a stored record names. Only a regular file,
// not a symbolic link, of at most maximumImageBytes is read: a tampered path must not
// make the caller wait on a device or a pipe, or read a huge file. Nothing when the file
// is missing, of another kind, too large or unreadable.
std::optional<std::string> readImage(const std::filesystem::path& path, FileSystem& fileSystem);

} // namespace tavrilune::QRCodeFileStore

#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/model/QRCodeRecord.h"
#include "core/support/Date.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"

// Writes QR code images into the managed QR folder.
namespace tavrilune::QRCodeFileStore {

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

} // namespace tavrilune::QRCodeFileStore

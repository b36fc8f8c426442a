#pragma once

#include <filesystem>

#include "core/model/ClipboardRecord.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"

// Writes one history record out as an ordinary file in a folder the user chose: the
// image file of an image record, a ".txt" file with the text for every other kind.
namespace tavrilune::ClipboardRecordExport {

// Writes "Tavrilune-<record id>.<extension>", or "Tavrilune-<record id>-<n>.<extension>"
// with the smallest n = 1, 2, ... whose name is free, and returns the path written. The
// content goes to a hidden temporary file first (its name drawn from `ids`), which is
// then renamed without replacing, so an existing file is never overwritten, also when
// another writer takes a name at the same moment. The folder and its parents are
// created when missing. No temporary file is left behind, whatever happens.
//
// Throws FileSystemError: the file system's own failure, ENOENT when an image record
// has no image path, ENODATA when another record has neither text nor link.
std::filesystem::path save(const ClipboardRecord& record, const std::filesystem::path& folder, FileSystem& fileSystem,
                           UuidSource& ids);

// The same with a random temporary name.
std::filesystem::path save(const ClipboardRecord& record, const std::filesystem::path& folder, FileSystem& fileSystem);

} // namespace tavrilune::ClipboardRecordExport

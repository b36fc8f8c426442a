#pragma once

#include <string>
#include <vector>

#include "core/model/ClipboardRecord.h"

// What the program can still do with a file record whose files may have moved since
// they were copied.
namespace tavrilune::FileRecordSupport {

// The record's file paths at which something still exists (a symbolic link counts
// when its target does), in stored order; the paths of the file URLs to write back.
// Never fails: a path that cannot be inspected counts as gone.
std::vector<std::string> existingURLs(const ClipboardRecord& record);

} // namespace tavrilune::FileRecordSupport

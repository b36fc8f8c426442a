#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/model/ClipboardRecord.h"
#include "core/support/FileSystem.h"

// What the program can still do with a file record whose files may have moved since
// they were copied.
namespace tavrilune::FileRecordSupport {

struct FileItemInfo {
    // Whether the item's metadata could be read.
    bool exists = false;
    bool isDirectory = false;
    std::optional<std::int64_t> byteCount;
    std::optional<std::string> typeDescription;

    friend bool operator==(const FileItemInfo&, const FileItemInfo&) = default;
};

struct FileRecordSummary {
    std::string typeTitle;
    // The total size of the files (folders count 0); absent when it is 0.
    std::optional<std::string> sizeText;
    // Some inspected path no longer exists.
    bool isMissing = false;
    bool firstExists = false;

    friend bool operator==(const FileRecordSummary&, const FileRecordSummary&) = default;
};

// The readable name of a file's type, judged by its name only; none when the type is
// unknown. Called from whatever thread asks for the information.
using TypeDescriber = std::function<std::optional<std::string>(const std::string& path)>;

// Only the first this many paths of a record are inspected for its summary.
inline constexpr std::size_t summarizedPathLimit = 50;

// The record's file paths at which something still exists (a symbolic link counts
// when its target does), in stored order; the paths of the file URLs to write back.
// Never fails: a path that cannot be inspected counts as gone.
std::vector<std::string> existingURLs(const ClipboardRecord& record);

// What the file system says about `path`, following a symbolic link to its target.
// Nothing is opened; a path that cannot be inspected does not exist.
FileItemInfo info(const std::string& path, FileSystem& files, const TypeDescriber& describe = {});

// The one-line summary of a file record's paths for its card.
FileRecordSummary summary(const std::vector<std::string>& paths, FileSystem& files, const TypeDescriber& describe = {});

} // namespace tavrilune::FileRecordSupport

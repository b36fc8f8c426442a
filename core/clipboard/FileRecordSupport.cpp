#include "core/clipboard/FileRecordSupport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/clipboard/ClipboardRecordFactory.h"

namespace tavrilune::FileRecordSupport {

namespace {

// The title of an item that exists: "文件夹", else its extension in upper case, else its
// type's description, else "文件".
std::string itemTitle(const std::string& path, const FileItemInfo& item) {
    if (item.isDirectory) {
        return "文件夹";
    }
    const std::string_view name = ClipboardRecordFactory::lastPathComponent(path);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < name.size()) {
        std::string extension(name.substr(dot + 1));
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return extension;
    }
    return item.typeDescription.value_or("文件");
}

} // namespace

std::vector<std::string> existingURLs(const ClipboardRecord& record) {
    std::vector<std::string> existing;
    for (std::string& path : record.filePaths()) {
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            existing.push_back(std::move(path));
        }
    }
    return existing;
}

FileItemInfo info(const std::string& path, FileSystem& files, const TypeDescriber& describe) {
    std::optional<FileStatus> status;
    try {
        status = files.status(path);
        if (status && status->isSymlink()) {
            status = files.status(files.canonicalPath(path));
        }
    } catch (const FileSystemError&) {
        status.reset();
    }
    if (!status || status->isSymlink()) {
        return {};
    }
    FileItemInfo item;
    item.exists = true;
    item.isDirectory = status->isDirectory();
    if (!item.isDirectory) {
        item.byteCount =
            static_cast<std::int64_t>(std::min<std::uint64_t>(status->size, std::numeric_limits<std::int64_t>::max()));
        if (describe) {
            item.typeDescription = describe(path);
        }
    }
    return item;
}

FileRecordSummary summary(const std::vector<std::string>& paths, FileSystem& files, const TypeDescriber& describe) {
    const std::size_t inspected = std::min(paths.size(), summarizedPathLimit);
    std::vector<std::string> titles;
    std::int64_t total = 0;
    bool firstExists = false;
    for (std::size_t index = 0; index < inspected; ++index) {
        const FileItemInfo item = info(paths[index], files, describe);
        if (index == 0) {
            firstExists = item.exists;
        }
        if (!item.exists) {
            continue;
        }
        titles.push_back(itemTitle(paths[index], item));
        if (!item.isDirectory) {
            const std::int64_t bytes = item.byteCount.value_or(0);
            total = bytes > std::numeric_limits<std::int64_t>::max() - total ? std::numeric_limits<std::int64_t>::max()
                                                                             : total + bytes;
        }
    }
    if (titles.empty()) {
        return {"文件已不存在", std::nullopt, true, false};
    }
    FileRecordSummary result;
    const bool allAlike =
        std::all_of(titles.begin(), titles.end(), [&](const std::string& t) { return t == titles[0]; });
    result.typeTitle = allAlike ? titles[0] : "多个项目";
    if (total >= 1) {
        result.sizeText = ClipboardRecordFactory::fileStyleByteCount(total);
    }
    result.isMissing = titles.size() < inspected;
    result.firstExists = firstExists;
    return result;
}

} // namespace tavrilune::FileRecordSupport

#include "core/clipboard/FileRecordSupport.h"

#include <filesystem>
#include <system_error>

namespace tavrilune::FileRecordSupport {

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

} // namespace tavrilune::FileRecordSupport

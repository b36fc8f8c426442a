#include "app/platform/FileUserDefaults.h"

#include <exception>

#include "core/support/FileSystem.h"
#include "core/support/Json.h"
#include "core/support/XdgBaseDirectories.h"

namespace tavrilune {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;
// Far beyond what a handful of version strings needs; a larger file is not ours.
constexpr std::uint64_t kMaximumFileSize = 1 << 20;

} // namespace

FileUserDefaults::FileUserDefaults(std::filesystem::path file, std::shared_ptr<FileSystem> fileSystem)
    : file_(std::move(file)), fileSystem_(std::move(fileSystem)) {}

std::filesystem::path FileUserDefaults::standardFile() {
    return XdgBaseDirectories::configHome() / "Tavrilune" / "defaults.json";
}

std::optional<std::string> FileUserDefaults::string(const std::string& key) {
    loadIfNeeded();
    const auto it = values_->find(key);
    if (it == values_->end()) {
        return std::nullopt;
    }
    return it->second;
}

void FileUserDefaults::setString(const std::string& key, const std::string& value) {
    loadIfNeeded();
    (*values_)[key] = value;
    save();
}

void FileUserDefaults::remove(const std::string& key) {
    loadIfNeeded();
    if (values_->erase(key) == 0) {
        return;
    }
    save();
}

void FileUserDefaults::loadIfNeeded() {
    if (values_) {
        return;
    }
    values_.emplace();
    try {
        const auto status = fileSystem_->status(file_);
        if (!status || !status->isRegular() || status->size > kMaximumFileSize) {
            return;
        }
        const JsonValue document = Json::parse(fileSystem_->readFile(file_));
        if (!document.is_object()) {
            return;
        }
        for (const auto& [key, value] : document.items()) {
            // Members of another kind are not ours; they are dropped at the next save.
            if (value.is_string()) {
                (*values_)[key] = value.get<std::string>();
            }
        }
    } catch (const std::exception&) {
        values_->clear();
    }
}

void FileUserDefaults::save() {
    try {
        JsonValue document = JsonValue::object();
        for (const auto& [key, value] : *values_) {
            document[key] = value;
        }
        const std::string text = Json::write(document);
        fileSystem_->createDirectories(file_.parent_path(), kFolderMode);
        fileSystem_->writeAtomically(file_, text, kFileMode);
    } catch (const std::exception&) {
        // Nothing the caller could do: these values are conveniences for the next start.
    }
}

} // namespace tavrilune

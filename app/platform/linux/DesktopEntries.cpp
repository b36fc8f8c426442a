#include "app/platform/linux/DesktopEntries.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace tavrilune::DesktopEntries {

namespace {

// A desktop file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaximumEntryBytes = 1 << 20;

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<DesktopEntry> read(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) > kMaximumEntryBytes) {
        return std::nullopt;
    }
    std::ifstream stream(file);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    return parse(text.str());
}

// The desktop files of a data folder's applications folder.
std::vector<std::filesystem::path> entryFiles(const std::filesystem::path& dataDirectory) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    std::filesystem::directory_iterator listing(dataDirectory / "applications", error);
    if (error) {
        return files;
    }
    for (const auto& file : listing) {
        if (file.path().extension() == ".desktop") {
            files.push_back(file.path());
        }
    }
    return files;
}

} // namespace

std::string_view trimmedBlanks(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

std::vector<std::filesystem::path> xdgDataDirectories() {
    std::vector<std::filesystem::path> directories;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && home[0] == '/') {
        directories.emplace_back(home);
    } else if (const char* user = std::getenv("HOME"); user != nullptr && user[0] == '/') {
        directories.emplace_back(std::filesystem::path(user) / ".local" / "share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        if (entry.starts_with('/')) {
            directories.emplace_back(entry);
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return directories;
}

DesktopEntry parse(std::string_view text) {
    DesktopEntry entry;
    std::optional<std::string> chinese;
    bool inEntry = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string line(trimmedBlanks(text.substr(0, end)));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.starts_with('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inEntry || equals == std::string::npos) {
            continue;
        }
        const std::string key(trimmedBlanks(std::string_view(line).substr(0, equals)));
        std::string value(trimmedBlanks(std::string_view(line).substr(equals + 1)));
        if (value.empty()) {
            continue;
        }
        if (key == "Name[zh_CN]" && !chinese) {
            chinese = std::move(value);
        } else if (key == "Name" && !entry.name) {
            entry.name = std::move(value);
        } else if (key == "Icon" && !entry.icon) {
            entry.icon = std::move(value);
        } else if (key == "StartupWMClass" && !entry.startupWMClass) {
            entry.startupWMClass = std::move(value);
        }
    }
    if (chinese) {
        entry.name = std::move(chinese);
    }
    return entry;
}

} // namespace tavrilune::DesktopEntries

namespace tavrilune {

DesktopEntryIndex::DesktopEntryIndex(const std::vector<std::filesystem::path>& dataDirectories) {
    for (const std::filesystem::path& directory : dataDirectories) {
        Folder& folder = folders_.emplace_back();
        for (const std::filesystem::path& file : DesktopEntries::entryFiles(directory)) {
            if (std::optional<DesktopEntry> entry = DesktopEntries::read(file)) {
                folder.emplace(file.stem().string(), std::move(*entry));
            }
        }
    }
}

DesktopEntryIndex::Reading DesktopEntryIndex::readInBackground(std::vector<std::filesystem::path> dataDirectories) {
    std::promise<std::shared_ptr<const DesktopEntryIndex>> reading;
    Reading result = reading.get_future().share();
    std::thread([directories = std::move(dataDirectories), reading = std::move(reading)]() mutable {
        reading.set_value(std::make_shared<const DesktopEntryIndex>(directories));
    }).detach();
    return result;
}

std::optional<DesktopEntry> DesktopEntryIndex::find(const std::string& identity) const {
    if (identity.empty() || identity.find('/') != std::string::npos) {
        return std::nullopt;
    }
    const std::string lower = DesktopEntries::lowered(identity);
    for (const Folder& folder : folders_) {
        for (const std::string& name : {identity, lower}) {
            if (const auto entry = folder.find(name); entry != folder.end()) {
                return entry->second;
            }
        }
    }
    for (const Folder& folder : folders_) {
        for (const auto& [name, entry] : folder) {
            if (entry.startupWMClass && DesktopEntries::lowered(*entry.startupWMClass) == lower) {
                return entry;
            }
        }
    }
    return std::nullopt;
}

} // namespace tavrilune

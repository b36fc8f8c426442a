#include "app/platform/linux/XdgAutostartLoginItemService.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

#include "app/platform/linux/DesktopEntries.h"
#include "core/support/XdgBaseDirectories.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> ownExecutable() {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return std::nullopt;
    }
    return fs::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

} // namespace

XdgAutostartLoginItemService::XdgAutostartLoginItemService(std::shared_ptr<FileSystem> fileSystem)
    : fileSystem_(std::move(fileSystem)) {}

fs::path XdgAutostartLoginItemService::entryPath() {
    return XdgBaseDirectories::configHome() / "autostart" / (std::string(entryID) + ".desktop");
}

LaunchAtLoginStatus XdgAutostartLoginItemService::status() {
    try {
        return isEnabledEntry(fileSystem_->readFile(entryPath())) ? LaunchAtLoginStatus::enabled
                                                                  : LaunchAtLoginStatus::notRegistered;
    } catch (const FileSystemError&) {
        return LaunchAtLoginStatus::notRegistered;
    }
}

void XdgAutostartLoginItemService::setEnabled(bool enabled) {
    const fs::path path = entryPath();
    try {
        const std::optional<FileStatus> existing = fileSystem_->status(path);
        if (existing && existing->isSymlink()) {
            throw LoginItemError::symbolicLink();
        }
        if (!enabled) {
            if (existing) {
                fileSystem_->remove(path);
            }
            return;
        }
        const std::optional<fs::path> program = ownExecutable();
        if (!program) {
            throw LoginItemError::programUnknown();
        }
        fileSystem_->createDirectories(path.parent_path(), 0700);
        fileSystem_->writeAtomically(path, desktopEntry(*program), 0644);
    } catch (const FileSystemError& error) {
        throw LoginItemError::fileSystem(error.errorNumber());
    }
}

std::string XdgAutostartLoginItemService::desktopEntry(const fs::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tavrilune\n"
           "Exec=" +
           execValue(program) + "\n";
}

std::string XdgAutostartLoginItemService::execValue(const fs::path& program) {
    std::string argument = "\"";
    for (const char c : program.string()) {
        switch (c) {
        case '"':
        case '`':
        case '$':
        case '\\':
            argument += '\\';
            argument += c;
            break;
        case '%': argument += "%%"; break;
        default: argument += c;
        }
    }
    argument += '"';

    std::string value;
    for (const char c : argument) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        default: value += c;
        }
    }
    return value;
}

bool XdgAutostartLoginItemService::isEnabledEntry(std::string_view content) {
    bool inMainGroup = false;
    bool enabled = true;
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        const std::string_view line = DesktopEntries::trimmedBlanks(content.substr(0, end));
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        if (line.starts_with('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = DesktopEntries::trimmedBlanks(line.substr(0, equals));
        const std::string_view value = DesktopEntries::trimmedBlanks(line.substr(equals + 1));
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            enabled = false;
        }
    }
    return enabled;
}

} // namespace tavrilune

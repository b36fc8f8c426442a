#include "app/platform/linux/LinuxPlatformInfo.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "app/platform/linux/BuildInfo.h"
#include "app/platform/linux/XcbSupport.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

// A private connection, so the answer does not depend on the state of the program's
// main connection. Empty when there is no display or it refuses us.
XcbSupport::OwnConnection connect(const std::string& displayName) {
    if (displayName.empty()) {
        return {};
    }
    return XcbSupport::OwnConnection::open(displayName.c_str());
}

// The value of an os-release assignment: quotes removed and backslash escapes applied
// inside double quotes, as the format's shell-like syntax has it.
std::string unquoted(std::string_view value) {
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front()) {
        return std::string(value);
    }
    const char quote = value.front();
    value = value.substr(1, value.size() - 2);
    std::string result;
    for (std::size_t index = 0; index < value.size(); ++index) {
        if (quote == '"' && value[index] == '\\' && index + 1 < value.size()) {
            ++index;
        }
        result.push_back(value[index]);
    }
    return result;
}

std::string prettyName(const fs::path& osReleaseFile) {
    std::ifstream stream(osReleaseFile);
    std::string line;
    while (std::getline(stream, line)) {
        constexpr std::string_view key = "PRETTY_NAME=";
        if (line.rfind(key, 0) == 0) {
            return unquoted(std::string_view(line).substr(key.size()));
        }
    }
    return {};
}

// A replaced executable reads as "<path> (deleted)" for the processes still running it.
std::string executableOf(const fs::path& processFolder) {
    std::error_code error;
    std::string target = fs::read_symlink(processFolder / "exe", error).string();
    constexpr std::string_view deleted = " (deleted)";
    if (target.size() > deleted.size() && target.ends_with(deleted)) {
        target.resize(target.size() - deleted.size());
    }
    return target;
}

bool isProcessFolderName(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

LinuxPlatformInfo::LinuxPlatformInfo(std::string displayName, fs::path osReleaseFile, fs::path procRoot)
    : displayName_(std::move(displayName)), osReleaseFile_(std::move(osReleaseFile)), procRoot_(std::move(procRoot)) {}

LinuxPlatformInfo LinuxPlatformInfo::forThisSession() {
    const char* display = std::getenv("DISPLAY");
    std::error_code error;
    // Systems without /etc/os-release keep the vendor's copy only.
    fs::path osRelease = fs::exists("/etc/os-release", error) ? "/etc/os-release" : "/usr/lib/os-release";
    return LinuxPlatformInfo(display != nullptr ? display : "", std::move(osRelease));
}

std::string LinuxPlatformInfo::version() { return BuildInfo::version; }

std::string LinuxPlatformInfo::build() { return BuildInfo::build; }

std::string LinuxPlatformInfo::executablePath() { return executableOf(procRoot_ / "self"); }

std::string LinuxPlatformInfo::operatingSystemVersion() {
    struct utsname names {};
    const std::string kernel = ::uname(&names) == 0 ? std::string("Linux ") + names.release : std::string("Linux");
    const std::string name = prettyName(osReleaseFile_);
    return name.empty() ? kernel : name + ", " + kernel;
}

std::int32_t LinuxPlatformInfo::processIdentifier() { return static_cast<std::int32_t>(::getpid()); }

int LinuxPlatformInfo::runningInstanceCount() {
    const std::string ownExecutable = executablePath();
    if (ownExecutable.empty()) {
        return 1;
    }
    int count = 0;
    std::error_code error;
    for (fs::directory_iterator entry(procRoot_, error), end; !error && entry != end; entry.increment(error)) {
        if (!isProcessFolderName(entry->path().filename().string())) {
            continue;
        }
        struct stat owner {};
        if (::stat(entry->path().c_str(), &owner) != 0 || owner.st_uid != ::geteuid()) {
            continue;
        }
        if (executableOf(entry->path()) == ownExecutable) {
            ++count;
        }
    }
    // This process is running even if /proc could not be listed.
    return count > 0 ? count : 1;
}

bool LinuxPlatformInfo::isAccessibilityTrusted() {
    const XcbSupport::OwnConnection own = connect(displayName_);
    if (!own.connection) {
        return false;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(own.connection.get(), &xcb_test_id);
    return extension != nullptr && extension->present != 0;
}

bool LinuxPlatformInfo::isScreenCaptureGranted() {
    const XcbSupport::OwnConnection own = connect(displayName_);
    if (!own.connection) {
        return false;
    }
    // One pixel is enough to learn whether the server lets us read the screen.
    xcb_connection_t* c = own.connection.get();
    xcb_generic_error_t* rawError = nullptr;
    const XcbSupport::Pointer<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, own.root, 0, 0, 1, 1, ~0u), &rawError));
    const XcbSupport::Pointer<xcb_generic_error_t> error(rawError);
    return reply != nullptr && error == nullptr;
}

} // namespace tavrilune

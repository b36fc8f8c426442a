#include "core/support/XdgBaseDirectories.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tavrilune::XdgBaseDirectories {

namespace fs = std::filesystem;

namespace {

fs::path absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return fs::path(value);
}

fs::path fromEnvironment(const char* name, const char* fallbackUnderHome) {
    if (fs::path path = absoluteVariable(name); !path.empty()) {
        return path;
    }
    return home() / fallbackUnderHome;
}

} // namespace

fs::path home() {
    if (fs::path path = absoluteVariable("HOME"); !path.empty()) {
        return path;
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return fs::path(found->pw_dir);
    }
    return fs::path("/");
}

fs::path dataHome() { return fromEnvironment("XDG_DATA_HOME", ".local/share"); }

fs::path configHome() { return fromEnvironment("XDG_CONFIG_HOME", ".config"); }

fs::path cacheHome() { return fromEnvironment("XDG_CACHE_HOME", ".cache"); }

} // namespace tavrilune::XdgBaseDirectories

#include "core/support/ProgramModule.h"

#include <dlfcn.h>

#include <set>
#include <system_error>

namespace tavrilune {

std::filesystem::path programModulePath(const std::string& fileName, const std::filesystem::path& buildFolder) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = program.parent_path() / fileName;
        if (std::filesystem::exists(beside, error)) {
            return beside;
        }
    }
    return buildFolder / fileName;
}

const void* loadProgramModule(const std::filesystem::path& path, const char* entryPoint, std::string& error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = reason ? reason : path.string() + ": cannot be loaded";
        return nullptr;
    }
    using EntryPoint = const void* (*)();
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, entryPoint));
    if (!entry) {
        error = path.string() + ": no " + entryPoint;
        return nullptr;
    }
    return entry();
}

bool firstReportOfMissingModule(std::string_view fileName) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    const std::lock_guard lock(mutex);
    return reported.emplace(fileName).second;
}

} // namespace tavrilune

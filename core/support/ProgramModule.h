#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace tavrilune {

// Where a module of the program's own (a shared library loaded on first use, so that
// launching maps none of the libraries behind it) is found: beside the running program,
// or else in `buildFolder`, where the build puts it for programs that run elsewhere
// (tests, benchmarks).
std::filesystem::path programModulePath(const std::string& fileName, const std::filesystem::path& buildFolder);

// Loads the module at `path` and returns what its `entryPoint` function returns: its
// table of functions, which stays valid until the process ends (a module is never
// unloaded). Nothing, with the loader's reason in `error`, when it cannot be loaded or
// has no such function.
const void* loadProgramModule(const std::filesystem::path& path, const char* entryPoint, std::string& error);

// The table of type Module (whose first member is its `interfaceVersion`) that the module
// at `path` returns, when it loads and was built against `interfaceVersion`; nothing, with
// the reason in `error`, otherwise.
template <typename Module>
const Module* loadProgramModuleTable(const std::filesystem::path& path, const char* entryPoint, int interfaceVersion,
                                     std::string& error) {
    const auto* module = static_cast<const Module*>(loadProgramModule(path, entryPoint, error));
    if (module && module->interfaceVersion != interfaceVersion) {
        error = path.string() + ": interface " + std::to_string(module->interfaceVersion) + ", expected " +
                std::to_string(interfaceVersion);
        return nullptr;
    }
    return module;
}

// True the first time in the process that the module `fileName` is reported missing, false
// after: a feature asked for again and again names its missing module in the log once.
bool firstReportOfMissingModule(std::string_view fileName);

// A module loaded by the first call of `get` whose load succeeds, from any thread; a load
// that throws is tried again by the next call, so that putting the file back needs no
// restart.
template <typename Module>
class ProgramModuleOnce {
public:
    template <typename Load>
    const Module& get(Load&& load) {
        if (const Module* module = loaded_.load(std::memory_order_acquire)) {
            return *module;
        }
        const std::lock_guard lock(loading_);
        if (const Module* module = loaded_.load(std::memory_order_acquire)) {
            return *module;
        }
        const Module& module = load();
        loaded_.store(&module, std::memory_order_release);
        return module;
    }

private:
    std::mutex loading_;
    std::atomic<const Module*> loaded_{nullptr};
};

} // namespace tavrilune

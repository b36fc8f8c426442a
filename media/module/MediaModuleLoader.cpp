#include "media/module/MediaModuleLoader.h"

#include <atomic>
#include <mutex>
#include <string>

#include "core/support/ProgramModule.h"

namespace tavrilune {

namespace {

constexpr const char* kMediaModuleMissingText = "当前构建无法录屏。";

std::mutex mediaModuleLoading;
std::atomic<const media_module::Module*> loadedMediaModule{nullptr};

} // namespace

MediaModuleMissing::MediaModuleMissing(const std::string& reason)
    : std::runtime_error(kMediaModuleMissingText), reason_(reason) {}

const media_module::Module& loadMediaModule(const std::filesystem::path& path) {
    std::string error;
    const auto* module =
        static_cast<const media_module::Module*>(loadProgramModule(path, media_module::entryPoint, error));
    if (!module) {
        throw MediaModuleMissing(error);
    }
    if (module->interfaceVersion != media_module::interfaceVersion) {
        throw MediaModuleMissing(path.string() + ": interface " + std::to_string(module->interfaceVersion) +
                                 ", expected " + std::to_string(media_module::interfaceVersion));
    }
    return *module;
}

const media_module::Module& mediaModule() {
    if (const media_module::Module* module = loadedMediaModule.load(std::memory_order_acquire)) {
        return *module;
    }
    const std::lock_guard lock(mediaModuleLoading);
    if (const media_module::Module* module = loadedMediaModule.load(std::memory_order_acquire)) {
        return *module;
    }
    const media_module::Module& module =
        loadMediaModule(programModulePath(media_module::fileName, TAVRILUNE_MODULE_FOLDER));
    loadedMediaModule.store(&module, std::memory_order_release);
    return module;
}

} // namespace tavrilune

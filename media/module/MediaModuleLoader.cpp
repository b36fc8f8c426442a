#include "media/module/MediaModuleLoader.h"

#include <string>

#include "core/support/ProgramModule.h"

namespace tavrilune {

namespace {

constexpr const char* kMediaModuleMissingText = "当前构建无法录屏。";

} // namespace

MediaModuleMissing::MediaModuleMissing(const std::string& reason)
    : std::runtime_error(kMediaModuleMissingText), reason_(reason) {}

const media_module::Module& loadMediaModule(const std::filesystem::path& path) {
    std::string error;
    const auto* module = loadProgramModuleTable<media_module::Module>(path, media_module::entryPoint,
                                                                      media_module::interfaceVersion, error);
    if (!module) {
        throw MediaModuleMissing(error);
    }
    return *module;
}

const media_module::Module& mediaModule() {
    static ProgramModuleOnce<media_module::Module> loaded;
    return loaded.get([]() -> const media_module::Module& {
        return loadMediaModule(programModulePath(media_module::fileName, TAVRILUNE_MODULE_FOLDER));
    });
}

} // namespace tavrilune

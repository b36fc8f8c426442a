#include "core/capture/scrolling/ModuleRegistrar.h"

#include <string>
#include <utility>

#include "core/capture/scrolling/module/ScrollingModule.h"
#include "core/support/ProgramModule.h"

namespace tavrilune {

ModuleRegistrar::ModuleRegistrar(MissingModule missing)
    : modulePath_(programModulePath(scrolling_module::fileName, TAVRILUNE_MODULE_FOLDER)),
      missing_(std::move(missing)) {}

std::optional<ScrollingCaptureTranslation> ModuleRegistrar::registerImages(const ScrollingCaptureRows& reference,
                                                                           const ScrollingCaptureRows& moving) {
    TranslationalRegistrar* registrar = nullptr;
    {
        const std::lock_guard lock(mutex_);
        if (!std::exchange(triedLoading_, true)) {
            std::string error;
            const auto* module = loadProgramModuleTable<scrolling_module::Module>(
                modulePath_, scrolling_module::entryPoint, scrolling_module::interfaceVersion, error);
            if (module) {
                registrar_ = module->makeRegistrar();
            } else if (missing_) {
                missing_(error);
            }
        }
        registrar = registrar_.get();
    }
    return registrar ? registrar->registerImages(reference, moving) : std::nullopt;
}

} // namespace tavrilune

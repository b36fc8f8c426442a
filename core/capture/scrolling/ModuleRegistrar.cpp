#include "core/capture/scrolling/ModuleRegistrar.h"

#include <string>

#include "core/capture/scrolling/module/ScrollingModule.h"
#include "core/support/ProgramModule.h"

namespace tavrilune {

ModuleRegistrar::ModuleRegistrar()
    : modulePath_(programModulePath(scrolling_module::fileName, TAVRILUNE_MODULE_FOLDER)) {}

std::optional<ScrollingCaptureTranslation> ModuleRegistrar::registerImages(const ScrollingCaptureRows& reference,
                                                                           const ScrollingCaptureRows& moving) {
    TranslationalRegistrar* registrar = nullptr;
    {
        const std::lock_guard lock(mutex_);
        if (!registrar_) {
            std::string error;
            const auto* module = static_cast<const scrolling_module::Module*>(
                loadProgramModule(modulePath_, scrolling_module::entryPoint, error));
            if (module && module->interfaceVersion == scrolling_module::interfaceVersion) {
                registrar_ = module->makeRegistrar();
            }
        }
        registrar = registrar_.get();
    }
    return registrar ? registrar->registerImages(reference, moving) : std::nullopt;
}

} // namespace tavrilune

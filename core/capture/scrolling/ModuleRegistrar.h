#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "core/capture/scrolling/TranslationalRegistrar.h"

namespace tavrilune {

// The scrolling module's registrar, made by the first registration (on the capture's sample
// queue, so that loading FFTW never holds up the main thread). While the module cannot be
// loaded it answers none, and the row-feature search places the frames alone; the next
// registration looks for the module again.
class ModuleRegistrar final : public TranslationalRegistrar {
public:
    // The module beside the program, or in the build's folder.
    ModuleRegistrar();
    explicit ModuleRegistrar(std::filesystem::path modulePath) : modulePath_(std::move(modulePath)) {}

    std::optional<ScrollingCaptureTranslation> registerImages(const ScrollingCaptureRows& reference,
                                                              const ScrollingCaptureRows& moving) override;

private:
    std::filesystem::path modulePath_;
    std::mutex mutex_;
    std::unique_ptr<TranslationalRegistrar> registrar_;
};

} // namespace tavrilune

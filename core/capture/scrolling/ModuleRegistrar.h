#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/capture/scrolling/TranslationalRegistrar.h"

namespace tavrilune {

// The scrolling module's registrar, made by the first registration (on the capture's sample
// queue, so that loading FFTW never holds up the main thread). When the module cannot be
// loaded it answers none for the rest of the capture, and the row-feature search places the
// frames alone; the load is tried once and its failure handed to `missing` once, never
// again frame by frame.
class ModuleRegistrar final : public TranslationalRegistrar {
public:
    // Takes the loader's reason; called on the sample queue.
    using MissingModule = std::function<void(const std::string& reason)>;

    // The module beside the program, or in the build's folder.
    explicit ModuleRegistrar(MissingModule missing = {});
    ModuleRegistrar(std::filesystem::path modulePath, MissingModule missing)
        : modulePath_(std::move(modulePath)), missing_(std::move(missing)) {}

    std::optional<ScrollingCaptureTranslation> registerImages(const ScrollingCaptureRows& reference,
                                                              const ScrollingCaptureRows& moving) override;

private:
    std::filesystem::path modulePath_;
    MissingModule missing_;
    std::mutex mutex_;
    bool triedLoading_ = false;
    std::unique_ptr<TranslationalRegistrar> registrar_;
};

} // namespace tavrilune

#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "core/capture/scrolling/TranslationalRegistrar.h"

namespace tavrilune {

// Registers two images by phase correlation of their mean-free luminance and confirms each
// of the three strongest peaks by the normalised cross-correlation of the rows and columns
// that shift makes overlap; the best confirmed peak wins and that correlation is the
// confidence. Only the columns get a Hann window and the outer rows a short taper: a window
// across the rows would leave a large scroll, whose overlap is the frames' outer rows,
// almost no weight. Whole pixels only.
class PhaseCorrelationRegistrar final : public TranslationalRegistrar {
public:
    PhaseCorrelationRegistrar();
    ~PhaseCorrelationRegistrar() override;
    PhaseCorrelationRegistrar(const PhaseCorrelationRegistrar&) = delete;
    PhaseCorrelationRegistrar& operator=(const PhaseCorrelationRegistrar&) = delete;

    std::optional<ScrollingCaptureTranslation> registerImages(const ScrollingCaptureRows& reference,
                                                              const ScrollingCaptureRows& moving) override;

    struct Plans;

private:
    // Plans per padded size. Making a plan is not thread safe in FFTW; running one is.
    const Plans& plansFor(int rows, int columns);

    std::mutex mutex_;
    std::map<std::pair<int, int>, std::unique_ptr<Plans>> plans_;
};

} // namespace tavrilune

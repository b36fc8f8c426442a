#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "core/capture/scrolling/TranslationalRegistrar.h"
#include "tests/core/capture/scrolling/ScrollingTestPages.h"

namespace tavrilune::scrollingtest {

// Places every frame by its true offset, which the test knows: a registrar that answers
// at once and exactly lets the session's own rules be tested apart from registration.
class OffsetRegistrar final : public TranslationalRegistrar {
public:
    std::optional<ScrollingCaptureTranslation> registerImages(const ScrollingCaptureRows& reference,
                                                              const ScrollingCaptureRows& moving) override {
        const std::int64_t before = pageRow(*reference.buffer, reference.firstRow);
        const std::int64_t after = pageRow(*moving.buffer, moving.firstRow);
        const std::int64_t shift = after - before;
        if (refuse || std::abs(shift) > 0.84 * static_cast<double>(reference.rowCount)) {
            return std::nullopt;
        }
        return ScrollingCaptureTranslation{0, static_cast<double>(shift), 1};
    }
    bool refuse = false;
};

} // namespace tavrilune::scrollingtest

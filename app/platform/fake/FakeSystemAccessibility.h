#pragma once

#include "app/platform/SystemAccessibility.h"

namespace tavrilune {

// Accessibility wishes a test sets by hand.
class FakeSystemAccessibility final : public SystemAccessibility {
public:
    bool reduceMotionValue = false;
    bool reduceTransparencyValue = false;

    bool reduceMotion() const override { return reduceMotionValue; }
    bool reduceTransparency() const override { return reduceTransparencyValue; }
};

} // namespace tavrilune

#pragma once

#include <memory>

#include "app/platform/fake/FakeSystemAccessibility.h"

namespace tavrilune::testing {

// Accessibility wishes that turn panel animations off, so that a panel stands where it
// goes as soon as it is shown.
inline std::shared_ptr<FakeSystemAccessibility> stillMotion() {
    auto accessibility = std::make_shared<FakeSystemAccessibility>();
    accessibility->reduceMotionValue = true;
    return accessibility;
}

} // namespace tavrilune::testing

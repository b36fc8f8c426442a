#include "core/model/ThemeSurfaceOpacity.h"

#include <cmath>

#include "core/support/SaturatingMath.h"

namespace tavrilune::ThemeSurfaceOpacity {

double clamped(double solidity) {
    if (!std::isfinite(solidity) || solidity <= 0) {
        return 0;
    }
    if (solidity > 1) {
        return 1;
    }
    return solidity;
}

double alpha(double opacity, double solidity) {
    // Unlike the solidity, an infinitely large opacity is simply opaque; only a NaN one
    // has no meaning and counts as fully transparent.
    const double base = SaturatingMath::clamped(opacity, 0, 1);
    return base + (1 - base) * clamped(solidity);
}

} // namespace tavrilune::ThemeSurfaceOpacity

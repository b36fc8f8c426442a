#include "core/model/ThemeSurfaceOpacity.h"

#include <cmath>

namespace tavrilune::ThemeSurfaceOpacity {

double clamped(double solidity) {
    if (!std::isfinite(solidity) || solidity <= 0) return 0;
    if (solidity > 1) return 1;
    return solidity;
}

double alpha(double opacity, double solidity) {
    // Unlike the solidity, an infinitely large opacity is simply opaque; only a NaN one
    // has no meaning and counts as fully transparent.
    double base = opacity;
    if (std::isnan(base) || base <= 0) base = 0;
    else if (base > 1) base = 1;
    return base + (1 - base) * clamped(solidity);
}

} // namespace tavrilune::ThemeSurfaceOpacity

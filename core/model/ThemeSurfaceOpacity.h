#pragma once

// How the translucent theme makes its surfaces more opaque by the per-theme surface
// solidity of the settings.
namespace tavrilune::ThemeSurfaceOpacity {

// A solidity brought into 0...1; a value that is not finite gives 0, so a damaged
// setting falls back to the theme's own translucency.
double clamped(double solidity);

// A colour's opacity moved toward opaque by the solidity: 0 keeps it, 1 makes it opaque.
// The opacity itself is brought into 0...1 first.
double alpha(double opacity, double solidity);

} // namespace tavrilune::ThemeSurfaceOpacity

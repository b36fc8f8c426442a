#pragma once

#include <array>

#include "core/theme/ThemeDefinition.h"

// The six fixed theme definitions, each built once on first use.
namespace tavrilune::ThemeCatalog {

const ThemeDefinition& ink();
const ThemeDefinition& paper();
const ThemeDefinition& blueprint();
const ThemeDefinition& glass();
const ThemeDefinition& pixel();
const ThemeDefinition& brutalism();

// The six definitions in the order the theme picker lists them.
const std::array<ThemeDefinition, 6>& all();

// The definition of `theme`; ink for an id the catalogue does not know.
const ThemeDefinition& definition(AppTheme theme);

} // namespace tavrilune::ThemeCatalog

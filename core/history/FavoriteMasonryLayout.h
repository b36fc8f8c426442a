#pragma once

#include <vector>

#include "core/support/Geometry.h"

// The dropdown's favourite cards in two columns, each card going to whichever column is
// shorter at that moment (the left one on a tie). Frames are relative to the layout's
// top-left corner, y down. Pure.
namespace tavrilune::FavoriteMasonryLayout {

inline constexpr double defaultWidth = 304;

// The column width for a layout `width` wide: never negative.
double columnWidth(double width, double spacing);

// One frame per card, in card order, each card `heights[i]` high at the column width.
std::vector<Rect> frames(const std::vector<double>& heights, double width, double spacing);

// The layout's height: the lowest card bottom, 0 without cards.
double height(const std::vector<Rect>& frames);

} // namespace tavrilune::FavoriteMasonryLayout

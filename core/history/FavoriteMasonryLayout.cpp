#include "core/history/FavoriteMasonryLayout.h"

#include <algorithm>
#include <cmath>

namespace tavrilune::FavoriteMasonryLayout {

double columnWidth(double width, double spacing) {
    const double column = (width - spacing) * 0.5;
    return std::isnan(column) || column < 0 ? 0 : column;
}

std::vector<Rect> frames(const std::vector<double>& heights, double width, double spacing) {
    std::vector<Rect> placed;
    placed.reserve(heights.size());
    const double column = columnWidth(width, spacing);
    double left = 0;
    double right = 0;
    for (const double cardHeight : heights) {
        const bool toRight = left > right;
        double& running = toRight ? right : left;
        placed.emplace_back(toRight ? spacing + column : 0, running, column, cardHeight);
        running += cardHeight + spacing;
    }
    return placed;
}

double height(const std::vector<Rect>& frames) {
    double bottom = 0;
    for (const Rect& frame : frames) {
        bottom = std::max(bottom, frame.origin.y + frame.size.height);
    }
    return bottom;
}

} // namespace tavrilune::FavoriteMasonryLayout

#include "core/history/ClipboardGroupColors.h"

namespace tavrilune::ClipboardGroupColors {

const std::array<ThemeColor, 8>& all() {
    static const std::array<ThemeColor, 8> colors = {{
        {0.26, 0.52, 0.96, 1},
        {0.95, 0.42, 0.27, 1},
        {0.20, 0.70, 0.45, 1},
        {0.62, 0.40, 0.92, 1},
        {0.93, 0.30, 0.52, 1},
        {0.13, 0.66, 0.72, 1},
        {0.90, 0.68, 0.13, 1},
        {0.55, 0.58, 0.64, 1},
    }};
    return colors;
}

const std::array<std::string_view, 8>& names() {
    static const std::array<std::string_view, 8> names = {"蓝", "橙", "绿", "紫", "粉", "青", "黄", "灰"};
    return names;
}

const ThemeColor& color(std::int64_t colorIndex) { return all()[static_cast<std::size_t>(colorIndex & 7)]; }

} // namespace tavrilune::ClipboardGroupColors

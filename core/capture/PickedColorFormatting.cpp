#include "core/capture/PickedColorFormatting.h"

#include <fmt/format.h>

namespace tavrilune::PickedColorFormatting {

std::string string(const PickedColor& color, PickedColorFormat format) {
    switch (format) {
    case PickedColorFormat::hex: return fmt::format("#{:02X}{:02X}{:02X}", color.r, color.g, color.b);
    case PickedColorFormat::rgb: return fmt::format("rgb({}, {}, {})", color.r, color.g, color.b);
    case PickedColorFormat::components: return fmt::format("{}, {}, {}", color.r, color.g, color.b);
    }
    return {};
}

} // namespace tavrilune::PickedColorFormatting

#pragma once

#include <string>

#include "core/capture/PickedColor.h"
#include "core/capture/PickedColorFormat.h"

namespace tavrilune::PickedColorFormatting {

// "#FF3B30", "rgb(255, 59, 48)" or "255, 59, 48".
std::string string(const PickedColor& color, PickedColorFormat format);

} // namespace tavrilune::PickedColorFormatting

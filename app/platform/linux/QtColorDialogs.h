#pragma once

#include "app/platform/ColorDialogs.h"

namespace tavrilune {

// Qt's own widget colour dialog with an opacity channel.
class QtColorDialogs final : public ColorDialogs {
public:
    std::unique_ptr<DialogHandle> chooseColor(ColorRequest request, ColorCompletion completion) override;
};

} // namespace tavrilune

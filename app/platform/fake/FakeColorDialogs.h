#pragma once

#include <vector>

#include "app/platform/ColorDialogs.h"
#include "app/platform/fake/FakeDialog.h"

namespace tavrilune {

// Keeps every colour dialog asked for, open until the test answers it.
class FakeColorDialogs final : public ColorDialogs {
public:
    using Choice = FakeDialog<ColorRequest, ColorCompletion>;

    std::unique_ptr<DialogHandle> chooseColor(ColorRequest request, ColorCompletion completion) override {
        return openFakeDialog(choices, std::move(request), std::move(completion));
    }

    std::vector<Choice> choices;
};

} // namespace tavrilune

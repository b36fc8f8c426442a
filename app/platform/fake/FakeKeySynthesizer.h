#pragma once

#include <vector>

#include "app/platform/KeySynthesizer.h"

namespace tavrilune {

// Records the paste strokes a test's code would have typed.
class FakeKeySynthesizer final : public KeySynthesizer {
public:
    bool trusted = true;
    std::vector<RunningApplication> pastes;

    bool isTrusted() override { return trusted; }
    void postPaste(const RunningApplication& target) override { pastes.push_back(target); }
};

} // namespace tavrilune

#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/platform/KeySynthesizer.h"

namespace tavrilune {

// Records the paste strokes a test's code would have typed. Strokes end at once with
// `outcome`, or, with `holdStrokes` set, wait until the test ends them.
class FakeKeySynthesizer final : public KeySynthesizer {
public:
    bool trusted = true;
    KeyStrokeOutcome outcome = KeyStrokeOutcome::typed;
    bool holdStrokes = false;
    // The targets whose strokes were typed.
    std::vector<RunningApplication> pastes;
    int cancellations = 0;

    bool isTrusted() override { return trusted; }

    void postPaste(const RunningApplication& target, std::function<void(KeyStrokeOutcome)> completion) override {
        cancelPendingPaste();
        pending_ = Pending{target, std::move(completion)};
        if (!holdStrokes) {
            endStrokes(outcome);
        }
    }

    void cancelPendingPaste() override {
        if (pending_) {
            ++cancellations;
            pending_.reset();
        }
    }

    bool hasPendingStrokes() const { return pending_.has_value(); }

    // Ends the strokes that wait, as the synthesiser would once the keys are let go.
    void endStrokes(KeyStrokeOutcome result) {
        Pending ending = std::move(*pending_);
        pending_.reset();
        if (result == KeyStrokeOutcome::typed) {
            pastes.push_back(ending.target);
        }
        ending.completion(result);
    }

private:
    struct Pending {
        RunningApplication target;
        std::function<void(KeyStrokeOutcome)> completion;
    };
    std::optional<Pending> pending_;
};

} // namespace tavrilune

#pragma once

namespace tavrilune {

// Remembers whether the accessibility permission prompt has been shown, so that it is
// shown at most once until reset. Not thread-safe: its owner uses it from one thread.
class AccessibilityPromptPolicy {
public:
    AccessibilityPromptPolicy() = default;

    // True only on the first call since construction or the last reset().
    bool shouldPrompt();
    void reset();

    friend bool operator==(const AccessibilityPromptPolicy&, const AccessibilityPromptPolicy&) = default;

private:
    bool hasPrompted_ = false;
};

} // namespace tavrilune

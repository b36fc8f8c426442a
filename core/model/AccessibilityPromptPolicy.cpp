#include "core/model/AccessibilityPromptPolicy.h"

namespace tavrilune {

bool AccessibilityPromptPolicy::shouldPrompt() {
    if (hasPrompted_) {
        return false;
    }
    hasPrompted_ = true;
    return true;
}

void AccessibilityPromptPolicy::reset() { hasPrompted_ = false; }

} // namespace tavrilune

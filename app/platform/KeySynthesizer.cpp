#include "app/platform/KeySynthesizer.h"

namespace tavrilune {

std::string_view rawValue(KeyStrokeOutcome outcome) {
    switch (outcome) {
    case KeyStrokeOutcome::typed: return "typed";
    case KeyStrokeOutcome::requestFailed: return "requestFailed";
    case KeyStrokeOutcome::targetGone: return "targetGone";
    case KeyStrokeOutcome::focusMoved: return "focusMoved";
    case KeyStrokeOutcome::noPasteKey: return "noPasteKey";
    }
    return "typed";
}

} // namespace tavrilune

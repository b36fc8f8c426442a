#pragma once

#include <string>

#include "core/support/Uuid.h"

namespace tavrilune {

// The short banner the history panels show about a capture; a fresh id per banner, so
// that a timer closes only the banner it was started for.
struct ClipboardIngestionFeedback {
    Uuid id;
    std::string message;

    friend bool operator==(const ClipboardIngestionFeedback&, const ClipboardIngestionFeedback&) = default;
};

} // namespace tavrilune

#pragma once

#include <optional>

#include "core/model/ClipboardRecord.h"

namespace tavrilune {

// What the poll makes of a pasteboard change that this program caused itself.
struct ClipboardWritePolicy {
    enum class Case {
        // Marked as seen, and the given payload becomes a history item of this program.
        ingestOnce,
        // Marked as seen; nothing is captured.
        ignore,
        // Left to the next poll, like a copy in any other program.
        observeNormally,
    };

    Case policyCase = Case::ignore;
    // The payload of ingestOnce.
    std::optional<ClipboardPayload> payload;

    static ClipboardWritePolicy ingestOnce(ClipboardPayload payload) { return {Case::ingestOnce, std::move(payload)}; }
    static ClipboardWritePolicy ignore() { return {Case::ignore, std::nullopt}; }
    static ClipboardWritePolicy observeNormally() { return {Case::observeNormally, std::nullopt}; }

    friend bool operator==(const ClipboardWritePolicy&, const ClipboardWritePolicy&) = default;
};

} // namespace tavrilune

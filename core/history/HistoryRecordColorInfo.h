#pragma once

#include <cstddef>
#include <optional>

#include "core/capture/PickedColor.h"
#include "core/model/ClipboardRecord.h"
#include "core/theme/ThemeColor.h"

namespace tavrilune {

// A text record that reads as a colour value ("#FF3B30", "rgb(0, 122, 255)"): the
// colour, and the inks that stay readable on it. History surfaces paint such a record
// in its own colour.
struct HistoryRecordColorInfo {
    // Longer texts are never taken for a colour; the length is checked before parsing.
    static constexpr std::size_t maximumByteCount = 80;

    PickedColor color;
    // The colour itself, opaque.
    ThemeColor fill;
    // Primary text on `fill`: black at 0.88 on a light colour, else white at 0.95.
    ThemeColor ink;
    // `ink` at a further 0.72, for secondary texts and marks.
    ThemeColor mutedInk;

    // The colour information of a text record whose text (else its preview) of at most
    // 80 UTF-8 bytes parses as a colour; nothing for every other record. Pure.
    static std::optional<HistoryRecordColorInfo> of(const ClipboardRecord& record);

    friend bool operator==(const HistoryRecordColorInfo&, const HistoryRecordColorInfo&) = default;
};

} // namespace tavrilune

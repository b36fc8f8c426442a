#pragma once

#include "core/model/ClipboardRecord.h"

namespace tavrilune {

// The board of screenshots pinned to the screen as floating windows, as far as the
// shell asks: whether any is on screen (an update waits while one is).
class PinBoard {
public:
    virtual ~PinBoard() = default;
    virtual bool hasPins() const = 0;
};

// Pins a history record on screen as a floating window under the pointer.
class RecordPinning {
public:
    virtual ~RecordPinning() = default;
    // False when the record cannot be shown or the board's count or memory budget is
    // reached.
    virtual bool pin(const ClipboardRecord& record) = 0;
};

// The board of a build without pinned screenshots.
class EmptyPinBoard final : public PinBoard {
public:
    bool hasPins() const override { return false; }
};

// Pinning in a build without pinned screenshots: every record is refused.
class UnavailableRecordPinning final : public RecordPinning {
public:
    bool pin(const ClipboardRecord&) override { return false; }
};

} // namespace tavrilune

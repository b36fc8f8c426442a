#pragma once

#include <cstdint>

#include "core/model/QRCodeRecord.h"
#include "core/model/TodoItem.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// A deleted todo that can still be put back: the item whole, where it stood in the list
// and the identity of this one deletion, which its expiry timer compares.
struct PendingTodoDeletion {
    TodoItem item;
    std::int64_t index = 0;
    Uuid token;

    friend bool operator==(const PendingTodoDeletion&, const PendingTodoDeletion&) = default;
};

// The same for a deleted QR code; its PNG stays on disk until the deletion is final.
struct PendingQRCodeDeletion {
    QRCodeRecord item;
    std::int64_t index = 0;
    Uuid token;

    friend bool operator==(const PendingQRCodeDeletion&, const PendingQRCodeDeletion&) = default;
};

} // namespace tavrilune

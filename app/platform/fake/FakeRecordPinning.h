#pragma once

#include <vector>

#include "app/platform/PinBoard.h"

namespace tavrilune {

// Remembers every record it was asked to pin; refuses them all when told to.
class FakeRecordPinning final : public RecordPinning {
public:
    bool accepts = true;
    std::vector<ClipboardRecord> pinned;
    bool pin(const ClipboardRecord& record) override {
        pinned.push_back(record);
        return accepts;
    }
};

} // namespace tavrilune

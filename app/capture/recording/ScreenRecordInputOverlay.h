#pragma once

namespace tavrilune {

// Records the clicks and keys shown in a recording. One lives as long as the capture
// controller.
class ScreenRecordInputOverlay {
public:
    virtual ~ScreenRecordInputOverlay() = default;
    virtual void stop() = 0;
    virtual void setRecordsHistory(bool records) = 0;
    virtual void clearHistories() = 0;
};

} // namespace tavrilune

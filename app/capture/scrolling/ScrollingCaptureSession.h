#pragma once

namespace tavrilune {

// A running scrolling capture. Owned by the capture controller while it runs.
class ScrollingCaptureSession {
public:
    virtual ~ScrollingCaptureSession() = default;
    // Stops the capture without a result; the stop completes later on the main thread.
    virtual void cancel() = 0;
};

} // namespace tavrilune

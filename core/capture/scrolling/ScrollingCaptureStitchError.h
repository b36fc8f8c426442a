#pragma once

#include <stdexcept>

namespace tavrilune {

// Why the stitcher could not join its input. It has no user-facing text: the session turns
// a failed join into no image.
class ScrollingCaptureStitchError : public std::logic_error {
public:
    enum class Case { emptyInput, widthMismatch };

    static ScrollingCaptureStitchError emptyInput() { return ScrollingCaptureStitchError(Case::emptyInput); }
    static ScrollingCaptureStitchError widthMismatch() { return ScrollingCaptureStitchError(Case::widthMismatch); }

    Case errorCase() const { return case_; }

    friend bool operator==(const ScrollingCaptureStitchError& a, const ScrollingCaptureStitchError& b) {
        return a.case_ == b.case_;
    }

private:
    explicit ScrollingCaptureStitchError(Case errorCase)
        : std::logic_error(errorCase == Case::emptyInput ? "emptyInput" : "widthMismatch"), case_(errorCase) {}

    Case case_;
};

} // namespace tavrilune

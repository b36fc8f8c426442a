#include "app/platform/ScreenshotCapture.h"

namespace tavrilune {

namespace {

constexpr RawValueTable<CaptureInteractionState, 7> kCaptureInteractionStateRawValues{{
    {CaptureInteractionState::idle, "idle"},
    {CaptureInteractionState::selecting, "selecting"},
    {CaptureInteractionState::annotating, "annotating"},
    {CaptureInteractionState::scrollingCapture, "scrollingCapture"},
    {CaptureInteractionState::countdown, "countdown"},
    {CaptureInteractionState::recording, "recording"},
    {CaptureInteractionState::exporting, "exporting"},
}};

} // namespace

std::string_view rawValue(CaptureInteractionState state) {
    return rawValueIn(kCaptureInteractionStateRawValues, state);
}

template <>
std::optional<CaptureInteractionState> fromRawValue<CaptureInteractionState>(std::string_view raw) {
    return caseWithRawValue(kCaptureInteractionStateRawValues, raw);
}

} // namespace tavrilune

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/ScreenshotCapture.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/recording/ScreenRecordSettings.h"

namespace tavrilune {

class AppState;

// What a recording needs of the capture session it runs in: the session's phase, status
// line and selection, the text being typed, the popover's window, the windows around the
// recorded region, and the end of the session. Main thread only.
class RecordingHost {
public:
    virtual CaptureInteractionState phase() const = 0;
    virtual void setPhase(CaptureInteractionState phase) = 0;
    virtual const std::optional<std::string>& statusMessage() const = 0;
    virtual void setStatusMessage(std::optional<std::string> message) = 0;
    // The selection as the user sees it; none before one is made.
    virtual std::optional<ScreenshotRect> selectionRect() const = 0;
    // The frame of the captured screen, desktop points.
    virtual const ScreenshotRect& screenFrame() const = 0;
    virtual std::shared_ptr<AppState> appState() const = 0;

    // Before the settings popover opens: the text being typed is committed (false when it
    // cannot be, and the popover stays closed) and the text panel closes.
    virtual bool commitTextDraft() = 0;
    virtual void closeOCR() = 0;
    // The popover's window beside the selection: shown, fitted again to its content with
    // its left and top edges kept, raised over the overlay, and hidden.
    virtual void presentRecordSettingsPanel() = 0;
    virtual void resizeRecordSettingsPanel() = 0;
    virtual void raiseRecordSettingsPanel() = 0;
    virtual void hideRecordSettingsPanel() = 0;

    // Before a recording starts the annotation being drawn or typed is dropped.
    virtual void dropAnnotationEdits() = 0;
    // A recording reads no text: a text engine still loading would take a processor from
    // its first frames.
    virtual void letTextEngineGo() = 0;

    // The windows around the recorded region: put up over an overlay stepped aside, taken
    // down with the overlay back (`restoreAnnotating`) or not.
    virtual void enterClickThroughRecordingChrome(const ScreenshotRect& selection) = 0;
    virtual void leaveClickThroughRecordingChrome(bool restoreAnnotating) = 0;
    // Shows, moves or hides the countdown after the part's countdown value.
    virtual void updateRecordCountdownPanel() = 0;
    // Takes the countdown off the screen and waits until the server has.
    virtual void takeDownCountdownPanel() = 0;
    // The windows a recording must leave out.
    virtual std::vector<std::uint32_t> recordChromeWindowIDs() const = 0;

    // Ends the capture session once the recording is delivered or thrown away.
    virtual void tearDownSession() = 0;

protected:
    ~RecordingHost() = default;
};

} // namespace tavrilune

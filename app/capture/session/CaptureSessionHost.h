#pragma once

#include <optional>
#include <string>

#include <QImage>

#include "app/capture/render/ScreenshotRenderSnapshot.h"
#include "app/platform/ScreenshotCapture.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/capture/ScreenshotStyle.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// What the parts of a capture session (its export and its annotation document) read and
// change of the controller that owns them and the session it runs. Main thread only.
class CaptureSessionHost {
public:
    virtual CaptureInteractionState phase() const = 0;
    virtual void setPhase(CaptureInteractionState phase) = 0;
    // The selection as the user sees it; none before one is made.
    virtual std::optional<ScreenshotRect> selectionRect() const = 0;
    // The status line; none clears it.
    virtual void setStatusMessage(std::optional<std::string> message) = 0;
    // The session as an export sees it in `style` (the session's own when none); nothing
    // without an image or a selection.
    virtual std::optional<ScreenshotRenderSnapshot> currentRenderSnapshot(
        std::optional<ScreenshotStyle> style) const = 0;
    virtual ScreenshotStyle currentSessionStyle() const = 0;
    // The settings' style, for the fields the session does not change.
    virtual ScreenshotStyle settingsScreenshotStyle() const = 0;
    // Stores the session's style for the next session.
    virtual void persistSessionStyle() = 0;
    // Stores the annotations with the region they were drawn on.
    virtual void persistActiveRegionState() = 0;
    // Closes the text box being typed; false when it cannot close now.
    virtual bool commitTextDraft() = 0;
    // The input method still holds text the user has not typed yet.
    virtual bool hasMarkedText() const = 0;
    virtual bool isOCRPresented() const = 0;
    virtual void closeOCR() = 0;
    virtual Uuid newID() const = 0;
    // The session image pixelated in blocks of that size; none when it cannot be made.
    virtual std::optional<QImage> makeMosaicPreview(double blockSize) const = 0;
    // Ends the session once its output is delivered.
    virtual void tearDownSession() = 0;
    // Whether the overlay is up.
    virtual bool isOverlayShown() const = 0;

protected:
    ~CaptureSessionHost() = default;
};

} // namespace tavrilune

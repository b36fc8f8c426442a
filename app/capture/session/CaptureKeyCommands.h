#pragma once

#include <optional>

#include "app/platform/KeyAdapter.h"
#include "app/platform/ScreenshotCapture.h"
#include "core/model/HotKey.h"

// Which key does what during a capture session, decided from the event and a reading of
// the session alone, so that every precedence can be checked without windows. The
// innermost open element takes its keys first: the recording popover, a popup of the
// overlay (the colour wheel), the colour picker, the text box, text recognition, a region
// restore, and only then the session.
namespace tavrilune::CaptureKeyCommands {

// The window whose key status the capture keys need.
enum class KeyWindow { none, overlay, recordSettings, hud };

// What a key asks of the controller.
enum class Command {
    none,
    // A modifier changed while a line is drawn: the line snaps again.
    refreshLineDrag,
    closeRecordPopover,
    closePopup,
    stopColorPicker,
    cyclePickedColorFormat,
    commitTextDraft,
    discardTextDraft,
    closeOCR,
    restorePreviousRegion,
    restoreNextRegion,
    undo,
    redo,
    copy,
    pin,
    cancel,
    selectHoveredTarget,
    deleteSelectedAnnotation,
    stopRecordingEarly,
    cancelRecording,
    finishScrollingCapture,
    cancelScrollingCapture,
};

// The session as the keys see it.
struct State {
    CaptureInteractionState phase = CaptureInteractionState::idle;
    bool showRecordPopover = false;
    // A popup floats over the overlay's content: the colour wheel.
    bool hasOpenPopup = false;
    // Whether a scrolling session or the annotating session saved before one exists.
    bool hasScrollingSessionOrBackup = false;
    // A recording's HUD is up: it holds the keyboard while the recording is exported.
    bool hasRecordHUD = false;
    bool hasActiveSavePanel = false;
    // The window the event arrived in is `keyWindow(...)`, holds the keyboard and takes
    // the event (visible, no sheet, no other modal window).
    bool keyWindowAcceptsEvent = false;
    // An input method is composing in the focused text field.
    bool hasMarkedText = false;
    // The focused item of the event's window is a text field.
    bool isEditingText = false;
    bool isDrawingLine = false;
    bool hasLastDrawingPoint = false;
    bool isPickingColor = false;
    bool hasTextDraft = false;
    bool isOCRPresented = false;
    bool isRestoringSnapshot = false;
    bool canRestoreRememberedRegion = false;
    bool hasSelectedAnnotation = false;
    // Nothing without a state store: then no hot key matches.
    std::optional<HotKey> copyHotKey;
    std::optional<HotKey> pinHotKey;
    std::optional<HotKey> previousRegionHotKey;
    std::optional<HotKey> nextRegionHotKey;
};

struct Decision {
    // The event is swallowed.
    bool consumed = false;
    Command command = Command::none;

    friend bool operator==(const Decision&, const Decision&) = default;
};

KeyWindow keyWindow(const State& state);

Decision decide(const KeyEvent& event, const State& state);

} // namespace tavrilune::CaptureKeyCommands

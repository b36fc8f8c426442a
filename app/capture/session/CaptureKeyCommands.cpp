#include "app/capture/session/CaptureKeyCommands.h"

#include <cstdint>

namespace tavrilune::CaptureKeyCommands {

namespace {

constexpr std::uint32_t kReturnKey = 36;
constexpr std::uint32_t kKeypadEnterKey = 76;
constexpr std::uint32_t kEscapeKey = 53;
constexpr std::uint32_t kSpaceKey = 49;
constexpr std::uint32_t kDeleteKey = 51;
constexpr std::uint32_t kForwardDeleteKey = 117;
constexpr std::uint32_t kZKey = 6;
constexpr std::uint32_t kLeftShiftKey = 56;
constexpr std::uint32_t kRightShiftKey = 60;

constexpr Decision kPass{false, Command::none};
constexpr Decision kSwallow{true, Command::none};

Decision take(Command command) { return {true, command}; }

bool isConfirm(const KeyEvent& event) { return event.keyCode == kReturnKey || event.keyCode == kKeypadEnterKey; }
bool isEscape(const KeyEvent& event) { return event.keyCode == kEscapeKey; }
bool isDelete(const KeyEvent& event) { return event.keyCode == kDeleteKey || event.keyCode == kForwardDeleteKey; }

bool matches(const std::optional<HotKey>& hotKey, const KeyEvent& event) {
    return hotKey && event.keyCode <= 0xFFFF &&
           hotKey->matches(static_cast<std::uint16_t>(event.keyCode), event.modifierFlags);
}

// The innermost elements, in their precedence; nothing when none is open.
std::optional<Decision> openElement(const KeyEvent& event, const State& state) {
    if (state.showRecordPopover) {
        return isEscape(event) ? take(Command::closeRecordPopover) : kPass;
    }
    if (state.hasOpenPopup) {
        return isEscape(event) ? take(Command::closePopup) : kPass;
    }
    if (state.isPickingColor) {
        if (isEscape(event) && !event.isFlagsChanged) {
            return take(Command::stopColorPicker);
        }
        const bool shiftKey = event.keyCode == kLeftShiftKey || event.keyCode == kRightShiftKey;
        if (event.isFlagsChanged && shiftKey && (event.modifierFlags & HotKey::shiftFlag) != 0) {
            return take(Command::cyclePickedColorFormat);
        }
        return kSwallow;
    }
    if (state.hasTextDraft) {
        if (isConfirm(event)) {
            return take(Command::commitTextDraft);
        }
        return isEscape(event) ? take(Command::discardTextDraft) : kPass;
    }
    if (state.isOCRPresented) {
        return isEscape(event) ? take(Command::closeOCR) : kPass;
    }
    if (state.isEditingText) {
        return kPass;
    }
    if (state.isRestoringSnapshot) {
        if (matches(state.previousRegionHotKey, event)) {
            return take(Command::restorePreviousRegion);
        }
        if (matches(state.nextRegionHotKey, event)) {
            return take(Command::restoreNextRegion);
        }
        return isEscape(event) ? take(Command::cancel) : kSwallow;
    }
    return std::nullopt;
}

// While a recording counts down, records or is exported, and while a scrolling capture
// runs or is stitched, every key is taken.
std::optional<Decision> recordingRow(const KeyEvent& event, const State& state) {
    switch (state.phase) {
    case CaptureInteractionState::scrollingCapture:
        if (isConfirm(event)) {
            return take(Command::finishScrollingCapture);
        }
        return isEscape(event) ? take(Command::cancelScrollingCapture) : kSwallow;
    case CaptureInteractionState::countdown: return isEscape(event) ? take(Command::cancelRecording) : kSwallow;
    case CaptureInteractionState::recording:
        if (event.keyCode == kSpaceKey) {
            return take(Command::stopRecordingEarly);
        }
        return isEscape(event) ? take(Command::cancelRecording) : kSwallow;
    case CaptureInteractionState::exporting:
        // A render for copy, pin or save, a recording's export or a long image's stitching.
        if (!isEscape(event)) {
            return kSwallow;
        }
        return take(state.hasScrollingSessionOrBackup ? Command::cancelScrollingCapture : Command::cancel);
    default: return std::nullopt;
    }
}

Decision byPhase(const KeyEvent& event, const State& state) {
    switch (state.phase) {
    case CaptureInteractionState::annotating:
        if (isConfirm(event)) {
            return take(Command::copy);
        }
        if (isDelete(event)) {
            return state.hasSelectedAnnotation ? take(Command::deleteSelectedAnnotation) : kPass;
        }
        return isEscape(event) ? take(Command::cancel) : kPass;
    case CaptureInteractionState::selecting:
        if (isConfirm(event)) {
            return take(Command::selectHoveredTarget);
        }
        return isEscape(event) ? take(Command::cancel) : kPass;
    default: return kPass;
    }
}

} // namespace

KeyWindow keyWindow(const State& state) {
    if (state.showRecordPopover) {
        return KeyWindow::recordSettings;
    }
    switch (state.phase) {
    case CaptureInteractionState::idle: return KeyWindow::none;
    case CaptureInteractionState::selecting:
    case CaptureInteractionState::annotating: return KeyWindow::overlay;
    case CaptureInteractionState::scrollingCapture:
    case CaptureInteractionState::countdown:
    case CaptureInteractionState::recording: return KeyWindow::hud;
    case CaptureInteractionState::exporting:
        return state.hasScrollingSessionOrBackup || state.hasRecordHUD ? KeyWindow::hud : KeyWindow::overlay;
    }
    return KeyWindow::none;
}

Decision decide(const KeyEvent& event, const State& state) {
    if (event.isFlagsChanged && state.isDrawingLine && state.hasLastDrawingPoint) {
        return {false, Command::refreshLineDrag};
    }
    if (event.isFlagsChanged && !state.isPickingColor) {
        return kPass;
    }
    if (state.hasActiveSavePanel || keyWindow(state) == KeyWindow::none || !state.keyWindowAcceptsEvent) {
        return kPass;
    }
    if (state.hasMarkedText) {
        return kPass;
    }
    // Holding one of these keys acts once.
    if (event.isRepeat && !event.isFlagsChanged && (isConfirm(event) || isEscape(event))) {
        return kSwallow;
    }
    if (const auto decided = openElement(event, state)) {
        return *decided;
    }
    // Undo and redo belong to the annotations: in every other phase they pass, even where
    // the phase takes every other key.
    const bool command = (event.modifierFlags & HotKey::commandFlag) != 0;
    if (command && event.keyCode == kZKey) {
        if (state.phase != CaptureInteractionState::annotating) {
            return kPass;
        }
        return take((event.modifierFlags & HotKey::shiftFlag) != 0 ? Command::redo : Command::undo);
    }
    if (state.canRestoreRememberedRegion) {
        if (matches(state.previousRegionHotKey, event)) {
            return take(Command::restorePreviousRegion);
        }
        if (matches(state.nextRegionHotKey, event)) {
            return take(Command::restoreNextRegion);
        }
    }
    if (state.phase == CaptureInteractionState::annotating) {
        if (matches(state.copyHotKey, event)) {
            return take(Command::copy);
        }
        if (matches(state.pinHotKey, event)) {
            return take(Command::pin);
        }
    }
    if (const auto decided = recordingRow(event, state)) {
        return *decided;
    }
    return byPhase(event, state);
}

} // namespace tavrilune::CaptureKeyCommands

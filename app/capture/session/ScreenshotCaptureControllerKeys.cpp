#include <QGuiApplication>

#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/state/AppState.h"

namespace tavrilune {

using CaptureKeyCommands::Command;
using CaptureKeyCommands::KeyWindow;

bool ScreenshotCaptureController::handleKey(const KeyEvent& event, const QObject* target) {
    modifierFlags_ = event.modifierFlags;
    const CaptureKeyCommands::Decision decision = CaptureKeyCommands::decide(event, keyState(target));
    performKeyCommand(decision.command);
    return decision.consumed;
}

CaptureKeyCommands::State ScreenshotCaptureController::keyState(const QObject* target) const {
    CaptureKeyCommands::State keys;
    keys.phase = phase_;
    keys.showRecordPopover = recording_->popoverShown();
    keys.hasOpenPopup = panelOpen_ && deps_.panel->hasOpenPopup();
    keys.hasScrollingSessionOrBackup = scrollingSession_ != nullptr || preScrollScreenImage_.has_value();
    keys.hasRecordHUD = chrome_.recordHUDPanel != nullptr;
    keys.hasActiveSavePanel = hasActiveSavePanel();
    keys.hasMarkedText = hasMarkedText();
    keys.isEditingText = deps_.textInput && deps_.textInput->isEditingText();
    keys.isDrawingLine = dragSession_ && dragSession_->kind == DragSession::Kind::drawingAnnotation &&
                         document_->annotationTool() == ScreenshotAnnotationKind::line;
    keys.hasLastDrawingPoint = lastDrawingPoint_.has_value();
    keys.isPickingColor = isPickingColor_;
    keys.hasTextDraft = document_->textDraft().has_value();
    keys.isOCRPresented = recognition_->presented();
    keys.isRestoringSnapshot = isRestoringSnapshot_;
    keys.hasSelectedAnnotation = document_->selectedAnnotationID().has_value();
    keys.canRestoreRememberedRegion = canRestoreRememberedRegion();
    if (const auto appState = state()) {
        const AppSettings& settings = appState->settings();
        keys.copyHotKey = settings.copyHotKey;
        keys.pinHotKey = settings.pinHotKey;
        keys.previousRegionHotKey = settings.previousScreenshotRegionHotKey;
        keys.nextRegionHotKey = settings.nextScreenshotRegionHotKey;
    }
    keys.keyWindowAcceptsEvent = keyWindowAccepts(CaptureKeyCommands::keyWindow(keys), target);
    return keys;
}

const QWindow* ScreenshotCaptureController::keyboardEventWindow(KeyWindow window) const {
    switch (window) {
    case KeyWindow::recordSettings: return chrome_.recordSettingsPanel.get();
    case KeyWindow::hud: return chrome_.recordHUDPanel.get();
    default: return nullptr;
    }
}

// A key event reaches one of the session's windows only while that window holds the
// focus or a keyboard grab of its own, so being its target says enough: the overlay
// answers for itself, the others must be shown and in front of any modal window.
bool ScreenshotCaptureController::keyWindowAccepts(KeyWindow window, const QObject* target) const {
    if (window == KeyWindow::none) {
        return false;
    }
    const bool overlayAccepts = panelOpen_ && deps_.panel->accepts(target);
    if (window == KeyWindow::overlay) {
        return overlayAccepts;
    }
    // A click on the frozen screen gives the overlay the focus while the popover stays
    // open; Escape there still closes the popover.
    if (window == KeyWindow::recordSettings && overlayAccepts) {
        return true;
    }
    const QWindow* keyWindow = keyboardEventWindow(window);
    if (keyWindow == nullptr || target != keyWindow || !keyWindow->isVisible()) {
        return false;
    }
    const QWindow* modal = QGuiApplication::modalWindow();
    return modal == nullptr || modal == keyWindow;
}

void ScreenshotCaptureController::performKeyCommand(Command command) {
    switch (command) {
    case Command::refreshLineDrag:
        if (lastDrawingPoint_) {
            pointerDragged(*lastDrawingPoint_);
        }
        return;
    case Command::closeRecordPopover: recording_->closePopover(); return;
    case Command::closePopup: deps_.panel->closePopups(); return;
    case Command::commitTextDraft: (void)document_->commitTextDraft(); return;
    case Command::discardTextDraft: document_->setTextDraft(std::nullopt); return;
    case Command::undo: document_->undo(); return;
    case Command::redo: document_->redo(); return;
    case Command::cancel: cancel(); return;
    case Command::selectHoveredTarget:
        // The key picks what is highlighted, settled or not.
        if (selection_->hoverUIElement()) {
            selectWindow(*selection_->hoverUIElement());
        } else if (selection_->hoverWindow()) {
            selectWindow(*selection_->hoverWindow());
        }
        return;
    case Command::deleteSelectedAnnotation:
        if (const auto selected = document_->selectedAnnotationID()) {
            document_->deleteAnnotation(*selected);
        }
        return;
    case Command::restorePreviousRegion: restoreRememberedRegion(-1); return;
    case Command::restoreNextRegion: restoreRememberedRegion(1); return;
    case Command::copy: export_->copy(); return;
    case Command::pin: export_->pin(); return;
    case Command::stopRecordingEarly: stopRecordingEarly(); return;
    case Command::cancelRecording: cancelRecording(true); return;
    case Command::finishScrollingCapture: finishScrollingCapture(false); return;
    case Command::cancelScrollingCapture: cancelScrollingCapture(); return;
    case Command::stopColorPicker: stopColorPicker(false); return;
    case Command::cyclePickedColorFormat: cyclePickedColorFormat(); return;
    case Command::closeOCR: closeOCR(); return;
    case Command::none: return;
    }
}

} // namespace tavrilune

#include "app/capture/render/ScreenshotRenderer.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/clipboard/ClipboardCoordinator.h"

namespace tavrilune {

namespace {

constexpr const char* kTranscriptCopiedText = "已复制 OCR 全文";
constexpr const char* kSelectionCopiedText = "已复制所选文字";
constexpr const char* kTranslationCopiedText = "已复制中文译文";

} // namespace

void ScreenshotCaptureController::toggleOCR() {
    if (phase_ != CaptureInteractionState::annotating || !selection_->rect()) {
        return;
    }
    if (recognition_->presented()) {
        closeOCR();
        return;
    }
    if (!document_->commitTextDraft()) {
        return;
    }
    stopColorPicker(false);
    recording_->setPopoverShown(false);
    hideRecordSettingsPanel();
    setStatusMessage(std::nullopt);
    if (recognition_->selection() != selection_->rect()) {
        invalidateOCRCache();
    }
    recognition_->setPresented(true);
    // A failed recognition shows again; only a retry repeats it.
    if (recognition_->state().kind == ScreenshotOCRState::Case::idle) {
        startOCRRecognition();
    }
    deps_.cursors->set(CaptureCursor::arrow);
}

// A finished translation and the recognition stay for the next opening.
void ScreenshotCaptureController::closeOCR() {
    recognition_->setPresented(false);
    recognition_->dropPendingTranslation();
    restoreTranslationPanelLevel();
    setHoverTarget({});
    dragSession_.reset();
    applyCursor({}, false);
}

void ScreenshotCaptureController::retryOCR() {
    if (phase_ != CaptureInteractionState::annotating || !selection_->rect()) {
        return;
    }
    recognition_->setPresented(true);
    startOCRRecognition();
}

void ScreenshotCaptureController::invalidateOCRCache() {
    recognition_->reset();
    restoreTranslationPanelLevel();
}

// The selection's raw pixels, without annotations or the output style; in a long-image
// session the whole stitched image, as an export takes it.
QImage ScreenshotCaptureController::recognitionImage() const {
    if (!screenImage_ || !selection_->rect()) {
        return {};
    }
    if (isLongImageSession_) {
        return *screenImage_;
    }
    return ScreenshotRenderer::crop(*screenImage_, screenFrame_, *selection_->rect());
}

void ScreenshotCaptureController::startOCRRecognition() {
    recognition_->recognize(recognitionImage(), selection_->rect().value_or(ScreenshotRect{}));
}

void ScreenshotCaptureController::copyText(const std::string& text, std::string copiedMessage) {
    const bool written =
        deps_.outputs.clipboard &&
        deps_.outputs.clipboard->writeString(text, ClipboardWritePolicy::ingestOnce(ClipboardPayload::text(text)));
    setStatusMessage(written ? std::move(copiedMessage) : std::string(clipboardRefusedText));
}

void ScreenshotCaptureController::copyOCRTranscript() {
    if (const auto& result = recognition_->result(); result && !result->transcript.empty()) {
        copyText(result->transcript, kTranscriptCopiedText);
    }
}

void ScreenshotCaptureController::copyOCRSelection(const QString& selected) {
    if (selected.trimmed().isEmpty()) {
        return;
    }
    copyText(selected.toStdString(), kSelectionCopiedText);
}

void ScreenshotCaptureController::copyTranslation() {
    if (const auto& result = recognition_->translationResult(); result && !result->translatedText.empty()) {
        copyText(result->translatedText, kTranslationCopiedText);
    }
}

// A request that went out clears the status line.
void ScreenshotCaptureController::clearStatusIfTranslating(bool requested) {
    if (requested) {
        setStatusMessage(std::nullopt);
    }
}

void ScreenshotCaptureController::requestFullTranslation() {
    clearStatusIfTranslating(recognition_->requestFullTranslation());
}

void ScreenshotCaptureController::requestSelectionTranslation(const QString& selected) {
    clearStatusIfTranslating(
        recognition_->requestTranslation(selected.toStdString(), ScreenshotTranslationScope::selection));
}

void ScreenshotCaptureController::retryTranslation() { clearStatusIfTranslating(recognition_->retryTranslation()); }

void ScreenshotCaptureController::finishTranslation(const Uuid& requestID,
                                                    PersistenceResult<ScreenshotTranslationResult> result) {
    if (!recognition_->isCurrentTranslation(requestID)) {
        return;
    }
    restoreTranslationPanelLevel();
    recognition_->finishTranslation(requestID, std::move(result));
}

// The system may show its language download in front of the overlay; the save dialog's
// lowering lets it.
void ScreenshotCaptureController::setPreparingTranslationLanguages(bool preparing) {
    if (!preparing) {
        restoreTranslationPanelLevel();
        return;
    }
    if (translationPreviousPanelLevel_ || !panelOpen_) {
        return;
    }
    translationPreviousPanelLevel_ = !export_->lowersOverlay();
    deps_.panel->setRaisedLevel(false);
}

void ScreenshotCaptureController::restoreTranslationPanelLevel() {
    const std::optional<bool> raised = std::exchange(translationPreviousPanelLevel_, std::nullopt);
    if (!raised || !panelOpen_) {
        return;
    }
    deps_.panel->setRaisedLevel(*raised);
    if (*raised) {
        deps_.panel->restore();
    }
}

} // namespace tavrilune

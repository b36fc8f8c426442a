#include "app/platform/QtStrings.h"
#include <algorithm>

#include <QLocale>

#include "app/capture/render/ScreenshotRenderer.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/clipboard/ClipboardCoordinator.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/platform/TextRecognizer.h"
#include "app/platform/TranslationBackend.h"
#include "app/state/CancellationCheck.h"

namespace tavrilune {

namespace {

constexpr const char* kUnreadableSelectionText = "无法读取当前截图选区。";
constexpr const char* kRecognitionFailedPrefix = "文字识别失败：";
constexpr const char* kTranscriptCopiedText = "已复制 OCR 全文";
constexpr const char* kSelectionCopiedText = "已复制所选文字";
constexpr const char* kTranslationCopiedText = "已复制中文译文";
// There is no on-device translator on Linux.
constexpr const char* kNoTranslatorText = "当前构建未提供离线翻译。";
constexpr const char* kTranslationFailedPrefix = "翻译失败：";

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

} // namespace

std::vector<std::string> ScreenshotCaptureController::preferredOCRLocales() {
    std::vector<std::string> locales{"en-US", "zh-Hans"};
    for (const QString& language : QLocale::system().uiLanguages()) {
        std::string identifier = language.toStdString();
        if (std::find(locales.begin(), locales.end(), identifier) == locales.end()) {
            locales.push_back(std::move(identifier));
        }
    }
    return locales;
}

void ScreenshotCaptureController::toggleOCR() {
    if (phase_ != CaptureInteractionState::annotating || !selection_->rect()) {
        return;
    }
    if (isOCRPresented_) {
        closeOCR();
        return;
    }
    if (!document_->commitTextDraft()) {
        return;
    }
    stopColorPicker(false);
    setShowRecordPopover(false);
    hideRecordSettingsPanel();
    setStatusMessage(std::nullopt);
    if (ocrSelection_ != selection_->rect()) {
        invalidateOCRCache();
    }
    setOCRPresented(true);
    // A failed recognition shows again; only a retry repeats it.
    if (ocrState_.kind == ScreenshotOCRState::Case::idle) {
        startOCRRecognition();
    }
    deps_.cursors->set(CaptureCursor::arrow);
}

// A finished translation and the recognition stay for the next opening.
void ScreenshotCaptureController::closeOCR() {
    setOCRPresented(false);
    if (translationState_.kind == ScreenshotTranslationState::Case::translating) {
        setTranslation(std::nullopt, translationResult_, ScreenshotTranslationState::idle());
    }
    restoreTranslationPanelLevel();
    setHoverTarget({});
    dragSession_.reset();
    applyCursor({}, false);
}

void ScreenshotCaptureController::retryOCR() {
    if (phase_ != CaptureInteractionState::annotating || !selection_->rect()) {
        return;
    }
    setOCRPresented(true);
    startOCRRecognition();
}

void ScreenshotCaptureController::invalidateOCRCache() {
    cancelOCRTask();
    ocrRequestID_ = QUuid::createUuid();
    ocrSelection_.reset();
    setOCRResult(std::nullopt);
    setOCRState(ScreenshotOCRState::idle());
    setOCRPresented(false);
    setTranslation(std::nullopt, std::nullopt, ScreenshotTranslationState::idle());
    restoreTranslationPanelLevel();
}

void ScreenshotCaptureController::cancelOCRTask() {
    if (ocrTask_) {
        ocrTask_->request_stop();
        ocrTask_.reset();
    }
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
    cancelOCRTask();
    const QUuid requestID = QUuid::createUuid();
    ocrRequestID_ = requestID;
    setOCRResult(std::nullopt);
    setTranslation(std::nullopt, std::nullopt, ScreenshotTranslationState::idle());
    QImage image = recognitionImage();
    if (image.isNull()) {
        setOCRState(ScreenshotOCRState::failed(kUnreadableSelectionText));
        return;
    }
    const ScreenshotRect selection = *selection_->rect();
    ocrSelection_ = selection;
    setOCRState(ScreenshotOCRState::recognizing());
    if (!deps_.textRecognizer) {
        setOCRState(
            ScreenshotOCRState::failed(kRecognitionFailedPrefix + ScreenshotOCRError::unsupported().description()));
        return;
    }
    auto task = std::make_shared<std::stop_source>();
    ocrTask_ = task;
    deps_.textRecognizer->recognize(std::move(image), preferredOCRLocales(), task->get_token(),
                                    [this, alive = alive_, task, sessionID = captureSessionID_, requestID,
                                     selection](PersistenceResult<ScreenshotOCRResult> outcome) {
                                        if (*alive) {
                                            finishOCRRecognition(task, sessionID, requestID, selection,
                                                                 std::move(outcome));
                                        }
                                    });
}

// An answer counts only for the recognition, session and selection it was asked for.
void ScreenshotCaptureController::finishOCRRecognition(const std::shared_ptr<std::stop_source>& task,
                                                       const QUuid& sessionID, const QUuid& requestID,
                                                       const ScreenshotRect& selection,
                                                       PersistenceResult<ScreenshotOCRResult> outcome) {
    if (task->stop_requested() || captureSessionID_ != sessionID || ocrRequestID_ != requestID ||
        ocrSelection_ != selection) {
        return;
    }
    if (!outcome.succeeded() && isCancellation(outcome.error())) {
        return;
    }
    ocrTask_.reset();
    if (!outcome.succeeded()) {
        log(DiagnosticLogLevel::warn, "ocr failed=" + describeFailure(outcome.error()));
        setOCRResult(std::nullopt);
        setOCRState(ScreenshotOCRState::failed(kRecognitionFailedPrefix + describeFailure(outcome.error())));
        return;
    }
    ScreenshotOCRResult result = std::move(outcome).value();
    const bool empty = result.transcript.empty();
    setOCRResult(std::move(result));
    setOCRState(empty ? ScreenshotOCRState::empty() : ScreenshotOCRState::ready());
}

void ScreenshotCaptureController::copyText(const std::string& text, std::string copiedMessage) {
    const bool written =
        deps_.outputs.clipboard &&
        deps_.outputs.clipboard->writeString(text, ClipboardWritePolicy::ingestOnce(ClipboardPayload::text(text)));
    setStatusMessage(written ? std::move(copiedMessage) : std::string(clipboardRefusedText));
}

void ScreenshotCaptureController::copyOCRTranscript() {
    if (ocrResult_ && !ocrResult_->transcript.empty()) {
        copyText(ocrResult_->transcript, kTranscriptCopiedText);
    }
}

void ScreenshotCaptureController::copyOCRSelection(const QString& selected) {
    if (selected.trimmed().isEmpty()) {
        return;
    }
    copyText(selected.toStdString(), kSelectionCopiedText);
}

void ScreenshotCaptureController::copyTranslation() {
    if (translationResult_ && !translationResult_->translatedText.empty()) {
        copyText(translationResult_->translatedText, kTranslationCopiedText);
    }
}

bool ScreenshotCaptureController::translationAvailable() const {
    return deps_.translation && deps_.translation->isAvailable();
}

// The request is only published: the overlay's translation host runs it.
void ScreenshotCaptureController::requestTranslation(const std::string& requested, ScreenshotTranslationScope scope) {
    if (!translationAvailable()) {
        setTranslation(translationRequest_, translationResult_, ScreenshotTranslationState::failed(kNoTranslatorText));
        return;
    }
    if (translationState_.kind == ScreenshotTranslationState::Case::translating) {
        return;
    }
    std::string source = trimmed(requested);
    if (source.empty()) {
        return;
    }
    ScreenshotTranslationRequest request{
        newID(), std::move(source), scope, ScreenshotTranslationPair{{"en"}, {"zh-Hans"}}, {}};
    setTranslation(std::move(request), std::nullopt, ScreenshotTranslationState::translating(scope));
    setStatusMessage(std::nullopt);
}

void ScreenshotCaptureController::requestFullTranslation() {
    if (ocrResult_ && !ocrResult_->transcript.empty()) {
        requestTranslation(ocrResult_->transcript, ScreenshotTranslationScope::fullTranscript);
    }
}

void ScreenshotCaptureController::requestSelectionTranslation(const QString& selected) {
    requestTranslation(selected.toStdString(), ScreenshotTranslationScope::selection);
}

void ScreenshotCaptureController::retryTranslation() {
    if (translationRequest_) {
        const ScreenshotTranslationRequest current = *translationRequest_;
        requestTranslation(current.text, current.scope);
    }
}

// The request stays published; the host runs a request only while it is translating.
void ScreenshotCaptureController::finishTranslation(const Uuid& requestID,
                                                    PersistenceResult<ScreenshotTranslationResult> result) {
    if (!translationRequest_ || translationRequest_->id != requestID) {
        return;
    }
    restoreTranslationPanelLevel();
    if (!result.succeeded()) {
        setTranslation(translationRequest_, std::nullopt,
                       ScreenshotTranslationState::failed(kTranslationFailedPrefix + describeFailure(result.error())));
        return;
    }
    ScreenshotTranslationResult translated = std::move(result).value();
    const ScreenshotTranslationScope scope = translated.scope;
    setTranslation(translationRequest_, std::move(translated), ScreenshotTranslationState::ready(scope));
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

void ScreenshotCaptureController::setOCRState(ScreenshotOCRState state) {
    if (!(ocrState_ == state)) {
        ocrState_ = std::move(state);
        Q_EMIT ocrStateChanged();
    }
}

void ScreenshotCaptureController::setOCRResult(std::optional<ScreenshotOCRResult> result) {
    if (ocrResult_ != result) {
        ocrResult_ = std::move(result);
        Q_EMIT ocrResultChanged();
    }
}

void ScreenshotCaptureController::setTranslation(std::optional<ScreenshotTranslationRequest> request,
                                                 std::optional<ScreenshotTranslationResult> result,
                                                 ScreenshotTranslationState state) {
    if (translationRequest_ == request && translationResult_ == result && translationState_ == state) {
        return;
    }
    translationRequest_ = std::move(request);
    translationResult_ = std::move(result);
    translationState_ = std::move(state);
    Q_EMIT translationChanged();
}

QString ScreenshotCaptureController::ocrStateName() const {
    switch (ocrState_.kind) {
    case ScreenshotOCRState::Case::idle: return QStringLiteral("idle");
    case ScreenshotOCRState::Case::recognizing: return QStringLiteral("recognizing");
    case ScreenshotOCRState::Case::ready: return QStringLiteral("ready");
    case ScreenshotOCRState::Case::empty: return QStringLiteral("empty");
    case ScreenshotOCRState::Case::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

QString ScreenshotCaptureController::ocrFailureMessage() const { return qString(ocrState_.text); }

QString ScreenshotCaptureController::ocrTranscriptText() const {
    return ocrResult_ ? qString(ocrResult_->transcript) : QString();
}

QString ScreenshotCaptureController::translationStateName() const {
    switch (translationState_.kind) {
    case ScreenshotTranslationState::Case::idle: return QStringLiteral("idle");
    case ScreenshotTranslationState::Case::translating: return QStringLiteral("translating");
    case ScreenshotTranslationState::Case::ready: return QStringLiteral("ready");
    case ScreenshotTranslationState::Case::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

QString ScreenshotCaptureController::translationScopeName() const {
    return translationState_.scope == ScreenshotTranslationScope::fullTranscript ? QStringLiteral("fullTranscript")
                                                                                 : QStringLiteral("selection");
}

QString ScreenshotCaptureController::translationFailureMessage() const { return qString(translationState_.text); }

QString ScreenshotCaptureController::translatedText() const {
    return translationResult_ ? qString(translationResult_->translatedText) : QString();
}

QString ScreenshotCaptureController::translationSourceText() const {
    return translationResult_ ? qString(translationResult_->sourceText) : QString();
}

} // namespace tavrilune

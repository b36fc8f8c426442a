#include "app/capture/session/ScreenshotRecognition.h"

#include <algorithm>

#include <QLocale>

#include "app/persistence/PersistenceFailureText.h"
#include "app/platform/QtStrings.h"
#include "app/platform/TextRecognizer.h"
#include "app/platform/TranslationBackend.h"
#include "app/state/CancellationCheck.h"

namespace tavrilune {

namespace {

constexpr const char* kUnreadableSelectionText = "无法读取当前截图选区。";
constexpr const char* kRecognitionFailedPrefix = "文字识别失败：";
// There is no on-device translator on Linux.
constexpr const char* kNoTranslatorText = "当前构建未提供离线翻译。";
constexpr const char* kTranslationFailedPrefix = "翻译失败：";

} // namespace

ScreenshotRecognition::ScreenshotRecognition(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {}

ScreenshotRecognition::~ScreenshotRecognition() {
    *alive_ = false;
    stop();
    stopPreparing();
}

std::vector<std::string> ScreenshotRecognition::preferredLocales() {
    std::vector<std::string> locales{"en-US", "zh-Hans"};
    for (const QString& language : QLocale::system().uiLanguages()) {
        std::string identifier = language.toStdString();
        if (std::find(locales.begin(), locales.end(), identifier) == locales.end()) {
            locales.push_back(std::move(identifier));
        }
    }
    return locales;
}

void ScreenshotRecognition::setPresented(bool presented) {
    if (presented_ != presented) {
        presented_ = presented;
        Q_EMIT presentedChanged();
    }
}

void ScreenshotRecognition::stop() {
    if (task_) {
        task_->request_stop();
        task_.reset();
    }
}

void ScreenshotRecognition::reset() {
    stop();
    requestID_ = QUuid::createUuid();
    selection_.reset();
    setResult(std::nullopt);
    setState(ScreenshotOCRState::idle());
    setPresented(false);
    setTranslation(std::nullopt, std::nullopt, ScreenshotTranslationState::idle());
}

void ScreenshotRecognition::prepareRecognizer() {
    preparation_.request_stop();
    if (!deps_.recognizer) {
        return;
    }
    preparation_ = std::stop_source();
    recognizedSincePreparing_ = false;
    deps_.recognizer->prepare(preferredLocales(), preparation_.get_token(), {});
}

void ScreenshotRecognition::stopPreparing() {
    stopLoading();
    if (deps_.recognizer && !std::exchange(recognizedSincePreparing_, true)) {
        deps_.recognizer->releaseIdle();
    }
}

void ScreenshotRecognition::recognize(QImage image, const ScreenshotRect& selection) {
    stop();
    const QUuid requestID = QUuid::createUuid();
    requestID_ = requestID;
    setResult(std::nullopt);
    setTranslation(std::nullopt, std::nullopt, ScreenshotTranslationState::idle());
    if (image.isNull()) {
        setState(ScreenshotOCRState::failed(kUnreadableSelectionText));
        return;
    }
    selection_ = selection;
    setState(ScreenshotOCRState::recognizing());
    if (!deps_.recognizer) {
        setState(
            ScreenshotOCRState::failed(kRecognitionFailedPrefix + ScreenshotOCRError::unsupported().description()));
        return;
    }
    auto task = std::make_shared<std::stop_source>();
    task_ = task;
    recognizedSincePreparing_ = true;
    deps_.recognizer->recognize(
        std::move(image), preferredLocales(), task->get_token(),
        [this, alive = alive_, task, requestID, selection](PersistenceResult<ScreenshotOCRResult> outcome) {
            if (*alive) {
                finishRecognition(task, requestID, selection, std::move(outcome));
            }
        });
}

// An answer counts only for the recognition and selection it was asked for.
void ScreenshotRecognition::finishRecognition(const std::shared_ptr<std::stop_source>& task, const QUuid& requestID,
                                              const ScreenshotRect& selection,
                                              PersistenceResult<ScreenshotOCRResult> outcome) {
    if (task->stop_requested() || requestID_ != requestID || selection_ != selection) {
        return;
    }
    if (!outcome.succeeded() && isCancellation(outcome.error())) {
        return;
    }
    task_.reset();
    if (!outcome.succeeded()) {
        if (deps_.log) {
            deps_.log(DiagnosticLogLevel::warn, "ocr failed=" + diagnosticFailureText(outcome.error()));
        }
        setResult(std::nullopt);
        setState(ScreenshotOCRState::failed(kRecognitionFailedPrefix + describeFailure(outcome.error())));
        return;
    }
    ScreenshotOCRResult result = std::move(outcome).value();
    const bool empty = result.transcript.empty();
    setResult(std::move(result));
    setState(empty ? ScreenshotOCRState::empty() : ScreenshotOCRState::ready());
}

bool ScreenshotRecognition::translationAvailable() const {
    return deps_.translation && deps_.translation->isAvailable();
}

bool ScreenshotRecognition::requestTranslation(const std::string& text, ScreenshotTranslationScope scope) {
    if (!translationAvailable()) {
        setTranslation(translationRequest_, translationResult_, ScreenshotTranslationState::failed(kNoTranslatorText));
        return false;
    }
    if (translationState_.kind == ScreenshotTranslationState::Case::translating) {
        return false;
    }
    std::string source = QString::fromStdString(text).trimmed().toStdString();
    if (source.empty()) {
        return false;
    }
    ScreenshotTranslationRequest request{
        deps_.uuids->next(), std::move(source), scope, ScreenshotTranslationPair{{"en"}, {"zh-Hans"}}, {}};
    setTranslation(std::move(request), std::nullopt, ScreenshotTranslationState::translating(scope));
    return true;
}

bool ScreenshotRecognition::requestFullTranslation() {
    if (!result_ || result_->transcript.empty()) {
        return false;
    }
    return requestTranslation(result_->transcript, ScreenshotTranslationScope::fullTranscript);
}

bool ScreenshotRecognition::retryTranslation() {
    if (!translationRequest_) {
        return false;
    }
    const ScreenshotTranslationRequest current = *translationRequest_;
    return requestTranslation(current.text, current.scope);
}

void ScreenshotRecognition::dropPendingTranslation() {
    if (translationState_.kind == ScreenshotTranslationState::Case::translating) {
        setTranslation(std::nullopt, translationResult_, ScreenshotTranslationState::idle());
    }
}

bool ScreenshotRecognition::isCurrentTranslation(const Uuid& requestID) const {
    return translationRequest_ && translationRequest_->id == requestID;
}

// The request stays published; the host runs a request only while it is translating.
void ScreenshotRecognition::finishTranslation(const Uuid& requestID,
                                              PersistenceResult<ScreenshotTranslationResult> result) {
    if (!isCurrentTranslation(requestID)) {
        return;
    }
    if (!result.succeeded()) {
        setTranslation(translationRequest_, std::nullopt,
                       ScreenshotTranslationState::failed(kTranslationFailedPrefix + describeFailure(result.error())));
        return;
    }
    ScreenshotTranslationResult translated = std::move(result).value();
    const ScreenshotTranslationScope scope = translated.scope;
    setTranslation(translationRequest_, std::move(translated), ScreenshotTranslationState::ready(scope));
}

void ScreenshotRecognition::setState(ScreenshotOCRState state) {
    if (!(state_ == state)) {
        state_ = std::move(state);
        Q_EMIT stateChanged();
    }
}

void ScreenshotRecognition::setResult(std::optional<ScreenshotOCRResult> result) {
    if (result_ != result) {
        result_ = std::move(result);
        Q_EMIT resultChanged();
    }
}

void ScreenshotRecognition::setTranslation(std::optional<ScreenshotTranslationRequest> request,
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

QString ScreenshotRecognition::stateName() const {
    switch (state_.kind) {
    case ScreenshotOCRState::Case::idle: return QStringLiteral("idle");
    case ScreenshotOCRState::Case::recognizing: return QStringLiteral("recognizing");
    case ScreenshotOCRState::Case::ready: return QStringLiteral("ready");
    case ScreenshotOCRState::Case::empty: return QStringLiteral("empty");
    case ScreenshotOCRState::Case::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

QString ScreenshotRecognition::failureMessage() const { return qString(state_.text); }

QString ScreenshotRecognition::transcriptText() const { return result_ ? qString(result_->transcript) : QString(); }

QString ScreenshotRecognition::translationStateName() const {
    switch (translationState_.kind) {
    case ScreenshotTranslationState::Case::idle: return QStringLiteral("idle");
    case ScreenshotTranslationState::Case::translating: return QStringLiteral("translating");
    case ScreenshotTranslationState::Case::ready: return QStringLiteral("ready");
    case ScreenshotTranslationState::Case::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

QString ScreenshotRecognition::translationScopeName() const {
    return translationState_.scope == ScreenshotTranslationScope::fullTranscript ? QStringLiteral("fullTranscript")
                                                                                 : QStringLiteral("selection");
}

QString ScreenshotRecognition::translationFailureMessage() const { return qString(translationState_.text); }

QString ScreenshotRecognition::translatedText() const {
    return translationResult_ ? qString(translationResult_->translatedText) : QString();
}

QString ScreenshotRecognition::translationSourceText() const {
    return translationResult_ ? qString(translationResult_->sourceText) : QString();
}

} // namespace tavrilune

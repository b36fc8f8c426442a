#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QObject>
#include <QString>
#include <QUuid>

#include "app/persistence/PersistenceResult.h"
#include "app/platform/ScreenshotOCR.h"
#include "app/platform/ScreenshotTranslation.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/support/Uuid.h"

namespace tavrilune {

class TextRecognizer;
class TranslationBackend;

// The text of a capture's selection: whether its panel is shown, the recognition of the
// selection's pixels with its state and result (the analysis the live text lays over the
// selection), and the translation of that text. A recognition is kept for its selection
// until it is dropped; an answer counts only for the recognition it was asked for.
// Translations are only published here: the overlay's translation host runs the request
// and hands its answer back. Main thread only.
class ScreenshotRecognition final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool presented READ presented NOTIFY presentedChanged FINAL)
    // "idle", "recognizing", "ready", "empty" or "failed"; the failure's whole message; the
    // recognised text.
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString transcript READ transcriptText NOTIFY resultChanged FINAL)
    // "idle", "translating", "ready" or "failed"; the scope of the first two ("selection"
    // or "fullTranscript"); the failure's message; the translated text and what it was
    // made of.
    Q_PROPERTY(QString translationState READ translationStateName NOTIFY translationChanged FINAL)
    Q_PROPERTY(QString translationScope READ translationScopeName NOTIFY translationChanged FINAL)
    Q_PROPERTY(QString translationFailureMessage READ translationFailureMessage NOTIFY translationChanged FINAL)
    Q_PROPERTY(QString translatedText READ translatedText NOTIFY translationChanged FINAL)
    Q_PROPERTY(QString translationSourceText READ translationSourceText NOTIFY translationChanged FINAL)
    // Whether this build can translate at all.
    Q_PROPERTY(bool translationAvailable READ translationAvailable CONSTANT FINAL)

public:
    using LogSink = std::function<void(DiagnosticLogLevel, std::string_view message)>;

    struct Dependencies {
        // None fails every recognition as unsupported.
        std::shared_ptr<TextRecognizer> recognizer;
        // None, like an unavailable one, refuses every translation.
        std::shared_ptr<TranslationBackend> translation;
        std::shared_ptr<UuidSource> uuids;
        LogSink log;
    };

    explicit ScreenshotRecognition(Dependencies dependencies, QObject* parent = nullptr);
    ~ScreenshotRecognition() override;

    // "en-US", "zh-Hans", then the system's languages, each once.
    static std::vector<std::string> preferredLocales();

    bool presented() const { return presented_; }
    void setPresented(bool presented);

    const ScreenshotOCRState& state() const { return state_; }
    const std::optional<ScreenshotOCRResult>& result() const { return result_; }
    // The selection the recognition belongs to; none before one starts.
    const std::optional<ScreenshotRect>& selection() const { return selection_; }
    bool isRunning() const { return task_ != nullptr; }

    // Recognises `image`, the pixels of `selection`, in place of anything earlier; a null
    // image fails at once as unreadable.
    void recognize(QImage image, const ScreenshotRect& selection);
    // Stops the running recognition; its answer is dropped.
    void stop();
    // Forgets the recognition and the translation, and hides the panel.
    void reset();
    // Has the recognizer load what recognising the preferred locales needs, so that the
    // first recognition need not wait for it.
    void prepareRecognizer();
    // Loads nothing more of what prepareRecognizer asked for; when nothing was recognised
    // since, has the recognizer let go of what it holds, which a session that read no
    // text leaves nothing of.
    void stopPreparing();
    // Loads nothing more of what prepareRecognizer asked for and keeps what is loaded.
    void stopLoading() { preparation_.request_stop(); }

    const std::optional<ScreenshotTranslationRequest>& translationRequest() const { return translationRequest_; }
    const std::optional<ScreenshotTranslationResult>& translationResult() const { return translationResult_; }
    const ScreenshotTranslationState& translationState() const { return translationState_; }
    bool translationAvailable() const;
    // What the overlay's translation host runs the published requests with.
    const std::shared_ptr<TranslationBackend>& translationBackend() const { return deps_.translation; }

    // Publishes a request for the trimmed `text`; true when one went out. Unavailable
    // translation fails instead; blank text, or one still translating, changes nothing.
    bool requestTranslation(const std::string& text, ScreenshotTranslationScope scope);
    // The whole transcript, when there is one.
    bool requestFullTranslation();
    // The current request again.
    bool retryTranslation();
    // Drops a request still translating; a finished translation stays.
    void dropPendingTranslation();
    bool isCurrentTranslation(const Uuid& requestID) const;
    // The host's answer for a request; nothing unless it is the current one.
    void finishTranslation(const Uuid& requestID, PersistenceResult<ScreenshotTranslationResult> result);

    QString stateName() const;
    QString failureMessage() const;
    QString transcriptText() const;
    QString translationStateName() const;
    QString translationScopeName() const;
    QString translationFailureMessage() const;
    QString translatedText() const;
    QString translationSourceText() const;

Q_SIGNALS:
    void presentedChanged();
    void stateChanged();
    void resultChanged();
    void translationChanged();

private:
    void finishRecognition(const std::shared_ptr<std::stop_source>& task, const QUuid& requestID,
                           const ScreenshotRect& selection, PersistenceResult<ScreenshotOCRResult> outcome);
    void setState(ScreenshotOCRState state);
    void setResult(std::optional<ScreenshotOCRResult> result);
    void setTranslation(std::optional<ScreenshotTranslationRequest> request,
                        std::optional<ScreenshotTranslationResult> result, ScreenshotTranslationState state);

    Dependencies deps_;
    bool presented_ = false;
    ScreenshotOCRState state_;
    std::optional<ScreenshotOCRResult> result_;
    std::optional<ScreenshotRect> selection_;
    // The running recognition; stopping it drops its answer.
    std::shared_ptr<std::stop_source> task_;
    std::stop_source preparation_;
    // A recognition was asked for since the recognizer was last prepared.
    bool recognizedSincePreparing_ = false;
    QUuid requestID_ = QUuid::createUuid();
    std::optional<ScreenshotTranslationRequest> translationRequest_;
    std::optional<ScreenshotTranslationResult> translationResult_;
    ScreenshotTranslationState translationState_;
    // Keeps answers arriving after the part has gone from touching it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tavrilune

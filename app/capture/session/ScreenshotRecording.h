#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include "app/capture/recording/ScreenRecordInputOverlay.h"
#include "app/capture/recording/ScreenRecordSession.h"
#include "app/capture/session/RecordingHost.h"
#include "app/capture/session/RecordingTask.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/persistence/PersistenceResult.h"
#include "app/platform/DialogPresentation.h"
#include "app/platform/Scheduler.h"
#include "app/platform/ScreenshotCapture.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/recording/ScreenRecordCameraTrack.h"
#include "core/recording/ScreenRecordSettings.h"
#include "core/support/MainExecutor.h"
#include "media/module/AudioCapture.h"

namespace tavrilune {

class Clock;
class FileDialogs;
class FileReveal;
class FileSystem;
class UuidSource;

// One recording of a capture session's selection, from its settings popover and the start
// button to the file the user keeps: edit the draft, prepare, count down, record, stop, ask
// for the place, run the zoom pass, export and save, and what each way out (the HUD's stop
// and cancel, the keys, the end of the program) does at each of these steps. It also holds
// what the overlay and the HUD show of it: whether the settings popover is open, the
// countdown, the seconds recorded, left and configured, and the HUD's status line made of
// them and the capture's phase (with the status message while exporting). It reaches the
// session only through its `RecordingHost`. Main thread only.
class ScreenshotRecording final : public QObject {
    Q_OBJECT
    // The record settings are open; the session's pointer handling pauses meanwhile.
    Q_PROPERTY(bool popoverShown READ popoverShown NOTIFY popoverShownChanged FINAL)
    Q_PROPERTY(QString hudStatus READ hudStatusText NOTIFY hudStatusChanged FINAL)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY progressChanged FINAL)
    Q_PROPERTY(double remaining READ remaining NOTIFY progressChanged FINAL)
    Q_PROPERTY(double totalDuration READ totalDuration NOTIFY progressChanged FINAL)

public:
    using LogSink = std::function<void(DiagnosticLogLevel, std::string_view message)>;
    using Runner = std::function<void(std::function<void()>)>;
    // Re-renders a recording along a camera track with its overlays into `output`,
    // blocking, stopping at the token.
    using ZoomRenderer = std::function<void(
        const std::filesystem::path& input, const std::filesystem::path& output, const ScreenRecordCameraTrack& track,
        const ScreenRecordAutoZoomSource& source, const std::function<void(double)>& onProgress, std::stop_token stop)>;

    struct Dependencies {
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<MainExecutor> mainExecutor;
        // The export's and the zoom's work, and deleting discarded recordings.
        Runner runDetached;
        // Category screenshot.
        LogSink log;
        std::shared_ptr<UuidSource> uuids;
        std::shared_ptr<PanelDesktop> desktop;
        // Click and key overlays handed to every session.
        std::shared_ptr<ScreenRecordInputOverlay> recordOverlay;
        // A new recording session; none refuses every recording.
        std::function<std::unique_ptr<ScreenRecordSession>()> makeRecordSession;
        // The save dialog, the files written and the clock that names them.
        std::shared_ptr<FileDialogs> fileDialogs;
        std::shared_ptr<FileSystem> fileSystem;
        std::shared_ptr<const Clock> clock;
        // Shows a finished recording in the file browser.
        std::shared_ptr<FileReveal> fileReveal;
        // The desktop's Movies folder, below which recordings go by default.
        std::function<std::filesystem::path()> moviesFolder;
        // None leaves every recording unzoomed.
        ZoomRenderer renderAutoZoom;
        // A number below `count`, evenly spread.
        std::function<std::size_t(std::size_t count)> randomIndex;
        // The private folder of recording temporaries.
        std::function<std::filesystem::path()> recordingTemporaryFolder;
        // Whether a microphone answers; none refuses.
        std::function<QCoro::Task<bool>()> requestMicrophoneAccess;
    };

    // A part that only shows, without a session to record in.
    explicit ScreenshotRecording(QObject* parent = nullptr) : QObject(parent) {}
    ScreenshotRecording(Dependencies dependencies, RecordingHost& host, QObject* parent = nullptr);
    // A save dialog still open is closed without an answer.
    ~ScreenshotRecording() override;

    // What the overlay and the HUD show.
    bool popoverShown() const { return popoverShown_; }
    // The number the countdown shows; none before it starts counting and after it ends.
    std::optional<int> countdownValue() const { return countdownValue_; }
    double elapsed() const { return elapsed_; }
    double remaining() const { return remaining_; }
    double totalDuration() const { return totalDuration_; }
    CaptureInteractionState phase() const { return phase_; }
    std::string hudStatus() const;
    QString hudStatusText() const { return QString::fromStdString(hudStatus()); }
    // The finished recording wanted its keys shown but no key capture was available.
    bool keyHUDUnavailable() const { return keyHUDUnavailable_; }
    void setKeyHUDUnavailable(bool unavailable) { keyHUDUnavailable_ = unavailable; }
    // A sound source the recording was asked to take gives nothing: the status line says
    // so while it records. Cleared for each new recording.
    void setAudioUnavailable(AudioSource source);
    void clearAudioUnavailable();

    // Each signals only a change.
    void setPopoverShown(bool shown);
    void setCountdownValue(std::optional<int> value);
    void setProgress(double elapsed, double remaining, double total);
    // The capture's phase and status message, which the status line follows.
    void setPhase(CaptureInteractionState phase);
    void setStatusMessage(std::optional<std::string> message);

    // The record settings popover beside the selection. Its draft starts from the stored
    // settings; the sound and zoom choices are stored at once, the rest only by the start.
    void openPopover();
    void closePopover();
    const ScreenRecordSettings& draft() const { return draft_; }
    void setDraft(ScreenRecordSettings draft);
    // Sets one field of the draft; the recording settings table says whether the stored
    // settings take it at once too.
    template <auto field, typename Value>
    void setDraftField(Value value);
    // The popover's duration: clamped into 1 … 1800 seconds, never rounded.
    void setDuration(double seconds);
    bool showsAutoZoomTip() const { return !draft_.autoZoomEnabled && !draft_.autoZoomTipDismissed; }
    void setAutoZoomEnabled(bool enabled);
    void dismissAutoZoomTip();
    void enableAutoZoomFromTip();
    void setMicrophone(bool on);
    // The selection the popover sizes; none before one is made or without a session.
    std::optional<ScreenshotRect> selectionRect() const;
    // The backing scale of the screen the capture covers; 2 without screens.
    double backingScale() const;

    // The flow. The start records the selection with the draft's settings (countdown,
    // then the session); the HUD's stop keeps what was recorded and exports it, its cancel
    // throws the recording away and ends the capture session.
    void start();
    void stopEarly();
    void cancel();
    // The capture session is cancelled as a whole: the recording goes with it.
    void abandon();
    // The capture session ends: what is left of the recording goes.
    void endWithSession();
    // Deletes a result's temporary files off the main thread, after stopping its zoom.
    void discardResult(const std::optional<ScreenRecordSession::Result>& result);
    bool hasSaveDialog() const { return saveDialog_ != nullptr; }
    // The current recording's identifier and its finished result waiting for export.
    const QUuid& sessionID() const { return sessionID_; }
    const std::optional<ScreenRecordSession::Result>& pendingResult() const { return pendingResult_; }
    // The end of the program: see ScreenshotCapture.
    bool keepAtQuit(std::function<void(RecordingKeptAtQuit)> done);
    void keepAsItStandsAtQuit();
    // Tells the end of the program what became of the recording it waits for: saved at
    // `file`, or else `failure`, by default what the status line now says.
    void answerQuitKeeping(std::optional<std::filesystem::path> file, std::string failure = {});

    // The steps the export takes, by name.
    // Chooses the destination: the recordings folder under a free name, else the dialog.
    void finishExport(const ScreenRecordSettings& settings, const QUuid& sessionID);
    // Checks there is something to export, asks for a destination without `preferredURL`,
    // and starts the export.
    void exportRecordedFrames(ScreenRecordFileFormat format, std::optional<std::filesystem::path> preferredURL,
                              const QUuid& sessionID);
    // The file to export for a recording: a render along the planned camera, or `url`
    // itself when nothing needs rendering or the render failed. Throws only
    // CancellationError, when `task` is cancelled.
    QCoro::Task<std::filesystem::path> applyAutoZoomIfNeeded(std::optional<ScreenRecordAutoZoomSource> source,
                                                             std::filesystem::path url, QUuid sessionID,
                                                             std::shared_ptr<RecordingTask> task);
    // The file an MP4 export installs: the zoomed render, else the temporary MP4 itself.
    QCoro::Task<std::filesystem::path> finishAutoZoom(std::optional<ScreenRecordAutoZoomSource> source,
                                                      std::filesystem::path url, QUuid sessionID,
                                                      std::shared_ptr<RecordingTask> task);
    void cancelAutoZoomPrerender();
    void logAutoZoomPlan(const std::optional<ScreenRecordTelemetry>& telemetry, const ScreenRecordSettings& settings);
    // The seven lines one of which a zoom render shows while it runs.
    static const std::vector<std::string>& autoZoomWaitingLines();
    // The place in `screens` of the screen showing `screenFrame`: the one of that very
    // frame, else the first meeting it.
    static std::optional<std::size_t> screenIndexShowing(const ScreenshotRect& screenFrame,
                                                         const std::vector<PanelScreen>& screens);
    // The stream's identifier of the display showing `screenFrame`: its place in the screen
    // list plus one, the main screen's when no screen shows it (1 without screens).
    static std::uint32_t displayID(const ScreenshotRect& screenFrame, const std::vector<PanelScreen>& screens,
                                   const std::optional<PanelScreen>& mainScreen);

Q_SIGNALS:
    void popoverShownChanged();
    void countdownValueChanged();
    void progressChanged();
    void hudStatusChanged();
    void phaseChanged();
    void draftChanged();
    // The selection or the captured screen changed: the popover's header and estimate follow.
    void regionChanged();

private:
    struct Attempt;
    struct Export;
    struct AutoZoomPrerender;

    // Prepare, count down, record, hand over.
    static QCoro::Task<> runPrepare(QPointer<ScreenshotRecording> self, std::shared_ptr<RecordingTask> task,
                                    Attempt attempt);
    QCoro::Task<ScreenRecordSession::Result> startSession(const Attempt& attempt);
    static QCoro::Task<> countDown(QPointer<ScreenshotRecording> self, std::shared_ptr<RecordingTask> task,
                                   QUuid sessionID);
    void beginRecording(double duration);
    void handOver(ScreenRecordSession::Result result, const Attempt& attempt);
    void failPrepare(const std::exception_ptr& error, const Attempt& attempt);
    // Throws CancellationError once `sessionID` is no longer the current recording.
    void checkAttempt(const QUuid& sessionID) const;

    // The destination and the save dialog.
    std::filesystem::path recordingsFolder() const;
    // `folder`/"<stem>.<extension>" for the timestamped name, with "-2", "-3"... until no
    // file has it: an automatic name never replaces the user's earlier recording.
    std::filesystem::path freeRecordingName(const std::filesystem::path& folder, std::string_view extension,
                                            std::string_view tail = {},
                                            const std::optional<std::filesystem::path>& taken = {}) const;
    void keepAfterFailedFolder(const std::exception_ptr& error);
    static std::string clauseOf(const std::exception_ptr& error);
    static std::filesystem::path keptPathOf(const ScreenRecordSession::Result& result);
    void askForDestination(ScreenRecordSession::Result result, ScreenRecordFileFormat format,
                           std::int64_t framesPerSecond, const QUuid& sessionID);
    void answerSaveDialog(std::uint64_t dialog, const QUuid& sessionID, ScreenRecordSession::Result result,
                          ScreenRecordFileFormat format, std::int64_t framesPerSecond,
                          std::optional<std::filesystem::path> path);
    void backToAnnotating(const char* message);

    // The export.
    void startExport(Export job);
    static QCoro::Task<> runExport(QPointer<ScreenshotRecording> self, std::shared_ptr<RecordingTask> task, Export job);
    // Installs the MP4 (its zoomed render when there is one) at the destination.
    static QCoro::Task<> installMovie(QPointer<ScreenshotRecording> self, std::shared_ptr<RecordingTask> task,
                                      const Export& job, std::optional<std::filesystem::path>& rendered);
    static QCoro::Task<> writeGIF(QPointer<ScreenshotRecording> self, std::shared_ptr<RecordingTask> task,
                                  const Export& job);
    void exportSucceeded(const Export& job);
    void exportFailed(const std::shared_ptr<RecordingTask>& task, const Export& job, const std::exception_ptr& error,
                      const std::optional<std::filesystem::path>& rendered);
    // Says in the status line what `describe` makes of where `kept`, a temporary file or
    // folder a failure keeps, ends up: moved off the main thread into the recordings'
    // folder, out of the temporary folder that is swept of old entries, or left where it
    // was when it cannot move. Nothing once the recording `sessionID` has gone.
    static QCoro::Task<> reportKeptFile(QPointer<ScreenshotRecording> self, QUuid sessionID, std::filesystem::path kept,
                                        std::function<std::string(const std::filesystem::path&)> describe);
    // "prefix" + the fraction in whole percent, from any thread, while the recording is current.
    std::function<void(double)> progressReporter(std::string prefix, const QUuid& sessionID) const;

    // The zoom pass.
    void startAutoZoomPrerender(const QUuid& sessionID);
    static QCoro::Task<> runAutoZoomPrerender(QPointer<ScreenshotRecording> self,
                                              std::shared_ptr<AutoZoomPrerender> prerender,
                                              std::optional<ScreenRecordAutoZoomSource> source,
                                              std::filesystem::path url, QUuid sessionID);

    // The end of the program.
    // The zoom's render is not waited for: the recording is kept as it was taken.
    void dropAutoZoomAtQuit();
    // What was recorded, moved into the recordings folder as it stands.
    RecordingKeptAtQuit keepAsItStands();

    // The popover.
    void storeSettings(const std::function<void(ScreenRecordSettings&)>& change);
    void resizePopover();
    static QCoro::Task<> askForMicrophone(QPointer<ScreenshotRecording> self);

    void log(DiagnosticLogLevel level, std::string_view message) const;

    // What the export and the end of the program both say and make.
    static constexpr const char* exportFailedPrefix = "导出失败：";
    static constexpr const char* keptFilesText = "。临时文件保留在 ";
    static constexpr const char* notKeptText = "录屏未能保存。";
    static constexpr unsigned outputFolderMode = 0700;

    Dependencies deps_;
    RecordingHost* host_ = nullptr;

    // Shown.
    bool popoverShown_ = false;
    std::optional<int> countdownValue_;
    double elapsed_ = 0;
    double remaining_ = 0;
    double totalDuration_ = 5;
    CaptureInteractionState phase_ = CaptureInteractionState::idle;
    std::optional<std::string> statusMessage_;
    bool keyHUDUnavailable_ = false;
    bool systemAudioUnavailable_ = false;
    bool microphoneUnavailable_ = false;

    // The popover's settings, from which a recording starts.
    ScreenRecordSettings draft_;
    // The last microphone question of this run was answered yes.
    bool microphoneAuthorized_ = false;

    // The flow. Every start and every cancel draw a new identifier; each step after a
    // wait compares the one it started with.
    QUuid sessionID_ = QUuid::createUuid();
    std::shared_ptr<RecordingTask> prepareTask_;
    std::shared_ptr<RecordingTask> exportTask_;
    std::shared_ptr<AutoZoomPrerender> autoZoomPrerender_;
    // The zoom render an export waits for.
    std::weak_ptr<AutoZoomPrerender> awaitedPrerender_;
    // Where the export under way writes: an install still to start would replace a file
    // kept there.
    std::optional<std::filesystem::path> exportDestination_;
    std::unique_ptr<ScreenRecordSession> session_;
    std::optional<ScreenRecordSession::Result> pendingResult_;
    // A finished recording's save dialog.
    std::unique_ptr<DialogHandle> saveDialog_;
    // Tells the open save dialog's answer from a rejected one's.
    std::uint64_t saveDialogGeneration_ = 0;
    // Set while the end of the program waits for the recording: it is saved without asking.
    std::function<void(RecordingKeptAtQuit)> quitKeeping_;
    // The recording was kept as it stood at the end of the program: whatever of it still
    // finishes afterwards leaves every file where it is.
    bool keptAsItStoodAtQuit_ = false;
};

template <auto field, typename Value>
void ScreenshotRecording::setDraftField(Value value) {
    ScreenRecordSettings draft = draft_;
    draft.*field = value;
    setDraft(std::move(draft));
    if constexpr (recordDraftWrite<field>() == RecordDraftWrite::atOnce) {
        storeSettings([value](ScreenRecordSettings& stored) { stored.*field = value; });
    }
}

} // namespace tavrilune

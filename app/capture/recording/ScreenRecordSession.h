#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/recording/ScreenRecordAutoZoomSource.h"
#include "core/recording/ScreenRecordGIFPixels.h"
#include "core/recording/ScreenRecordSettings.h"
#include "core/recording/ScreenRecordTelemetry.h"
#include "core/support/Geometry.h"

namespace tavrilune {

class AudioCapture;
enum class AudioSource;
class Clock;
class FileSystem;
class InputEventMonitor;
class MainExecutor;
class RegionFrameSource;
class Scheduler;
class ScreenRecordInputOverlay;
class SerialQueue;
class UuidSource;

// Where a recording stands. The session never counts down itself: the controller does
// before it starts the session.
enum class ScreenRecordSessionState {
    idle,
    preparing,
    countdown,
    recording,
    stopping,
    exporting,
    finished,
    failed,
    cancelled
};

// What a recording session needs of the rest of the program.
struct ScreenRecordServices {
    std::shared_ptr<RegionFrameSource> source;
    std::shared_ptr<AudioCapture> audio;
    std::shared_ptr<InputEventMonitor> input;
    std::shared_ptr<Scheduler> scheduler;
    // Its monotonic seconds are the recording's clock.
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<MainExecutor> mainExecutor;
    // Runs blocking work (sound-server probes, encoder set-up, joining the stream, the
    // sound mixdown) off the main thread.
    std::function<void(std::function<void()>)> runDetached;
    std::shared_ptr<FileSystem> files;
    std::shared_ptr<UuidSource> uuids;
    // The private folder of recording temporaries; created when a recording needs it.
    std::function<std::filesystem::path()> temporaryFolder;
    // Category screenshot.
    std::function<void(DiagnosticLogLevel, std::string_view)> log;
};

// Records one region of one display into a temporary MP4 (frames encoded as they come,
// with a sound track per source) or a spool of GIF frames. `start` returns only when the
// recording has ended; `stopAndExport` and `cancel` end it. Main thread, except the frame
// and sound paths, which reach the session only through its locked frame buffer.
class ScreenRecordSession {
public:
    // What a finished recording left behind, not yet exported. Its files belong to the
    // caller from now on.
    struct Result {
        // The temporary MP4, its sound mixed into one track, when one was written.
        std::optional<std::filesystem::path> mp4TempURL;
        // The spooled GIF frames and their folder.
        std::optional<ScreenRecordFrameSpoolResult> gifSpool;
        // An MP4's on the video's time line; a GIF's as recorded.
        std::optional<ScreenRecordTelemetry> telemetry;
        // For an MP4 with automatic zoom.
        std::optional<ScreenRecordAutoZoomSource> autoZoom;
    };

    class SessionError : public std::runtime_error {
    public:
        enum class Case { streamStartFailed, streamEndedEarly, noDisplay, noFrames, writerStopped };

        static SessionError streamStartFailed(const std::string& message);
        static SessionError streamEndedEarly(const std::string& message, const std::string& recoveryPath);
        static SessionError noDisplay();
        static SessionError noFrames();
        // The writer stopped before the recording's end (`reason`, a sentence: the disk is
        // full); what it wrote is kept at `recoveryPath`, or nowhere when that is empty.
        static SessionError writerStopped(const std::string& reason, const std::string& recoveryPath);

        Case errorCase() const { return case_; }
        // The kept temporary file or folder of streamEndedEarly and writerStopped.
        const std::string& recoveryPath() const { return recoveryPath_; }
        // The same error, its kept file or folder now at `path`.
        SessionError keptAt(const std::string& path) const;
        // What the user reads.
        std::string description() const { return what(); }

    private:
        SessionError(Case errorCase, const std::string& description, std::string recoveryPath = {});
        Case case_;
        std::string recoveryPath_;
        // What the stream or the writer said.
        std::string streamMessage_;
    };

    // Seconds recorded and seconds left, on the main thread.
    using ProgressHandler = std::function<void(double elapsed, double remaining)>;
    // A sound source that was asked for and records nothing (no monitor source, no
    // microphone), on the main thread, once per source and recording.
    using AudioUnavailableHandler = std::function<void(AudioSource)>;

    explicit ScreenRecordSession(ScreenRecordServices services);
    // Cancels what still runs.
    virtual ~ScreenRecordSession();
    ScreenRecordSession(const ScreenRecordSession&) = delete;
    ScreenRecordSession& operator=(const ScreenRecordSession&) = delete;

    // Records `selection` (desktop points, any sign of size) of the screen `screenFrame`
    // shown by display `displayID` of the stream's display list, for the settings'
    // duration. `excludedWindowIDs` are this program's chrome windows, which must stay off
    // the region. Returns the result once the recording has ended; throws SessionError,
    // CancellationError, or the spool's, encoder's or file system's errors as they are.
    virtual QCoro::Task<Result> start(ScreenshotRect selection, Rect screenFrame, std::uint32_t displayID,
                                      std::vector<std::uint32_t> excludedWindowIDs, ScreenRecordSettings settings,
                                      std::shared_ptr<ScreenRecordInputOverlay> overlay, ScreenRecordAccent accent,
                                      ProgressHandler onProgress);
    // Makes the next start get everything ready (the stream and the sound running, the
    // encoder warm) and then wait for releaseStart() before the recording's clock starts:
    // a countdown holds its start so, and the first second is as full as the rest.
    virtual void holdStart();
    virtual void releaseStart();
    // Set before start.
    virtual void setAudioUnavailableHandler(AudioUnavailableHandler handler);
    // Ends the recording and exports what was recorded; returns at once.
    virtual void stopAndExport();
    // Ends the recording without a result; returns at once.
    virtual void cancel();

    ScreenRecordSessionState state() const;
    double elapsed() const;
    double remaining() const;
    bool isRunning() const;
    // The queue frames are processed on.
    const std::shared_ptr<SerialQueue>& sampleQueue() const { return sampleQueue_; }

    struct State;

protected:
    // For doubles that stand in for a session: it never records.
    ScreenRecordSession();

private:
    std::shared_ptr<State> state_;
    // Owned here, so that it is never released on its own worker thread.
    std::shared_ptr<SerialQueue> sampleQueue_;
};

} // namespace tavrilune

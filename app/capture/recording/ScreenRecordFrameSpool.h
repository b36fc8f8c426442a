#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QImage>

#include "core/model/BoundedWorkGate.h"
#include "core/recording/ScreenRecordGIFPixels.h"
#include "core/support/FileSystem.h"
#include "core/support/SerialQueue.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// The frames of a GIF recording, written as raw files into a private folder while the
// recording runs; the GIF is made from them at the end. Frames wait for the spool's
// queue behind `frameGate` (two slots): a slow disk drops frames instead of piling them
// up in memory. The first failure stops all writing and is what finish reports.
class ScreenRecordFrameSpool {
public:
    class SpoolError : public std::runtime_error {
    public:
        enum class Case { writeFailed, noFrames };

        static SpoolError writeFailed(const std::string& message) { return SpoolError(Case::writeFailed, message); }
        static SpoolError noFrames() { return SpoolError(Case::noFrames, "录制未捕获到画面。"); }
        Case errorCase() const { return case_; }
        std::string description() const { return what(); }

    private:
        SpoolError(Case errorCase, const std::string& description)
            : std::runtime_error(description), case_(errorCase) {}
        Case case_;
    };

    // Exactly one of the two is set.
    using FinishCompletion =
        std::function<void(std::optional<ScreenRecordFrameSpoolResult> result, std::exception_ptr error)>;
    // The first failure, as the user reads it (a full disk), and how many frames were
    // written before it; they stay in the folder.
    using WriteFailed = std::function<void(std::string reason, std::int64_t framesWritten)>;

    // Creates "Tavrilune-GIF-<UUID>" (0700) in `temporaryFolder`; throws FileSystemError.
    // `onFailed` is called at most once, on the spool's queue.
    ScreenRecordFrameSpool(FileSystem& files, UuidSource& uuids, const std::filesystem::path& temporaryFolder,
                           WriteFailed onFailed = nullptr);
    ~ScreenRecordFrameSpool();
    ScreenRecordFrameSpool(const ScreenRecordFrameSpool&) = delete;
    ScreenRecordFrameSpool& operator=(const ScreenRecordFrameSpool&) = delete;

    const std::filesystem::path& directory() const { return directory_; }
    BoundedWorkGate& frameGate() { return frameGate_; }

    // A frame for which the caller has taken a slot of frameGate; returns at once. The
    // slot is given back once the frame is written or skipped.
    void appendReserved(QImage image, double presentationTime, double maxEdge);
    // Closes the gate and completes, on the spool's queue, after every frame queued before.
    void finish(FinishCompletion completion);
    // Closes the gate and removes the folder with everything in it.
    void cancel();

private:
    void write(const QImage& image, double presentationTime, double maxEdge);
    void fail(std::exception_ptr error, const std::string& reason);

    FileSystem& files_;
    std::filesystem::path directory_;
    std::vector<ScreenRecordFrameFile> frames_;
    std::exception_ptr firstWriteError_;
    WriteFailed onFailed_;
    bool isFinished_ = false;
    BoundedWorkGate frameGate_{2, true};
    // Last, so that it is destroyed first: its remaining jobs still see every field.
    SerialQueue queue_{"local.tavrilune.screenrecord.gif-spool"};
};

} // namespace tavrilune

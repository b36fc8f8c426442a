#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "app/capture/recording/StoppableDetachedAwaiter.h"
#include "core/recording/ScreenRecordExporter.h"
#include "core/recording/ScreenRecordGIFPixels.h"
#include "core/support/FileSystem.h"
#include "core/support/MainExecutor.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// The exporter's file work on the thread pool, awaited from the main thread. Progress is
// reported on the working thread; a cancelled awaiting task stops the work at its next
// check. The file system and the UUID source must outlive the work and be safe to use
// from another thread.
class ScreenRecordExportJobs {
public:
    struct Services {
        FileSystem& files;
        UuidSource& uuids;
        StoppableDetachedAwaiter<void>::Runner runDetached;
        std::shared_ptr<MainExecutor> mainExecutor;
    };

    explicit ScreenRecordExportJobs(Services services) : services_(std::move(services)) {}

    StoppableDetachedAwaiter<void> installFinishedFileOffMain(std::filesystem::path from, std::filesystem::path to,
                                                              ScreenRecordExporter::Progress onProgress) const;
    // Never fails: a folder that cannot be removed is left.
    StoppableDetachedAwaiter<void> discardSpool(ScreenRecordFrameSpoolResult spool) const;
    StoppableDetachedAwaiter<void> exportGIF(ScreenRecordFrameSpoolResult spool, int fps, std::filesystem::path to,
                                             ScreenRecordExporter::Progress onProgress) const;

private:
    Services services_;
};

} // namespace tavrilune

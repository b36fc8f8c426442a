#include "app/capture/recording/ScreenRecordExportJobs.h"

#include "app/capture/recording/ScreenRecordGIFImage.h"
#include "core/support/CancellationError.h"
#include "media/gif/ScreenRecordGIFExport.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

void checkStop(const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw CancellationError();
    }
}

} // namespace

StoppableDetachedAwaiter<void> ScreenRecordExportJobs::installFinishedFileOffMain(
    fs::path from, fs::path to, ScreenRecordExporter::Progress onProgress) const {
    FileSystem& files = services_.files;
    UuidSource& uuids = services_.uuids;
    return StoppableDetachedAwaiter<void>(services_.runDetached, services_.mainExecutor,
                                          [&files, &uuids, from = std::move(from), to = std::move(to),
                                           onProgress = std::move(onProgress)](std::stop_token stop) {
                                              checkStop(stop);
                                              ScreenRecordExporter::installFinishedFile(files, uuids, from, to,
                                                                                        onProgress, stop);
                                          });
}

StoppableDetachedAwaiter<void> ScreenRecordExportJobs::discardSpool(ScreenRecordFrameSpoolResult spool) const {
    FileSystem& files = services_.files;
    return StoppableDetachedAwaiter<void>(
        services_.runDetached, services_.mainExecutor,
        [&files, directory = spool.directory](std::stop_token) { removeTree(files, directory); });
}

StoppableDetachedAwaiter<void> ScreenRecordExportJobs::exportGIF(ScreenRecordFrameSpoolResult spool, int fps,
                                                                 fs::path to,
                                                                 ScreenRecordExporter::Progress onProgress) const {
    FileSystem& files = services_.files;
    UuidSource& uuids = services_.uuids;
    return StoppableDetachedAwaiter<void>(services_.runDetached, services_.mainExecutor,
                                          [&files, &uuids, spool = std::move(spool), fps, to = std::move(to),
                                           onProgress = std::move(onProgress)](std::stop_token stop) {
                                              checkStop(stop);
                                              ScreenRecordExporter::exportGIF(files, uuids, spool, fps, to, onProgress,
                                                                              ScreenRecordGIFPixels::decodeImageFile,
                                                                              stop);
                                          });
}

} // namespace tavrilune

#include "app/capture/recording/ScreenRecordFrameSpool.h"

#include <fmt/format.h>

#include "app/capture/recording/ScreenRecordGIFImage.h"
#include "core/support/FileErrorText.h"

namespace tavrilune {

namespace fs = std::filesystem;

ScreenRecordFrameSpool::ScreenRecordFrameSpool(FileSystem& files, UuidSource& uuids, const fs::path& temporaryFolder,
                                               WriteFailed onFailed)
    : files_(files),
      directory_(temporaryFolder / ("Tavrilune-GIF-" + uuids.next().uuidString())),
      onFailed_(std::move(onFailed)) {
    files_.createDirectories(directory_, 0700);
}

ScreenRecordFrameSpool::~ScreenRecordFrameSpool() = default;

void ScreenRecordFrameSpool::appendReserved(QImage image, double presentationTime, double maxEdge) {
    queue_.async([this, image = std::move(image), presentationTime, maxEdge] {
        if (!isFinished_ && !firstWriteError_) {
            write(image, presentationTime, maxEdge);
        }
        frameGate_.release();
    });
}

void ScreenRecordFrameSpool::write(const QImage& image, double presentationTime, double maxEdge) {
    const std::optional<ScreenRecordGIFPixels::Prepared> prepared = ScreenRecordGIFPixels::prepare(image, maxEdge);
    if (!prepared) {
        const SpoolError error = SpoolError::writeFailed("无法归一化 GIF 帧。");
        fail(std::make_exception_ptr(error), error.description());
        return;
    }
    const std::string name = fmt::format("{:06d}.raw", frames_.size());
    const fs::path path = directory_ / name;
    const fs::path partial = directory_ / ("." + name + ".tmp");
    // Not synced: a crash loses the recording anyway, and a sync per frame stalls the
    // spool on slow disks.
    try {
        std::unique_ptr<WritableFile> file = files_.createExclusive(partial, 0600);
        file->write(std::string_view(reinterpret_cast<const char*>(prepared->pixels),
                                     static_cast<std::size_t>(prepared->height * prepared->bytesPerRow)));
        file->close();
        files_.moveNoReplace(partial, path);
    } catch (const FileSystemError& error) {
        removeTree(files_, partial);
        removeTree(files_, path);
        fail(std::current_exception(), fileErrorText(error.errorNumber()));
        return;
    }
    frames_.push_back(
        {path, presentationTime, prepared->width, prepared->height, prepared->bytesPerRow, prepared->bitmapInfo});
}

void ScreenRecordFrameSpool::fail(std::exception_ptr error, const std::string& reason) {
    firstWriteError_ = std::move(error);
    if (const WriteFailed onFailed = std::exchange(onFailed_, nullptr)) {
        onFailed(reason, static_cast<std::int64_t>(frames_.size()));
    }
}

void ScreenRecordFrameSpool::finish(FinishCompletion completion) {
    frameGate_.close();
    queue_.async([this, completion = std::move(completion)] {
        isFinished_ = true;
        if (firstWriteError_) {
            completion(std::nullopt, firstWriteError_);
        } else if (frames_.empty()) {
            completion(std::nullopt, std::make_exception_ptr(SpoolError::noFrames()));
        } else {
            completion(ScreenRecordFrameSpoolResult{frames_, directory_}, nullptr);
        }
    });
}

void ScreenRecordFrameSpool::cancel() {
    frameGate_.close();
    queue_.async([this] {
        isFinished_ = true;
        frames_.clear();
        removeTree(files_, directory_);
    });
}

} // namespace tavrilune

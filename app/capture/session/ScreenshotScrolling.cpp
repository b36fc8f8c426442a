#include "app/capture/session/ScreenshotScrolling.h"

#include <algorithm>

namespace tavrilune {

std::string ScreenshotScrolling::hudStatus() const {
    if (stitching_) {
        return "正在拼接…";
    }
    if (stripCount_ <= 1) {
        return "长截图 · 滚动内容";
    }
    return "已捕获 " + std::to_string(stripCount_) + " 段 · 约 " + std::to_string(std::max(estimatedHeight_, 0)) + "px";
}

void ScreenshotScrolling::setProgress(int stripCount, int estimatedHeight) {
    if (stripCount_ == stripCount && estimatedHeight_ == estimatedHeight) {
        return;
    }
    stripCount_ = stripCount;
    estimatedHeight_ = estimatedHeight;
    Q_EMIT progressChanged();
    Q_EMIT hudStatusChanged();
}

void ScreenshotScrolling::setStatusHint(std::optional<std::string> hint) {
    if (statusHint_ != hint) {
        statusHint_ = std::move(hint);
        Q_EMIT statusHintChanged();
    }
}

void ScreenshotScrolling::setPreviewImage(std::optional<QImage> image) {
    if (!image && !previewImage_) {
        return;
    }
    previewImage_ = std::move(image);
    Q_EMIT previewImageChanged();
}

void ScreenshotScrolling::setStitching(bool stitching) {
    if (stitching_ != stitching) {
        stitching_ = stitching;
        Q_EMIT hudStatusChanged();
    }
}

void ScreenshotScrolling::reset() {
    setProgress(0, 0);
    setStatusHint(std::nullopt);
    setPreviewImage(std::nullopt);
}

} // namespace tavrilune

#include "media/ffmpeg/MediaError.h"

extern "C" {
#include <libavutil/error.h>
}

#include <fmt/format.h>

#include "core/support/FileErrorText.h"

namespace tavrilune {

namespace {

// FFmpeg's own codes are four-character tags far outside the errno range.
constexpr int kLargestErrno = 4095;

} // namespace

std::string ffmpegErrorString(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

MediaError::MediaError(const std::string& operation, int code)
    : std::runtime_error(fmt::format("{}: {}", operation, ffmpegErrorString(code))), code_(code) {}

int MediaError::systemError() const {
    const int errorNumber = AVUNERROR(code_);
    return errorNumber > 0 && errorNumber <= kLargestErrno ? errorNumber : 0;
}

std::string MediaError::reason() const {
    if (const int errorNumber = systemError()) {
        return fileErrorText(errorNumber);
    }
    return ffmpegErrorString(code_);
}

std::string MediaError::reasonOr(const char* fallback) const {
    std::string text = reason();
    return text.empty() ? fallback : text;
}

int checkMedia(int result, const char* operation) {
    if (result < 0) {
        throw MediaError(operation, result);
    }
    return result;
}

} // namespace tavrilune

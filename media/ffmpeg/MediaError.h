#pragma once

#include <stdexcept>
#include <string>

namespace tavrilune {

// A failed FFmpeg call, with its AVERROR code.
class MediaError : public std::runtime_error {
public:
    MediaError(const std::string& operation, int code);

    int code() const { return code_; }
    // The errno value behind the code, or 0 for an error of FFmpeg's own.
    int systemError() const;
    // What went wrong for a user: the Chinese file-error sentence for a system error,
    // else FFmpeg's own description.
    std::string reason() const;
    // reason(), or `fallback` when it says nothing.
    std::string reasonOr(const char* fallback) const;

private:
    int code_;
};

// FFmpeg's description of an AVERROR code.
std::string ffmpegErrorString(int code);

// Throws MediaError when `result` is an FFmpeg error code; returns it otherwise.
int checkMedia(int result, const char* operation);

} // namespace tavrilune

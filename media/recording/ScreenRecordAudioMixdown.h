#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"

// Turns a recording with several sound tracks into one with a single stereo track that
// mixes them all, copying the video as it is.
namespace tavrilune::ScreenRecordAudioMixdown {

class MixdownError : public std::runtime_error {
public:
    enum class Case { readerFailed, writerFailed };

    static MixdownError readerFailed(const std::string& message);
    static MixdownError writerFailed(const std::string& message);

    Case errorCase() const { return case_; }
    const std::string& message() const { return message_; }
    std::string description() const { return what(); }

private:
    MixdownError(Case errorCase, const std::string& prefix, const std::string& message);
    Case case_;
    std::string message_;
};

// The mixed track: AAC, 48 kHz, stereo, at this bit rate.
inline constexpr std::int64_t kMixedAACBitRate = 192'000;

// The file to use from now on: `input` itself when it has fewer than two sound tracks
// or no video; else a new "Tavrilune-Record-<UUID>.mp4" beside it, and `input` is
// deleted. Blocks while it works; on failure throws MixdownError and leaves `input` as
// it was, with no output left behind.
std::filesystem::path mergingAudioTracks(const std::filesystem::path& input, FileSystem& files, UuidSource& uuids);

} // namespace tavrilune::ScreenRecordAudioMixdown

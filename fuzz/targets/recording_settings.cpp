// The recording settings and the telemetry's click buttons as the settings keep them
// (the first byte picks which; the rest is the JSON text): refused with
// JsonDecodingError or read into a value that round-trips and from which the recorder
// can plan: frame counts, the clock text, bitrates and the GIF rate.

#include <cstdint>
#include <string>

#include "core/recording/ScreenRecordInputEvent.h"
#include "core/recording/ScreenRecordSettings.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/JsonForms.h"

using namespace tavrilune;
using tavrilune::fuzz::checkJsonForm;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t form = input.byte() % 2;
    const std::string text = input.restText();
    if (form == 1) {
        checkJsonForm<ScreenRecordClickButton>(text);
        return 0;
    }
    const auto settings = checkJsonForm<ScreenRecordSettings>(text);
    if (!settings) {
        return 0;
    }
    require(settings->estimatedFrameCount() >= 1, "a recording plans at least one frame");
    require(settings->gifExportFPS() >= 1, "a GIF has a frame rate");
    require(!ScreenRecordSettings::formatClock(settings->durationSeconds).empty(), "the duration has a clock text");
    require(averageBitrate(settings->quality, 3840, 2160, settings->framesPerSecond) > 0, "a recording has a bitrate");
    settings->capturesSystemAudio();
    settings->capturesMicrophone();
    settings->canAutoSaveWithoutPrompt();
    return 0;
}

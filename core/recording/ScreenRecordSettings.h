#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/settings/ScreenRecordSettingsTable.h"
#include "core/support/Json.h"
#include "core/support/RawValue.h"

namespace tavrilune {

enum class ScreenRecordFileFormat { mp4, gif };

std::string_view rawValue(ScreenRecordFileFormat format);
template <>
std::optional<ScreenRecordFileFormat> fromRawValue<ScreenRecordFileFormat>(std::string_view raw);
std::string_view displayName(ScreenRecordFileFormat format);
std::string_view pathExtension(ScreenRecordFileFormat format);

inline constexpr std::array<ScreenRecordFileFormat, 2> allScreenRecordFileFormats{ScreenRecordFileFormat::mp4,
                                                                                  ScreenRecordFileFormat::gif};

enum class ScreenRecordQuality { high, low };

std::string_view rawValue(ScreenRecordQuality quality);
template <>
std::optional<ScreenRecordQuality> fromRawValue<ScreenRecordQuality>(std::string_view raw);
std::string_view displayName(ScreenRecordQuality quality);

inline constexpr std::array<ScreenRecordQuality, 2> allScreenRecordQualities{ScreenRecordQuality::high,
                                                                             ScreenRecordQuality::low};

// Longest edge of an MP4 frame in pixels.
double mp4MaxEdge(ScreenRecordQuality quality);
std::int64_t bitsPerPixel(ScreenRecordQuality quality);
std::int64_t minimumBitrate(ScreenRecordQuality quality);

// Average video bitrate in bit/s for a frame size and rate. Saturates at the 64-bit
// limit instead of overflowing for absurd sizes.
std::int64_t averageBitrate(ScreenRecordQuality quality, std::int64_t width, std::int64_t height,
                            std::int64_t framesPerSecond);

enum class ScreenRecordAutoZoomIntensity { light, standard, strong };

std::string_view rawValue(ScreenRecordAutoZoomIntensity intensity);
template <>
std::optional<ScreenRecordAutoZoomIntensity> fromRawValue<ScreenRecordAutoZoomIntensity>(std::string_view raw);
std::string_view displayName(ScreenRecordAutoZoomIntensity intensity);

inline constexpr std::array<ScreenRecordAutoZoomIntensity, 3> allScreenRecordAutoZoomIntensities{
    ScreenRecordAutoZoomIntensity::light, ScreenRecordAutoZoomIntensity::standard,
    ScreenRecordAutoZoomIntensity::strong};

enum class ScreenRecordAutoZoomSensitivity { low, standard, high };

std::string_view rawValue(ScreenRecordAutoZoomSensitivity sensitivity);
template <>
std::optional<ScreenRecordAutoZoomSensitivity> fromRawValue<ScreenRecordAutoZoomSensitivity>(std::string_view raw);
std::string_view displayName(ScreenRecordAutoZoomSensitivity sensitivity);

inline constexpr std::array<ScreenRecordAutoZoomSensitivity, 3> allScreenRecordAutoZoomSensitivities{
    ScreenRecordAutoZoomSensitivity::low, ScreenRecordAutoZoomSensitivity::standard,
    ScreenRecordAutoZoomSensitivity::high};

// The user's recording options. The constructor keeps duration and frame rate in range;
// assigning a field directly stores the value as given, so writers of user input clamp
// themselves.
struct ScreenRecordSettings {
    template <typename T>
    struct ClosedRange {
        T lowerBound;
        T upperBound;

        constexpr bool contains(T value) const { return lowerBound <= value && value <= upperBound; }
    };

    static constexpr ClosedRange<double> durationRange{1.0, 1800.0};
    static constexpr ClosedRange<std::int64_t> durationSecondsRange{1, 1800};
    static constexpr std::array<std::int64_t, 6> durationPresets{5, 10, 15, 30, 60, 120};
    // Order matters: it decides ties in clampFPS.
    static constexpr std::array<std::int64_t, 5> allowedFrameRates{10, 15, 24, 30, 60};
    static constexpr double gifMaxEdge = 800;
    static constexpr double mp4MaxEdge = 1920;
    static constexpr std::int64_t gifMaxFPS = 15;
    static constexpr std::int64_t countdownSeconds = 3;

#define TAVRILUNE_RECORD_SETTINGS_FIELD(Type, name, fallback, written, popover, panel) Type name = fallback;
    TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_RECORD_SETTINGS_FIELD)
#undef TAVRILUNE_RECORD_SETTINGS_FIELD

    // The factory value.
    ScreenRecordSettings() = default;

    // Every field, in order. The source's definition expands the same parameters.
#define TAVRILUNE_RECORD_SETTINGS_PARAMETER(Type, name, fallback, written, popover, panel) , Type name
    ScreenRecordSettings(TAVRILUNE_SETTING_LIST(TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_RECORD_SETTINGS_PARAMETER)));

    static const ScreenRecordSettings& defaults();

    // Into 1...1800 seconds; a NaN becomes 1.
    static double clampDuration(double seconds);
    // The nearest allowed frame rate, ties to the lower one.
    static std::int64_t clampFPS(std::int64_t framesPerSecond);
    // Frames captured over the clamped duration at the clamped full rate, at least 1.
    static std::int64_t estimatedFrameCount(double durationSeconds, std::int64_t framesPerSecond);
    // "59s" below a minute, else "m:ss" with minutes not folded into hours.
    static std::string formatClock(double seconds);

    std::int64_t estimatedFrameCount() const;
    std::int64_t gifExportFPS() const;
    bool capturesSystemAudio() const;
    bool capturesMicrophone() const;
    bool canAutoSaveWithoutPrompt() const;

    friend bool operator==(const ScreenRecordSettings&, const ScreenRecordSettings&) = default;
};

// When an edit of `field` in the record popover's draft reaches the stored settings.
template <auto field>
constexpr RecordDraftWrite recordDraftWrite() {
    std::optional<RecordDraftWrite> written;
#define TAVRILUNE_RECORD_SETTINGS_WRITTEN(Type, name, fallback, when, popover, panel)                                  \
    if constexpr (std::is_same_v<decltype(field), Type ScreenRecordSettings::*>) {                                     \
        if (field == &ScreenRecordSettings::name) {                                                                    \
            written = RecordDraftWrite::when;                                                                          \
        }                                                                                                              \
    }
    TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_RECORD_SETTINGS_WRITTEN)
#undef TAVRILUNE_RECORD_SETTINGS_WRITTEN
    // Only a field of the table has an answer; anything else fails to compile.
    return written.value();
}

JsonValue toJson(ScreenRecordFileFormat format);
template <>
ScreenRecordFileFormat fromJson<ScreenRecordFileFormat>(const JsonValue& value);
JsonValue toJson(ScreenRecordQuality quality);
template <>
ScreenRecordQuality fromJson<ScreenRecordQuality>(const JsonValue& value);
JsonValue toJson(ScreenRecordAutoZoomIntensity intensity);
template <>
ScreenRecordAutoZoomIntensity fromJson<ScreenRecordAutoZoomIntensity>(const JsonValue& value);
JsonValue toJson(ScreenRecordAutoZoomSensitivity sensitivity);
template <>
ScreenRecordAutoZoomSensitivity fromJson<ScreenRecordAutoZoomSensitivity>(const JsonValue& value);

// Every key is written. Reading takes the default for a missing or null key, fails on a
// wrong type or unknown enumeration text, ignores extra keys, and clamps duration and
// frame rate as the constructor does.
JsonValue toJson(const ScreenRecordSettings& settings);
template <>
ScreenRecordSettings fromJson<ScreenRecordSettings>(const JsonValue& value);

} // namespace tavrilune

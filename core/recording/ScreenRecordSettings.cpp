#include "core/recording/ScreenRecordSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "core/support/SaturatingMath.h"

namespace tavrilune {

namespace {

constexpr RawValueTable<ScreenRecordFileFormat, 2> kFileFormatRawValues{{
    {ScreenRecordFileFormat::mp4, "mp4"},
    {ScreenRecordFileFormat::gif, "gif"},
}};
static_assert(casesIn(kFileFormatRawValues) == allScreenRecordFileFormats);

constexpr RawValueTable<ScreenRecordQuality, 2> kQualityRawValues{{
    {ScreenRecordQuality::high, "high"},
    {ScreenRecordQuality::low, "low"},
}};
static_assert(casesIn(kQualityRawValues) == allScreenRecordQualities);

constexpr RawValueTable<ScreenRecordAutoZoomIntensity, 3> kIntensityRawValues{{
    {ScreenRecordAutoZoomIntensity::light, "light"},
    {ScreenRecordAutoZoomIntensity::standard, "standard"},
    {ScreenRecordAutoZoomIntensity::strong, "strong"},
}};
static_assert(casesIn(kIntensityRawValues) == allScreenRecordAutoZoomIntensities);

constexpr RawValueTable<ScreenRecordAutoZoomSensitivity, 3> kSensitivityRawValues{{
    {ScreenRecordAutoZoomSensitivity::low, "low"},
    {ScreenRecordAutoZoomSensitivity::standard, "standard"},
    {ScreenRecordAutoZoomSensitivity::high, "high"},
}};
static_assert(casesIn(kSensitivityRawValues) == allScreenRecordAutoZoomSensitivities);

// Distance between a 64-bit value and a small positive rate, exact for every input.
std::uint64_t distance(std::int64_t value, std::int64_t rate) {
    const auto u = static_cast<std::uint64_t>(value);
    const auto r = static_cast<std::uint64_t>(rate);
    return value >= rate ? u - r : r - u;
}

// A field as its stored form writes it: an enumeration as its raw value.
template <typename T>
JsonValue fieldJson(const T& value) {
    if constexpr (std::is_enum_v<T>) {
        return Json::rawValueJson(value);
    } else {
        return value;
    }
}

// A missing or null key leaves the field at its default; a wrong type or an unknown
// raw value fails the read, naming the key.
template <typename T>
void readField(const JsonValue& object, std::string_view key, T& field) {
    if constexpr (std::is_enum_v<T>) {
        if (const JsonValue* member = Json::member(object, key)) {
            field = Json::readRawValue<T>(*member, key);
        }
    } else {
        Json::readIfPresent(object, key, field);
    }
}

} // namespace

// ScreenRecordFileFormat

std::string_view rawValue(ScreenRecordFileFormat format) { return rawValueIn(kFileFormatRawValues, format); }

template <>
std::optional<ScreenRecordFileFormat> fromRawValue<ScreenRecordFileFormat>(std::string_view raw) {
    return caseWithRawValue(kFileFormatRawValues, raw);
}

std::string_view displayName(ScreenRecordFileFormat format) {
    return format == ScreenRecordFileFormat::gif ? "GIF" : "MP4";
}

std::string_view pathExtension(ScreenRecordFileFormat format) { return rawValue(format); }

// ScreenRecordQuality

std::string_view rawValue(ScreenRecordQuality quality) { return rawValueIn(kQualityRawValues, quality); }

template <>
std::optional<ScreenRecordQuality> fromRawValue<ScreenRecordQuality>(std::string_view raw) {
    return caseWithRawValue(kQualityRawValues, raw);
}

std::string_view displayName(ScreenRecordQuality quality) { return quality == ScreenRecordQuality::low ? "低" : "高"; }

double mp4MaxEdge(ScreenRecordQuality quality) { return quality == ScreenRecordQuality::low ? 1920 : 3840; }

std::int64_t bitsPerPixel(ScreenRecordQuality quality) { return quality == ScreenRecordQuality::low ? 4 : 12; }

std::int64_t minimumBitrate(ScreenRecordQuality quality) {
    return quality == ScreenRecordQuality::low ? 1200000 : 8000000;
}

std::int64_t averageBitrate(ScreenRecordQuality quality, std::int64_t width, std::int64_t height,
                            std::int64_t framesPerSecond) {
    using namespace SaturatingMath;
    const std::int64_t pixelBits = multiply(multiply(width, height), bitsPerPixel(quality));
    const std::int64_t base = std::max(minimumBitrate(quality), pixelBits);
    if (framesPerSecond <= 30) {
        return base;
    }
    // base × 3 / 2 rounded down, written so that it cannot overflow before saturating.
    return add(base, base / 2);
}

// Automatic-zoom choices

std::string_view rawValue(ScreenRecordAutoZoomIntensity intensity) {
    return rawValueIn(kIntensityRawValues, intensity);
}

template <>
std::optional<ScreenRecordAutoZoomIntensity> fromRawValue<ScreenRecordAutoZoomIntensity>(std::string_view raw) {
    return caseWithRawValue(kIntensityRawValues, raw);
}

std::string_view displayName(ScreenRecordAutoZoomIntensity intensity) {
    // Named as camera distance: the lightest zoom looks from far away.
    switch (intensity) {
    case ScreenRecordAutoZoomIntensity::light: return "远";
    case ScreenRecordAutoZoomIntensity::standard: return "标准";
    case ScreenRecordAutoZoomIntensity::strong: return "近";
    }
    return "标准";
}

std::string_view rawValue(ScreenRecordAutoZoomSensitivity sensitivity) {
    return rawValueIn(kSensitivityRawValues, sensitivity);
}

template <>
std::optional<ScreenRecordAutoZoomSensitivity> fromRawValue<ScreenRecordAutoZoomSensitivity>(std::string_view raw) {
    return caseWithRawValue(kSensitivityRawValues, raw);
}

std::string_view displayName(ScreenRecordAutoZoomSensitivity sensitivity) {
    switch (sensitivity) {
    case ScreenRecordAutoZoomSensitivity::low: return "低";
    case ScreenRecordAutoZoomSensitivity::standard: return "标准";
    case ScreenRecordAutoZoomSensitivity::high: return "高";
    }
    return "标准";
}

// ScreenRecordSettings

#define TAVRILUNE_RECORD_SETTINGS_TAKE(Type, name, fallback, written, popover, panel) , name(std::move(name))
ScreenRecordSettings::ScreenRecordSettings(
    TAVRILUNE_SETTING_LIST(TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_RECORD_SETTINGS_PARAMETER)))
    : TAVRILUNE_SETTING_LIST(TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_RECORD_SETTINGS_TAKE)) {
    // The arguments bear the fields' names, so the fields are reached through `this`.
    this->durationSeconds = clampDuration(this->durationSeconds);
    this->framesPerSecond = clampFPS(this->framesPerSecond);
}
#undef TAVRILUNE_RECORD_SETTINGS_TAKE

const ScreenRecordSettings& ScreenRecordSettings::defaults() {
    static const ScreenRecordSettings value;
    return value;
}

double ScreenRecordSettings::clampDuration(double seconds) {
    // A NaN would never end a recording and could not be saved as JSON.
    return SaturatingMath::clamped(seconds, durationRange.lowerBound, durationRange.upperBound);
}

std::int64_t ScreenRecordSettings::clampFPS(std::int64_t framesPerSecond) {
    std::int64_t candidate = allowedFrameRates.front();
    for (const std::int64_t rate : allowedFrameRates) {
        if (rate == framesPerSecond) {
            return rate;
        }
        if (distance(framesPerSecond, rate) < distance(framesPerSecond, candidate)) {
            candidate = rate;
        }
    }
    return candidate;
}

std::int64_t ScreenRecordSettings::estimatedFrameCount(double durationSeconds, std::int64_t framesPerSecond) {
    const double frames = std::ceil(clampDuration(durationSeconds) * static_cast<double>(clampFPS(framesPerSecond)));
    return std::max<std::int64_t>(1, SaturatingMath::toInt64(frames));
}

std::string ScreenRecordSettings::formatClock(double seconds) {
    const std::int64_t whole = std::max<std::int64_t>(0, SaturatingMath::toInt64(std::floor(seconds)));
    if (whole < 60) {
        return fmt::format("{}s", whole);
    }
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

std::int64_t ScreenRecordSettings::estimatedFrameCount() const {
    return estimatedFrameCount(durationSeconds, framesPerSecond);
}

std::int64_t ScreenRecordSettings::gifExportFPS() const { return std::min(framesPerSecond, gifMaxFPS); }

bool ScreenRecordSettings::capturesSystemAudio() const {
    return exportFormat == ScreenRecordFileFormat::mp4 && recordSystemAudio;
}

bool ScreenRecordSettings::capturesMicrophone() const {
    return exportFormat == ScreenRecordFileFormat::mp4 && recordMicrophone;
}

bool ScreenRecordSettings::canAutoSaveWithoutPrompt() const { return !askOutputPathEveryTime; }

// JSON

JsonValue toJson(ScreenRecordFileFormat format) { return Json::rawValueJson(format); }
JsonValue toJson(ScreenRecordQuality quality) { return Json::rawValueJson(quality); }
JsonValue toJson(ScreenRecordAutoZoomIntensity intensity) { return Json::rawValueJson(intensity); }
JsonValue toJson(ScreenRecordAutoZoomSensitivity sensitivity) { return Json::rawValueJson(sensitivity); }

template <>
ScreenRecordFileFormat fromJson<ScreenRecordFileFormat>(const JsonValue& value) {
    return Json::readRawValue<ScreenRecordFileFormat>(value, "exportFormat");
}

template <>
ScreenRecordQuality fromJson<ScreenRecordQuality>(const JsonValue& value) {
    return Json::readRawValue<ScreenRecordQuality>(value, "quality");
}

template <>
ScreenRecordAutoZoomIntensity fromJson<ScreenRecordAutoZoomIntensity>(const JsonValue& value) {
    return Json::readRawValue<ScreenRecordAutoZoomIntensity>(value, "autoZoomIntensity");
}

template <>
ScreenRecordAutoZoomSensitivity fromJson<ScreenRecordAutoZoomSensitivity>(const JsonValue& value) {
    return Json::readRawValue<ScreenRecordAutoZoomSensitivity>(value, "autoZoomSensitivity");
}

JsonValue toJson(const ScreenRecordSettings& settings) {
    JsonValue object = JsonValue::object();
#define TAVRILUNE_RECORD_SETTINGS_WRITE(Type, name, fallback, written, popover, panel)                                 \
    object[#name] = fieldJson(settings.name);
    TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_RECORD_SETTINGS_WRITE)
#undef TAVRILUNE_RECORD_SETTINGS_WRITE
    return object;
}

template <>
ScreenRecordSettings fromJson<ScreenRecordSettings>(const JsonValue& value) {
    ScreenRecordSettings settings;
#define TAVRILUNE_RECORD_SETTINGS_READ(Type, name, fallback, written, popover, panel)                                  \
    readField(value, #name, settings.name);
    TAVRILUNE_SCREEN_RECORD_SETTINGS(TAVRILUNE_RECORD_SETTINGS_READ)
#undef TAVRILUNE_RECORD_SETTINGS_READ

    settings.durationSeconds = ScreenRecordSettings::clampDuration(settings.durationSeconds);
    settings.framesPerSecond = ScreenRecordSettings::clampFPS(settings.framesPerSecond);
    return settings;
}

} // namespace tavrilune

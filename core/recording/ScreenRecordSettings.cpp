#include "core/recording/ScreenRecordSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

ScreenRecordSettings::ScreenRecordSettings(double durationSeconds, std::int64_t framesPerSecond, bool showsCursor,
                                           bool showClickEffects, bool showKeyHUD, ScreenRecordFileFormat exportFormat,
                                           std::string outputDirectoryPath, bool askOutputPathEveryTime,
                                           bool countdownEnabled, ScreenRecordQuality quality, bool autoZoomEnabled,
                                           ScreenRecordAutoZoomIntensity autoZoomIntensity,
                                           ScreenRecordAutoZoomSensitivity autoZoomSensitivity,
                                           bool autoZoomTipDismissed, bool recordSystemAudio, bool recordMicrophone)
    : durationSeconds(clampDuration(durationSeconds)),
      framesPerSecond(clampFPS(framesPerSecond)),
      showsCursor(showsCursor),
      showClickEffects(showClickEffects),
      showKeyHUD(showKeyHUD),
      exportFormat(exportFormat),
      outputDirectoryPath(std::move(outputDirectoryPath)),
      askOutputPathEveryTime(askOutputPathEveryTime),
      countdownEnabled(countdownEnabled),
      quality(quality),
      autoZoomEnabled(autoZoomEnabled),
      autoZoomIntensity(autoZoomIntensity),
      autoZoomSensitivity(autoZoomSensitivity),
      autoZoomTipDismissed(autoZoomTipDismissed),
      recordSystemAudio(recordSystemAudio),
      recordMicrophone(recordMicrophone) {}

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
    return JsonValue{
        {"durationSeconds", settings.durationSeconds},
        {"framesPerSecond", settings.framesPerSecond},
        {"showsCursor", settings.showsCursor},
        {"showClickEffects", settings.showClickEffects},
        {"showKeyHUD", settings.showKeyHUD},
        {"exportFormat", toJson(settings.exportFormat)},
        {"outputDirectoryPath", settings.outputDirectoryPath},
        {"askOutputPathEveryTime", settings.askOutputPathEveryTime},
        {"countdownEnabled", settings.countdownEnabled},
        {"quality", toJson(settings.quality)},
        {"autoZoomEnabled", settings.autoZoomEnabled},
        {"autoZoomIntensity", toJson(settings.autoZoomIntensity)},
        {"autoZoomSensitivity", toJson(settings.autoZoomSensitivity)},
        {"autoZoomTipDismissed", settings.autoZoomTipDismissed},
        {"recordSystemAudio", settings.recordSystemAudio},
        {"recordMicrophone", settings.recordMicrophone},
    };
}

template <>
ScreenRecordSettings fromJson<ScreenRecordSettings>(const JsonValue& value) {
    ScreenRecordSettings settings;
    Json::readIfPresent(value, "durationSeconds", settings.durationSeconds);
    Json::readIfPresent(value, "framesPerSecond", settings.framesPerSecond);
    Json::readIfPresent(value, "showsCursor", settings.showsCursor);
    Json::readIfPresent(value, "showClickEffects", settings.showClickEffects);
    Json::readIfPresent(value, "showKeyHUD", settings.showKeyHUD);
    if (const JsonValue* member = Json::member(value, "exportFormat")) {
        settings.exportFormat = fromJson<ScreenRecordFileFormat>(*member);
    }
    Json::readIfPresent(value, "outputDirectoryPath", settings.outputDirectoryPath);
    Json::readIfPresent(value, "askOutputPathEveryTime", settings.askOutputPathEveryTime);
    Json::readIfPresent(value, "countdownEnabled", settings.countdownEnabled);
    if (const JsonValue* member = Json::member(value, "quality")) {
        settings.quality = fromJson<ScreenRecordQuality>(*member);
    }
    Json::readIfPresent(value, "autoZoomEnabled", settings.autoZoomEnabled);
    if (const JsonValue* member = Json::member(value, "autoZoomIntensity")) {
        settings.autoZoomIntensity = fromJson<ScreenRecordAutoZoomIntensity>(*member);
    }
    if (const JsonValue* member = Json::member(value, "autoZoomSensitivity")) {
        settings.autoZoomSensitivity = fromJson<ScreenRecordAutoZoomSensitivity>(*member);
    }
    Json::readIfPresent(value, "autoZoomTipDismissed", settings.autoZoomTipDismissed);
    Json::readIfPresent(value, "recordSystemAudio", settings.recordSystemAudio);
    Json::readIfPresent(value, "recordMicrophone", settings.recordMicrophone);

    settings.durationSeconds = ScreenRecordSettings::clampDuration(settings.durationSeconds);
    settings.framesPerSecond = ScreenRecordSettings::clampFPS(settings.framesPerSecond);
    return settings;
}

} // namespace tavrilune

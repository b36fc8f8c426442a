#include "core/recording/ScreenRecordSettings.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

ScreenRecordSettings decode(const std::string& text) { return fromJson<ScreenRecordSettings>(Json::parse(text)); }

TEST(ScreenRecordSettingsTest, ClampFPSPicksNearestAllowedRateWithTiesToTheLower) {
    const struct {
        std::int64_t input;
        std::int64_t expected;
    } cases[] = {
        {10, 10},           {15, 15},  {24, 24}, {30, 30},   {60, 60},       {12, 10},           {13, 15},
        {19, 15},           {20, 24},  {27, 24}, {28, 30},   {45, 30},       {46, 60},           {0, 10},
        {-1, 10},           {-20, 10}, {61, 60}, {1000, 60}, {int64Min, 10}, {int64Min + 1, 10}, {int64Max, 60},
        {int64Max - 1, 60},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenRecordSettings::clampFPS(c.input), c.expected) << c.input;
    }
}

TEST(ScreenRecordSettingsTest, ClampDurationKeepsOneToEighteenHundredSeconds) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double input;
        double expected;
    } cases[] = {
        {5, 5},       {1, 1},         {0.5, 1},    {-3, 1},           {-inf, 1},
        {1800, 1800}, {1800.5, 1800}, {inf, 1800}, {std::nan(""), 1}, {1.25, 1.25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenRecordSettings::clampDuration(c.input), c.expected) << c.input;
    }
}

TEST(ScreenRecordSettingsTest, ConstructorClampsButFieldWritesDoNot) {
    const ScreenRecordSettings built(0.5, 20, true, true, true, ScreenRecordFileFormat::gif, "/tmp/out", false, true,
                                     ScreenRecordQuality::low, true, ScreenRecordAutoZoomIntensity::strong,
                                     ScreenRecordAutoZoomSensitivity::high, true, true, false);
    EXPECT_EQ(built.durationSeconds, 1);
    EXPECT_EQ(built.framesPerSecond, 24);
    EXPECT_EQ(built.outputDirectoryPath, "/tmp/out");
    EXPECT_EQ(built.autoZoomSensitivity, ScreenRecordAutoZoomSensitivity::high);

    ScreenRecordSettings written = ScreenRecordSettings::defaults();
    written.durationSeconds = 4000;
    written.framesPerSecond = 7;
    EXPECT_EQ(written.durationSeconds, 4000);
    EXPECT_EQ(written.framesPerSecond, 7);
}

TEST(ScreenRecordSettingsTest, DefaultEncodesEveryKeyWithItsFactoryValue) {
    EXPECT_EQ(Json::write(toJson(ScreenRecordSettings::defaults())),
              R"({"askOutputPathEveryTime":true,"autoZoomEnabled":false,)"
              R"("autoZoomIntensity":"standard","autoZoomSensitivity":"standard",)"
              R"("autoZoomTipDismissed":false,"countdownEnabled":true,"durationSeconds":5,)"
              R"("exportFormat":"mp4","framesPerSecond":15,"outputDirectoryPath":"",)"
              R"("quality":"high","recordMicrophone":false,"recordSystemAudio":false,)"
              R"("showClickEffects":true,"showKeyHUD":true,"showsCursor":true})");
}

TEST(ScreenRecordSettingsTest, EmptyOrAllNullObjectDecodesToDefault) {
    EXPECT_EQ(decode("{}"), ScreenRecordSettings::defaults());
    EXPECT_EQ(decode(R"({"durationSeconds":null,"framesPerSecond":null,"showsCursor":null,)"
                     R"("showClickEffects":null,"showKeyHUD":null,"exportFormat":null,)"
                     R"("outputDirectoryPath":null,"askOutputPathEveryTime":null,)"
                     R"("countdownEnabled":null,"quality":null,"autoZoomEnabled":null,)"
                     R"("autoZoomIntensity":null,"autoZoomSensitivity":null,)"
                     R"("autoZoomTipDismissed":null,"recordSystemAudio":null,"recordMicrophone":null,)"
                     R"("somethingNew":[1,2]})"),
              ScreenRecordSettings::defaults());
}

TEST(ScreenRecordSettingsTest, InRangeValuesSurviveTheStoredForm) {
    const ScreenRecordSettings values[] = {
        ScreenRecordSettings::defaults(),
        ScreenRecordSettings(12.75, 60, false, false, false, ScreenRecordFileFormat::gif, "/home/u/视频/录屏 \"x\"",
                             false, false, ScreenRecordQuality::low, true, ScreenRecordAutoZoomIntensity::light,
                             ScreenRecordAutoZoomSensitivity::low, true, true, true),
        ScreenRecordSettings(1800, 10, true, false, true, ScreenRecordFileFormat::mp4, " ", true, false,
                             ScreenRecordQuality::high, false, ScreenRecordAutoZoomIntensity::strong,
                             ScreenRecordAutoZoomSensitivity::high, false, false, true),
    };
    for (const auto& value : values) {
        EXPECT_EQ(decode(Json::write(toJson(value))), value) << Json::write(toJson(value));
    }
}

TEST(ScreenRecordSettingsTest, DecodingClampsStoredDurationAndFrameRate) {
    const struct {
        const char* json;
        double duration;
        std::int64_t fps;
    } cases[] = {
        {R"({"durationSeconds":0.5,"framesPerSecond":20})", 1, 24},
        {R"({"durationSeconds":4000})", 1800, 15},
        {R"({"framesPerSecond":27})", 5, 24},
        {R"({"framesPerSecond":45})", 5, 30},
        {R"({"framesPerSecond":-9223372036854775808})", 5, 10},
        {R"({"durationSeconds":7})", 7, 15},
    };
    for (const auto& c : cases) {
        const auto settings = decode(c.json);
        EXPECT_EQ(settings.durationSeconds, c.duration) << c.json;
        EXPECT_EQ(settings.framesPerSecond, c.fps) << c.json;
    }
}

TEST(ScreenRecordSettingsTest, MistypedKeyOrUnknownEnumerationTextFailsTheWholeValue) {
    const char* cases[] = {
        R"({"exportFormat":"mov"})",
        R"({"exportFormat":"MP4"})",
        R"({"quality":"medium"})",
        R"({"autoZoomIntensity":"Light"})",
        R"({"autoZoomSensitivity":1})",
        R"({"durationSeconds":"5"})",
        R"({"framesPerSecond":15.5})",
        R"({"framesPerSecond":"15"})",
        R"({"framesPerSecond":9223372036854775808})",
        R"({"showsCursor":1})",
        R"({"recordMicrophone":"true"})",
        R"({"outputDirectoryPath":3})",
        R"([])",
        R"("settings")",
    };
    for (const char* json : cases) {
        EXPECT_THROW(decode(json), JsonDecodingError) << json;
    }
}

TEST(ScreenRecordSettingsTest, GIFNeverCapturesAudioWhateverTheSwitchesSay) {
    ScreenRecordSettings settings;
    settings.recordSystemAudio = true;
    settings.recordMicrophone = true;
    settings.exportFormat = ScreenRecordFileFormat::gif;
    EXPECT_FALSE(settings.capturesSystemAudio());
    EXPECT_FALSE(settings.capturesMicrophone());
    settings.exportFormat = ScreenRecordFileFormat::mp4;
    EXPECT_TRUE(settings.capturesSystemAudio());
    EXPECT_TRUE(settings.capturesMicrophone());
    settings.recordMicrophone = false;
    EXPECT_FALSE(settings.capturesMicrophone());
}

TEST(ScreenRecordSettingsTest, GIFExportRateIsCappedAtFifteen) {
    const struct {
        std::int64_t fps;
        std::int64_t expected;
    } cases[] = {{10, 10}, {15, 15}, {24, 15}, {30, 15}, {60, 15}};
    for (const auto& c : cases) {
        ScreenRecordSettings settings;
        settings.framesPerSecond = c.fps;
        EXPECT_EQ(settings.gifExportFPS(), c.expected) << c.fps;
    }
}

TEST(ScreenRecordSettingsTest, EstimatedFrameCountUsesClampedValuesAndRoundsUp) {
    EXPECT_EQ(ScreenRecordSettings::estimatedFrameCount(10, 30), 300);
    EXPECT_EQ(ScreenRecordSettings::estimatedFrameCount(1.05, 10), 11);
    EXPECT_EQ(ScreenRecordSettings::estimatedFrameCount(0.1, 12), 10);
    EXPECT_EQ(ScreenRecordSettings::estimatedFrameCount(1e300, int64Max), 1800 * 60);
    EXPECT_EQ(ScreenRecordSettings::estimatedFrameCount(std::nan(""), 15), 15);
    EXPECT_EQ(ScreenRecordSettings::defaults().estimatedFrameCount(), 75);
}

TEST(ScreenRecordSettingsTest, FormatClockWritesSecondsThenMinutes) {
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        {0, "0s"},
        {59.9, "59s"},
        {60, "1:00"},
        {61.5, "1:01"},
        {3599, "59:59"},
        {3600, "60:00"},
        {-3, "0s"},
        {-0.5, "0s"},
        {std::nan(""), "0s"},
        {-std::numeric_limits<double>::infinity(), "0s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenRecordSettings::formatClock(c.seconds), c.expected) << c.seconds;
    }
    // Absurd values stay defined rather than overflowing the conversion.
    EXPECT_FALSE(ScreenRecordSettings::formatClock(1e300).empty());
}

TEST(ScreenRecordSettingsTest, RawValuesAreCaseSensitiveAndRoundTrip) {
    for (const auto format : allScreenRecordFileFormats) {
        EXPECT_EQ(fromRawValue<ScreenRecordFileFormat>(rawValue(format)), format);
    }
    for (const auto quality : allScreenRecordQualities) {
        EXPECT_EQ(fromRawValue<ScreenRecordQuality>(rawValue(quality)), quality);
    }
    for (const auto intensity : allScreenRecordAutoZoomIntensities) {
        EXPECT_EQ(fromRawValue<ScreenRecordAutoZoomIntensity>(rawValue(intensity)), intensity);
    }
    for (const auto sensitivity : allScreenRecordAutoZoomSensitivities) {
        EXPECT_EQ(fromRawValue<ScreenRecordAutoZoomSensitivity>(rawValue(sensitivity)), sensitivity);
    }
    EXPECT_EQ(fromRawValue<ScreenRecordFileFormat>("GIF"), std::nullopt);
    EXPECT_EQ(fromRawValue<ScreenRecordQuality>(""), std::nullopt);
    EXPECT_EQ(fromRawValue<ScreenRecordAutoZoomIntensity>("standard "), std::nullopt);
}

TEST(ScreenRecordSettingsTest, AverageBitrateHasAFloorAndAFiftyPercentBoostAboveThirtyFPS) {
    const struct {
        ScreenRecordQuality quality;
        std::int64_t width, height, fps, expected;
    } cases[] = {
        {ScreenRecordQuality::high, 1920, 1080, 30, 24883200},   {ScreenRecordQuality::high, 1920, 1080, 60, 37324800},
        {ScreenRecordQuality::high, 100, 100, 24, 8000000},      {ScreenRecordQuality::low, 100, 100, 60, 1800000},
        {ScreenRecordQuality::low, 1001, 1001, 60, 6012006}, // 4008004 × 3 / 2
        {ScreenRecordQuality::low, 1001, 999, 60, 5999994},      {ScreenRecordQuality::high, int64Max, 2, 60, int64Max},
        {ScreenRecordQuality::high, int64Max, -2, 60, 12000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(averageBitrate(c.quality, c.width, c.height, c.fps), c.expected)
            << c.width << "x" << c.height << "@" << c.fps;
    }
}

} // namespace
} // namespace tavrilune

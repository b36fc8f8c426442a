#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/storage/PersistentSettings.h"

namespace tavrilune {
namespace {

constexpr std::uint32_t kCommand = HotKey::commandFlag;
constexpr std::int64_t kMiB = 1048576;

// One stored form, and the name of its line in the fixture.
struct BytesCase {
    std::string name;
    std::function<PersistentSettings()> form;
};

PersistentSettings fromSettings(const std::function<void(AppSettings&)>& change) {
    AppSettings settings = AppSettings::defaults();
    change(settings);
    return PersistentSettings(settings);
}

std::vector<BytesCase> cases() {
    return {
        {"defaults", [] { return PersistentSettings(); }},
        {"every field changed",
         [] {
             return fromSettings([](AppSettings& s) {
                 s.historyLimits = {0, 500, 2 * kMiB, 32 * kMiB, 3 * kMiB, 2000000, 2147483648LL};
                 s.isMonitoringPaused = true;
                 s.autoHidePanels = false;
                 s.historyHotKey = HotKey{5, kCommand | HotKey::shiftFlag};
                 s.quickActions.resize(3);
                 s.quickActions[2].hotKey = HotKey{12, kCommand | HotKey::optionFlag};
                 s.favoriteHotKey = HotKey::unset();
                 s.todoHotKey = HotKey{17, kCommand};
                 s.collageHotKey = HotKey{36, kCommand};
                 s.screenshotHotKey = HotKey{2, HotKey::controlFlag};
                 s.ocrScreenshotHotKey = HotKey{32, HotKey::controlFlag};
                 s.pinHotKey = HotKey{34, kCommand};
                 s.copyHotKey = HotKey{9, HotKey::controlFlag};
                 s.previousScreenshotRegionHotKey = HotKey{123, 0};
                 s.nextScreenshotRegionHotKey = HotKey{124, 0};
                 s.recentScreenshotRegions.setRegions(
                     {ScreenshotRect{10, 20, 300, 200}, ScreenshotRect{0.5, 1.25, 64, 48}});
                 s.rememberScreenshotScreen = true;
                 s.pickedColorFormat = PickedColorFormat::components;
                 s.favoriteCollageTemplateIDs = {"1x1-4", "16x9-2"};
                 s.collageStyle.backgroundImagePath = "/home/user/.local/share/Tavrilune/bg.png";
                 s.collageStyle.slotSpacing = 6;
                 s.collageExportScale = CollageExportScale::x3;
                 s.lastCollageTemplateID = "16x9-2";
                 s.screenshotStyle.shadowEnabled = true;
                 s.screenshotStyle.cornerRadius = 12;
                 s.screenRecordSettings.framesPerSecond = 30;
                 s.screenRecordSettings.outputDirectoryPath = "/tmp/录屏";
                 s.screenRecordSettings.recordSystemAudio = true;
                 s.theme = AppTheme::glass;
                 s.setSurfaceSolidity(0.35);
                 s.themeSurfaceSolidity[AppTheme::pixel] = 0.1;
                 s.historyPanelStyle = HistoryPanelStyle::cursor;
                 s.historyPanelPlacement = HistoryPanelPlacement::top;
                 s.todoPanelPlacement = TodoPanelPlacement::left;
             });
         }},
        {"no quick actions", [] { return fromSettings([](AppSettings& s) { s.quickActions.clear(); }); }},
        {"paper theme with solidity out of range",
         [] {
             return fromSettings([](AppSettings& s) {
                 s.theme = AppTheme::paper;
                 s.themeSurfaceSolidity[AppTheme::paper] = 1.7;
                 s.themeSurfaceSolidity[AppTheme::brutalism] = std::numeric_limits<double>::quiet_NaN();
             });
         }},
        {"clothesline at the top",
         [] {
             return fromSettings([](AppSettings& s) {
                 s.historyPanelStyle = HistoryPanelStyle::clothesline;
                 s.historyPanelPlacement = HistoryPanelPlacement::top;
                 s.theme = AppTheme::brutalism;
             });
         }},
        {"every recording field changed",
         [] {
             return fromSettings([](AppSettings& s) {
                 s.screenRecordSettings = ScreenRecordSettings(
                     12.75, 60, false, false, false, ScreenRecordFileFormat::gif, "/home/u/视频/录屏 \"x\"", false,
                     false, ScreenRecordQuality::low, true, ScreenRecordAutoZoomIntensity::light,
                     ScreenRecordAutoZoomSensitivity::high, true, true, true);
             });
         }},
        // Forms read from disk are written back as read: nothing derived again, nothing clamped.
        {"read: empty object", [] { return PersistentSettings::decode("{}"); }},
        {"read: old schema and loose budget numbers",
         [] { return PersistentSettings::decode(R"({"schemaVersion":0,"retentionDays":5000,"maxImageBytes":100})"); }},
        {"read: solidity kept as read",
         [] {
             return PersistentSettings::decode(
                 R"({"theme":"sepia","appearance":"light","themeSurfaceSolidity":{"glass":1.5,"Glass":0.4,"ink":-1}})");
         }},
        {"read: legacy item keys only",
         [] {
             return PersistentSettings::decode(R"({"historyItemHotKeys":[{"keyCode":11,"modifierFlags":1572864}],)"
                                               R"("favoriteItemHotKeys":[{"keyCode":12,"modifierFlags":1048576}]})");
         }},
        // The recording settings are the one nested form that corrects what it reads.
        {"read: recording settings out of range",
         [] {
             return PersistentSettings::decode(
                 R"({"screenRecordSettings":{"durationSeconds":4000,"framesPerSecond":27,"quality":"low",)"
                 R"("exportFormat":null,"autoZoomSensitivity":"low","outputDirectoryPath":" ","somethingNew":1}})");
         }},
        {"read: limits failing validation",
         [] {
             return PersistentSettings::decode(
                 R"({"retentionDays":3,"maxImageBytes":8388608,"historyLimits":{"maximumRecordCount":0},)"
                 R"("historyPanelStyle":"grid","todoPanelPlacement":"left"})");
         }},
    };
}

// The fixture holds, a line per case, the bytes an earlier version of the writer gave for
// these forms; a writer that changes a single byte would change what older versions read.
// TAVRILUNE_WRITE_SETTINGS_BYTES=1 writes the fixture instead of checking it.
TEST(StoredSettingsBytesTests, WriterGivesTheBytesOfTheEarlierWriter) {
    const std::string path = TAVRILUNE_STORED_SETTINGS_BYTES;
    const std::vector<BytesCase> all = cases();
    if (std::getenv("TAVRILUNE_WRITE_SETTINGS_BYTES") != nullptr) {
        std::ofstream out(path, std::ios::binary);
        for (const BytesCase& c : all) {
            out << c.name << '\t' << c.form().encode() << '\n';
        }
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        EXPECT_EQ(lines[i], all[i].name + '\t' + all[i].form().encode());
        // What was written reads back as the same form.
        const std::string bytes = lines[i].substr(lines[i].find('\t') + 1);
        EXPECT_EQ(PersistentSettings::decode(bytes), all[i].form());
    }
}

} // namespace
} // namespace tavrilune

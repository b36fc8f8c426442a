#include "core/storage/PersistentSettings.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

constexpr std::uint32_t kCommand = HotKey::commandFlag;
constexpr std::int64_t kMiB = 1048576;

// The default settings as stored, typed out key by key: sorted keys at every level,
// integral numbers as integers, the option hot keys with their extra bit 0x800
// (0x80800 = 526336), command as 0x100000 = 1048576 and unset keys as 0xFFFFFFFF.
const std::string kDefaultPayload =
    R"({"appearance":"dark",)"
    R"("autoHidePanels":true,)"
    R"("collageExportScale":2,)"
    R"("collageHotKey":{"keyCode":35,"modifierFlags":526336},)"
    R"("collageStyle":{"backgroundColor":{"a":0,"b":0,"g":0,"r":0},"borderColor":{"a":1,"b":1,"g":1,"r":1},)"
    R"("borderWidth":0,"canvasCornerRadius":0,"outerPadding":0,"slotCornerRadius":0,"slotSpacing":0},)"
    R"("copyHotKey":{"keyCode":8,"modifierFlags":1048576},)"
    R"("favoriteCollageTemplateIDs":[],)"
    R"("favoriteHotKey":{"keyCode":2,"modifierFlags":1048576},)"
    R"("favoriteItemHotKeys":[{"keyCode":4294967295,"modifierFlags":0},{"keyCode":4294967295,"modifierFlags":0},)"
    R"({"keyCode":4294967295,"modifierFlags":0},{"keyCode":4294967295,"modifierFlags":0},)"
    R"({"keyCode":4294967295,"modifierFlags":0}],)"
    R"("historyHotKey":{"keyCode":9,"modifierFlags":526336},)"
    R"("historyItemHotKeys":[{"keyCode":18,"modifierFlags":1048576},{"keyCode":19,"modifierFlags":1048576},)"
    R"({"keyCode":20,"modifierFlags":1048576},{"keyCode":21,"modifierFlags":1048576},)"
    R"({"keyCode":23,"modifierFlags":1048576}],)"
    R"("historyLimits":{"maximumImageBytes":10485760,"maximumImageDiskBytes":1073741824,)"
    R"("maximumImagePixels":40000000,"maximumRecordCount":10000,"maximumTextItemBytes":1048576,)"
    R"("maximumTotalTextBytes":67108864,"retentionDays":30},)"
    R"("historyPanelPlacement":"bottom",)"
    R"("historyPanelStyle":"cards",)"
    R"("isMonitoringPaused":false,)"
    R"("lastCollageTemplateID":"1x1-4",)"
    R"("maxImageBytes":10485760,)"
    R"("nextScreenshotRegionHotKey":{"keyCode":47,"modifierFlags":0},)"
    R"("ocrScreenshotHotKey":{"keyCode":31,"modifierFlags":526336},)"
    R"("pickedColorFormat":"hex",)"
    R"("pinHotKey":{"keyCode":35,"modifierFlags":1048576},)"
    R"("previousScreenshotRegionHotKey":{"keyCode":43,"modifierFlags":0},)"
    R"("quickActions":[)"
    R"({"action":"paste","hotKey":{"keyCode":18,"modifierFlags":1048576},"id":"00000000-0000-0000-0000-000000000001","position":1,"source":"all"},)"
    R"({"action":"paste","hotKey":{"keyCode":19,"modifierFlags":1048576},"id":"00000000-0000-0000-0000-000000000002","position":2,"source":"all"},)"
    R"({"action":"paste","hotKey":{"keyCode":20,"modifierFlags":1048576},"id":"00000000-0000-0000-0000-000000000003","position":3,"source":"all"},)"
    R"({"action":"paste","hotKey":{"keyCode":21,"modifierFlags":1048576},"id":"00000000-0000-0000-0000-000000000004","position":4,"source":"all"},)"
    R"({"action":"paste","hotKey":{"keyCode":23,"modifierFlags":1048576},"id":"00000000-0000-0000-0000-000000000005","position":5,"source":"all"},)"
    R"({"action":"paste","hotKey":{"keyCode":4294967295,"modifierFlags":0},"id":"00000000-0000-0000-0000-000000000006","position":1,"source":"favorites"},)"
    R"({"action":"paste","hotKey":{"keyCode":4294967295,"modifierFlags":0},"id":"00000000-0000-0000-0000-000000000007","position":2,"source":"favorites"},)"
    R"({"action":"paste","hotKey":{"keyCode":4294967295,"modifierFlags":0},"id":"00000000-0000-0000-0000-000000000008","position":3,"source":"favorites"},)"
    R"({"action":"paste","hotKey":{"keyCode":4294967295,"modifierFlags":0},"id":"00000000-0000-0000-0000-000000000009","position":4,"source":"favorites"},)"
    R"({"action":"paste","hotKey":{"keyCode":4294967295,"modifierFlags":0},"id":"00000000-0000-0000-0000-000000000010","position":5,"source":"favorites"},)"
    R"({"action":"pin","hotKey":{"keyCode":4294967295,"modifierFlags":0},"id":"00000000-0000-0000-0000-000000000011","position":1,"source":"all"},)"
    R"({"action":"pin","hotKey":{"keyCode":4294967295,"modifierFlags":0},"id":"00000000-0000-0000-0000-000000000012","position":2,"source":"all"},)"
    R"({"action":"pin","hotKey":{"keyCode":4294967295,"modifierFlags":0},"id":"00000000-0000-0000-0000-000000000013","position":3,"source":"all"},)"
    R"({"action":"pin","hotKey":{"keyCode":4294967295,"modifierFlags":0},"id":"00000000-0000-0000-0000-000000000014","position":4,"source":"all"},)"
    R"({"action":"pin","hotKey":{"keyCode":4294967295,"modifierFlags":0},"id":"00000000-0000-0000-0000-000000000015","position":5,"source":"all"}],)"
    R"("recentScreenshotRegions":{"entries":[],"regions":[]},)"
    R"("rememberScreenshotScreen":false,)"
    R"("retentionDays":30,)"
    R"("schemaVersion":1,)"
    R"("screenRecordSettings":{"askOutputPathEveryTime":true,"autoZoomEnabled":false,"autoZoomIntensity":"standard",)"
    R"("autoZoomSensitivity":"standard","autoZoomTipDismissed":false,"countdownEnabled":true,"durationSeconds":5,)"
    R"("exportFormat":"mp4","framesPerSecond":15,"outputDirectoryPath":"","quality":"high","recordMicrophone":false,)"
    R"("recordSystemAudio":false,"showClickEffects":true,"showKeyHUD":true,"showsCursor":true},)"
    R"("screenshotHotKey":{"keyCode":1,"modifierFlags":526336},)"
    R"("screenshotStyle":{"annotationColor":"red","arrowCurved":false,"contentPadding":24,"cornerRadius":0,)"
    R"("defaultAnnotationTool":"rectangle","lastAnnotationTool":"rectangle","lineStyle":"solid","mosaicBlockSize":14,)"
    R"("numberedTextEnabled":false,"rectangleCornerRadius":0,"rememberLastAnnotationTool":true,)"
    R"("renumberNumberedTextOnDelete":true,"shadowBlur":18,"shadowEnabled":false,"strokeWidthNormalized":0.012,)"
    R"("textFontNormalized":0.032,"toolSizesByDisplay":{}},)"
    R"("theme":"ink",)"
    R"("themeSurfaceSolidity":{},)"
    R"("todoHotKey":{"keyCode":17,"modifierFlags":526336},)"
    R"("todoPanelPlacement":"right"})";

const std::vector<std::string> kAllKeys{"appearance",
                                        "autoHidePanels",
                                        "collageExportScale",
                                        "collageHotKey",
                                        "collageStyle",
                                        "copyHotKey",
                                        "favoriteCollageTemplateIDs",
                                        "favoriteHotKey",
                                        "favoriteItemHotKeys",
                                        "historyHotKey",
                                        "historyItemHotKeys",
                                        "historyLimits",
                                        "historyPanelPlacement",
                                        "historyPanelStyle",
                                        "isMonitoringPaused",
                                        "lastCollageTemplateID",
                                        "maxImageBytes",
                                        "nextScreenshotRegionHotKey",
                                        "ocrScreenshotHotKey",
                                        "pickedColorFormat",
                                        "pinHotKey",
                                        "previousScreenshotRegionHotKey",
                                        "quickActions",
                                        "recentScreenshotRegions",
                                        "rememberScreenshotScreen",
                                        "retentionDays",
                                        "schemaVersion",
                                        "screenRecordSettings",
                                        "screenshotHotKey",
                                        "screenshotStyle",
                                        "theme",
                                        "themeSurfaceSolidity",
                                        "todoHotKey",
                                        "todoPanelPlacement"};

PersistentSettings decode(const std::string& text) { return PersistentSettings::decode(text); }

std::string bindingJson(const std::string& id, std::int64_t position) {
    return R"({"action":"paste","hotKey":{"keyCode":9,"modifierFlags":1048576},"id":")" + id + R"(","position":)" +
           std::to_string(position) + R"(,"source":"all"})";
}

TEST(PersistentSettingsTests, DefaultSettingsEncodeToTheCanonicalPayload) {
    EXPECT_EQ(PersistentSettings().encode(), kDefaultPayload);
    EXPECT_EQ(PersistentSettings(AppSettings::defaults()).encode(), kDefaultPayload);
}

TEST(PersistentSettingsTests, EmptyOrAllNullPayloadReadsAsTheDefaults) {
    std::string allNull = "{";
    for (const std::string& key : kAllKeys) {
        allNull += "\"" + key + "\":null,";
    }
    allNull.back() = '}';

    for (const std::string& text : {std::string("{}"), allNull}) {
        const PersistentSettings form = decode(text);
        EXPECT_EQ(form, PersistentSettings()) << text;
        EXPECT_EQ(form.domainSettings(), AppSettings::defaults()) << text;
        EXPECT_EQ(form.appearance, AppAppearance::dark);
        EXPECT_EQ(form.encode(), kDefaultPayload);
    }
}

TEST(PersistentSettingsTests, SettingsSurviveARoundTripThroughTheBytes) {
    AppSettings settings = AppSettings::defaults();
    settings.historyLimits = {0, 500, 2 * kMiB, 32 * kMiB, 3 * kMiB, 2000000, 2147483648LL};
    settings.isMonitoringPaused = true;
    settings.autoHidePanels = false;
    settings.quickActions.resize(2);
    settings.quickActions[1].hotKey = HotKey{12, kCommand | HotKey::shiftFlag};
    settings.screenshotHotKey = HotKey::unset();
    settings.recentScreenshotRegions.remember(ScreenshotRect{10, 20, 300, 200});
    settings.rememberScreenshotScreen = true;
    settings.pickedColorFormat = PickedColorFormat::components;
    settings.favoriteCollageTemplateIDs = {"1x1-4", "16x9-2"};
    settings.collageStyle.backgroundImagePath = "/home/user/.local/share/Tavrilune/bg.png";
    settings.collageExportScale = CollageExportScale::x3;
    settings.lastCollageTemplateID = "16x9-2";
    settings.screenshotStyle.shadowEnabled = true;
    settings.screenRecordSettings.framesPerSecond = 30;
    settings.theme = AppTheme::glass;
    settings.setSurfaceSolidity(0.35);
    settings.themeSurfaceSolidity[AppTheme::pixel] = 0.1;
    settings.historyPanelStyle = HistoryPanelStyle::cursor;
    settings.historyPanelPlacement = HistoryPanelPlacement::top;
    settings.todoPanelPlacement = TodoPanelPlacement::left;

    const std::string bytes = PersistentSettings(settings).encode();
    EXPECT_NE(bytes.find(R"("\/home\/user\/.local\/share\/Tavrilune\/bg.png")"), std::string::npos);
    const PersistentSettings form = decode(bytes);
    EXPECT_EQ(form, PersistentSettings(settings));
    EXPECT_EQ(form.domainSettings(), settings);
    EXPECT_EQ(form.appearance, AppAppearance::light);
}

// One payload read, and what it must give.
struct ReadCase {
    std::string name;
    std::string payload;
    std::function<void(const PersistentSettings&)> check;
};

TEST(PersistentSettingsTests, ReadingFallsBackKeyByKey) {
    const ClipboardHistoryLimits validLimits{12, 2000, 2 * kMiB, 32 * kMiB, 4 * kMiB, 5000000, 2147483648LL};
    const std::vector<ReadCase> cases{
        {"schema version 0 is kept", R"({"schemaVersion":0})",
         [](const PersistentSettings& f) { EXPECT_EQ(f.schemaVersion, 0); }},
        {"negative schema version is kept", R"({"schemaVersion":-3})",
         [](const PersistentSettings& f) { EXPECT_EQ(f.schemaVersion, -3); }},
        {"legacy numbers are clamped", R"({"retentionDays":5000,"maxImageBytes":100})",
         [](const PersistentSettings& f) {
             EXPECT_EQ(f.historyLimits, ClipboardHistoryLimits::legacy(3650, kMiB));
             EXPECT_EQ(f.historyLimits.retentionDays, 3650);
             EXPECT_EQ(f.historyLimits.maximumImageBytes, kMiB);
             EXPECT_EQ(f.retentionDays, 3650);
             EXPECT_EQ(f.maxImageBytes, kMiB);
         }},
        {"negative legacy retention keeps for ever", R"({"retentionDays":-7,"maxImageBytes":999999999999})",
         [](const PersistentSettings& f) {
             EXPECT_EQ(f.historyLimits.retentionDays, 0);
             EXPECT_EQ(f.historyLimits.maximumImageBytes, 512 * kMiB);
         }},
        {"valid limits win over the legacy numbers",
         R"({"retentionDays":3,"maxImageBytes":8388608,"historyLimits":{"retentionDays":12,"maximumRecordCount":2000,)"
         R"("maximumTextItemBytes":2097152,"maximumTotalTextBytes":33554432,"maximumImageBytes":4194304,)"
         R"("maximumImagePixels":5000000,"maximumImageDiskBytes":2147483648}})",
         [&](const PersistentSettings& f) {
             EXPECT_EQ(f.historyLimits, validLimits);
             EXPECT_EQ(f.retentionDays, 12);
             EXPECT_EQ(f.maxImageBytes, 4 * kMiB);
         }},
        {"limits failing validation give the legacy limits",
         R"({"retentionDays":3,"maxImageBytes":8388608,"historyLimits":{"maximumRecordCount":0}})",
         [](const PersistentSettings& f) {
             EXPECT_EQ(f.historyLimits, ClipboardHistoryLimits::legacy(3, 8 * kMiB));
             EXPECT_EQ(f.retentionDays, 3);
         }},
        {"limits as a string give the legacy limits", R"({"retentionDays":3,"historyLimits":"lots"})",
         [](const PersistentSettings& f) { EXPECT_EQ(f.historyLimits, ClipboardHistoryLimits::legacy(3, 10 * kMiB)); }},
        {"limits with a wrongly typed member give the legacy limits",
         R"({"historyLimits":{"maximumRecordCount":"10"}})",
         [](const PersistentSettings& f) { EXPECT_EQ(f.historyLimits, ClipboardHistoryLimits::defaults()); }},
        {"unknown theme falls back to the legacy appearance", R"({"theme":"sepia","appearance":"light"})",
         [](const PersistentSettings& f) {
             EXPECT_EQ(f.theme, AppTheme::paper);
             EXPECT_EQ(f.appearance, AppAppearance::light);
         }},
        {"unknown theme alone gives ink", R"({"theme":"sepia"})",
         [](const PersistentSettings& f) { EXPECT_EQ(f.theme, AppTheme::ink); }},
        {"theme of another type falls back too", R"({"theme":3,"appearance":"light"})",
         [](const PersistentSettings& f) { EXPECT_EQ(f.theme, AppTheme::paper); }},
        {"a usable theme wins over the appearance", R"({"theme":"blueprint","appearance":"light"})",
         [](const PersistentSettings& f) {
             EXPECT_EQ(f.theme, AppTheme::blueprint);
             EXPECT_EQ(f.appearance, AppAppearance::dark);
         }},
        {"legacy appearance alone picks the theme", R"({"appearance":"light"})",
         [](const PersistentSettings& f) { EXPECT_EQ(f.theme, AppTheme::paper); }},
        {"unknown panel style and placements fall back",
         R"({"historyPanelStyle":"grid","historyPanelPlacement":1,"todoPanelPlacement":"up"})",
         [](const PersistentSettings& f) {
             EXPECT_EQ(f.historyPanelStyle, HistoryPanelStyle::cards);
             EXPECT_EQ(f.historyPanelPlacement, HistoryPanelPlacement::bottom);
             EXPECT_EQ(f.todoPanelPlacement, TodoPanelPlacement::right);
         }},
        {"solidity keeps every entry as read",
         R"({"themeSurfaceSolidity":{"glass":1.5,"Glass":0.4,"sepia":0.2,"ink":-1}})",
         [](const PersistentSettings& f) {
             EXPECT_EQ(f.themeSurfaceSolidity,
                       (std::map<std::string, double>{{"glass", 1.5}, {"Glass", 0.4}, {"sepia", 0.2}, {"ink", -1}}));
         }},
        {"solidity with a non-number is dropped whole", R"({"themeSurfaceSolidity":{"ink":0.5,"glass":"high"}})",
         [](const PersistentSettings& f) { EXPECT_TRUE(f.themeSurfaceSolidity.empty()); }},
        {"solidity that is no object is dropped", R"({"themeSurfaceSolidity":[0.5]})",
         [](const PersistentSettings& f) { EXPECT_TRUE(f.themeSurfaceSolidity.empty()); }},
        {"unknown keys are ignored", R"({"futureFeature":{"x":1},"collageExportScale":3})",
         [](const PersistentSettings& f) { EXPECT_EQ(f.collageExportScale, CollageExportScale::x3); }},
        {"clashing hot keys are left for the state store", R"({"historyHotKey":{"keyCode":1,"modifierFlags":526336}})",
         [](const PersistentSettings& f) { EXPECT_EQ(f.historyHotKey, f.screenshotHotKey); }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(decode(c.payload));
    }
}

TEST(PersistentSettingsTests, MissingQuickActionsMigrateFromTheLegacyItemKeys) {
    const HotKey k{11, kCommand | HotKey::optionFlag};
    const HotKey f{12, kCommand};
    const PersistentSettings form = decode(
        R"({"historyItemHotKeys":[{"keyCode":11,"modifierFlags":1572864}],"favoriteItemHotKeys":[{"keyCode":12,"modifierFlags":1048576}]})");

    EXPECT_EQ(form.historyItemHotKeys,
              (std::vector<HotKey>{k, {19, kCommand}, {20, kCommand}, {21, kCommand}, {23, kCommand}}));
    EXPECT_EQ(form.favoriteItemHotKeys,
              (std::vector<HotKey>{f, HotKey::unset(), HotKey::unset(), HotKey::unset(), HotKey::unset()}));
    ASSERT_EQ(form.quickActions.size(), 15u);
    const std::vector<HotKey> expectedKeys{k, {19, kCommand}, {20, kCommand}, {21, kCommand}, {23, kCommand}, f};
    for (std::size_t i = 0; i < form.quickActions.size(); ++i) {
        const QuickActionBinding& binding = form.quickActions[i];
        const QuickActionBinding& factory = QuickActionBinding::defaults()[i];
        EXPECT_EQ(binding.id, factory.id) << i;
        EXPECT_EQ(binding.action, factory.action) << i;
        EXPECT_EQ(binding.source, factory.source) << i;
        EXPECT_EQ(binding.position, factory.position) << i;
        EXPECT_EQ(binding.hotKey, i < expectedKeys.size() ? expectedKeys[i] : HotKey::unset()) << i;
    }
}

TEST(PersistentSettingsTests, PresentQuickActionsIgnoreTheLegacyItemKeys) {
    const PersistentSettings empty =
        decode(R"({"quickActions":[],"historyItemHotKeys":[{"keyCode":11,"modifierFlags":1048576}]})");
    EXPECT_TRUE(empty.quickActions.empty());
    EXPECT_TRUE(empty.domainSettings().quickActions.empty());

    const PersistentSettings one =
        decode(R"({"quickActions":[)" + bindingJson("6F9619FF-8B86-D011-B42D-00C04FC964FF", 3) + "]}");
    ASSERT_EQ(one.quickActions.size(), 1u);
    EXPECT_EQ(one.quickActions[0].position, 3);
    EXPECT_EQ(one.quickActions[0].hotKey, (HotKey{9, kCommand}));
}

// A payload that must not read, and how it fails.
struct FailureCase {
    std::string name;
    std::string payload;
    std::string description; // empty when only the type matters
};

TEST(PersistentSettingsTests, DamagedStrictKeysFailTheRead) {
    const std::vector<FailureCase> cases{
        {"retention days as a string", R"({"retentionDays":"30"})", ""},
        {"flag as a number", R"({"autoHidePanels":1})", ""},
        {"unknown appearance", R"({"appearance":"sepia"})", ""},
        {"unknown colour format", R"({"pickedColorFormat":"cmyk"})", ""},
        {"hot key as a string", R"({"todoHotKey":"F5"})", ""},
        {"legacy item keys as an object", R"({"historyItemHotKeys":{}})", ""},
        {"quick actions as an object", R"({"quickActions":{}})", ""},
        {"unknown export scale", R"({"collageExportScale":4})", ""},
        {"template id as a number", R"({"favoriteCollageTemplateIDs":[1]})", ""},
        {"recording settings with a wrong type", R"({"screenRecordSettings":{"showsCursor":"yes"}})", ""},
        {"payload that is no object", R"([])", ""},
        {"quick action position outside 1 to 5",
         R"({"quickActions":[)" + bindingJson("6F9619FF-8B86-D011-B42D-00C04FC964FF", 6) + "]}",
         "快速操作序号必须在 1–5 之间"},
        {"quick action position 0",
         R"({"quickActions":[)" + bindingJson("6F9619FF-8B86-D011-B42D-00C04FC964FF", 0) + "]}",
         "快速操作序号必须在 1–5 之间"},
        {"duplicate ids differing only in case",
         R"({"quickActions":[)" + bindingJson("6F9619FF-8B86-D011-B42D-00C04FC964FF", 1) + "," +
             bindingJson("6f9619ff-8b86-d011-b42d-00c04fc964ff", 2) + "]}",
         "快速操作 ID 重复"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decode(c.payload);
            ADD_FAILURE() << "read succeeded";
        } catch (const JsonDecodingError& error) {
            if (!c.description.empty()) {
                EXPECT_EQ(std::string(error.what()), c.description);
            }
        }
    }
}

std::string decodingError(const std::string& payload) {
    try {
        decode(payload);
    } catch (const JsonDecodingError& error) {
        return error.what();
    }
    return "read succeeded";
}

TEST(PersistentSettingsTests, TheFirstDamagedKeyInReadingOrderIsTheOneReported) {
    // Each pair: two damaged keys, the first read first; the old-format keys sit among
    // the first settings, and the appearance just before the theme.
    const std::vector<std::pair<std::string, std::string>> pairs{
        {R"("retentionDays":"30")", R"("isMonitoringPaused":1)"},
        {R"("autoHidePanels":1)", R"("maxImageBytes":"big")"},
        {R"("maxImageBytes":"big")", R"("historyHotKey":"F5")"},
        {R"("historyHotKey":"F5")", R"("historyItemHotKeys":{})"},
        {R"("historyItemHotKeys":{})", R"("favoriteHotKey":7)"},
        {R"("favoriteHotKey":7)", R"("favoriteItemHotKeys":{})"},
        {R"("favoriteItemHotKeys":{})", R"("quickActions":{})"},
        {R"("quickActions":{})", R"("todoHotKey":"F5")"},
        {R"("screenRecordSettings":{"showsCursor":"yes"})", R"("appearance":"sepia")"},
        {R"("pickedColorFormat":"cmyk")", R"("favoriteCollageTemplateIDs":[1])"},
    };
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(first + " before " + second);
        const std::string firstError = decodingError("{" + first + "}");
        ASSERT_NE(firstError, decodingError("{" + second + "}"));
        EXPECT_EQ(decodingError("{" + second + "," + first + "}"), firstError);
    }
}

TEST(PersistentSettingsTests, NewerSchemaStopsBeforeAnyOtherKeyIsRead) {
    try {
        decode(R"({"schemaVersion":2,"retentionDays":"soon","quickActions":{}})");
        ADD_FAILURE() << "read succeeded";
    } catch (const PersistentDatabaseError& error) {
        EXPECT_EQ(error, PersistentDatabaseError::unsupportedSchemaVersion(2));
        EXPECT_EQ(error.version(), 2);
    }
}

TEST(PersistentSettingsTests, LegacyItemKeysComeFromTheFirstAssignedPasteBinding) {
    const Uuid a = *Uuid::fromString("00000000-0000-0000-0000-0000000000A1");
    const Uuid b = *Uuid::fromString("00000000-0000-0000-0000-0000000000A2");
    const Uuid c = *Uuid::fromString("00000000-0000-0000-0000-0000000000A3");
    AppSettings settings = AppSettings::defaults();
    settings.quickActions = {
        {a, QuickAction::paste, QuickActionSource::all, 2, HotKey::unset()},
        {b, QuickAction::paste, QuickActionSource::all, 2, HotKey{25, kCommand}},
        {c, QuickAction::pin, QuickActionSource::favorites, 1, HotKey{26, kCommand}},
    };
    const PersistentSettings form(settings);
    const HotKey unset = HotKey::unset();
    EXPECT_EQ(form.historyItemHotKeys, (std::vector<HotKey>{unset, {25, kCommand}, unset, unset, unset}));
    EXPECT_EQ(form.favoriteItemHotKeys, std::vector<HotKey>(5, unset));
}

TEST(PersistentSettingsTests, StoredAppearanceFollowsTheTheme) {
    AppSettings settings = AppSettings::defaults();
    settings.theme = AppTheme::glass;
    EXPECT_NE(PersistentSettings(settings).encode().find(R"("appearance":"light")"), std::string::npos);
    settings.theme = AppTheme::pixel;
    EXPECT_EQ(PersistentSettings(settings).appearance, AppAppearance::dark);
}

TEST(PersistentSettingsTests, SolidityMapIsKeptAsReadButFilteredThroughTheSettings) {
    const PersistentSettings form =
        decode(R"({"themeSurfaceSolidity":{"glass":1.5,"Glass":0.4,"sepia":0.2,"ink":-1}})");

    const std::string written = form.encode();
    EXPECT_NE(written.find(R"("themeSurfaceSolidity":{"Glass":0.4,"glass":1.5,"ink":-1,"sepia":0.2})"),
              std::string::npos);

    const AppSettings settings = form.domainSettings();
    EXPECT_EQ(settings.themeSurfaceSolidity, (std::map<AppTheme, double>{{AppTheme::glass, 1}, {AppTheme::ink, 0}}));
    EXPECT_NE(PersistentSettings(settings).encode().find(R"("themeSurfaceSolidity":{"glass":1,"ink":0})"),
              std::string::npos);
}

TEST(PersistentSettingsTests, FormFromSettingsClampsSolidityItCannotStore) {
    AppSettings settings = AppSettings::defaults();
    settings.themeSurfaceSolidity[AppTheme::paper] = std::numeric_limits<double>::quiet_NaN();
    settings.themeSurfaceSolidity[AppTheme::brutalism] = 0.75;
    EXPECT_EQ(PersistentSettings(settings).themeSurfaceSolidity,
              (std::map<std::string, double>{{"brutalism", 0.75}, {"paper", 0}}));
}

} // namespace
} // namespace tavrilune

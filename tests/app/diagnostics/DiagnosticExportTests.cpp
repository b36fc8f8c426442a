#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/platform/fake/FakePlatformInfo.h"
#include "core/support/FileSystem.h"
#include "core/support/fake/FaultInjectingFileSystem.h"
#include "core/support/fake/ManualClock.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

DiagnosticStateValues stateValues() {
    QuickActionBinding pinSecond;
    pinSecond.action = QuickAction::pin;
    pinSecond.position = 2;
    pinSecond.hotKey = HotKey{19, HotKey::commandFlag | HotKey::shiftFlag};
    return DiagnosticStateValues{
        .historyHotKey = HotKey::unset(),
        .todoHotKey = HotKey::todoDefault(),
        .collageHotKey = HotKey::collageDefault(),
        .screenshotHotKey = HotKey::screenshotDefault(),
        .ocrScreenshotHotKey = HotKey::ocrScreenshotDefault(),
        .quickActions = {pinSecond},
        .persistenceLoadState = PersistenceLoadState::recoveredFromBackup(),
        .hotKeyMessage = "部分快捷键注册失败",
    };
}

class DiagnosticExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavrilune-export-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        support = pattern;
        logger = std::make_unique<DiagnosticLogger>(support, clock, nullptr);
        snapshot.version = "2.0";
        snapshot.build = "5";
    }
    void TearDown() override {
        logger.reset();
        fs::remove_all(support);
    }

    void put(const fs::path& relative, std::string_view bytes) {
        fs::create_directories((support / relative).parent_path());
        std::ofstream(support / relative, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& file) {
        std::ifstream stream(file, std::ios::binary);
        std::ostringstream content;
        content << stream.rdbuf();
        return content.str();
    }
    // The document without its header and the blank line after it.
    std::string logSections() {
        const std::string header = snapshot.headerText() + "\n\n";
        const std::string text = logger->exportText(snapshot);
        EXPECT_EQ(text.rfind(header, 0), 0u);
        return text.substr(header.size());
    }

    fs::path support;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<DiagnosticLogger> logger;
    DiagnosticExportSnapshot snapshot;
};

TEST_F(DiagnosticExportTest, SnapshotListsFixedHotKeysThenQuickActionsAndPlatformFacts) {
    FakePlatformInfo platform;
    platform.versionValue = " 1.4.2\n";
    platform.buildValue = "87";
    logger->setSessionLaunchedAt(Date::fromSecondsSince1970(1735787045));

    const auto result = logger->makeSnapshot(stateValues(), platform);

    EXPECT_EQ(result.version, "1.4.2");
    EXPECT_EQ(result.build, "87");
    EXPECT_EQ(result.bundlePath, platform.executablePathValue);
    EXPECT_EQ(result.macOSVersion, platform.operatingSystemVersionValue);
    EXPECT_EQ(result.pid, platform.processIdentifierValue);
    EXPECT_EQ(result.launchedAt, Date::fromSecondsSince1970(1735787045));
    EXPECT_EQ(result.persistenceState, "recoveredFromBackup");
    EXPECT_EQ(result.lastHotKeyMessage, "部分快捷键注册失败");
    EXPECT_EQ(result.hotKeyFields, (std::vector<std::string>{
                                       "history=未设置 key=4294967295 mods=0x0",
                                       "todo=Alt+T key=17 mods=0x80800",
                                       "collage=Alt+P key=35 mods=0x80800",
                                       "screenshot=Alt+S key=1 mods=0x80800",
                                       "ocrScreenshot=Alt+O key=31 mods=0x80800",
                                       stateValues().quickActions[0].title() + "=Ctrl+Shift+2 key=19 mods=0x120000",
                                   }));
}

TEST_F(DiagnosticExportTest, EmptyOrBlankVersionReportsDevAndZero) {
    FakePlatformInfo platform;
    for (const std::string blank : {"", " \n\t"}) {
        platform.versionValue = blank;
        platform.buildValue = blank;
        const auto result = logger->makeSnapshot(stateValues(), platform);
        EXPECT_EQ(result.version, "dev");
        EXPECT_EQ(result.build, "0");
    }
}

TEST_F(DiagnosticExportTest, DocumentShowsWhatTheLogFilesHold) {
    struct Case {
        const char* name;
        std::vector<std::pair<fs::path, std::string>> files;
        std::string sections;
    };
    const std::string invalidUtf8 = "ok\n\xC3\x28\n";
    const Case cases[] = {
        {"no files", {}, "=== log: app.log ===\n(empty)"},
        {"empty files",
         {{"Logs/app.log", ""}, {"Logs/app.log.1", ""}, {"launch.log", ""}},
         "=== log: app.log ===\n(empty)"},
        {"one line feed", {{"Logs/app.log", "\n"}}, "=== log: app.log ===\n"},
        {"CR LF endings", {{"Logs/app.log", "a\r\nb\r\n"}}, "=== log: app.log ===\na\r\nb\r\n"},
        {"not UTF-8 current", {{"Logs/app.log", invalidUtf8}}, "=== log: app.log ===\n(empty)"},
        {"not UTF-8 rotated and legacy",
         {{"Logs/app.log.1", invalidUtf8}, {"Logs/app.log", "c\n"}, {"launch.log", invalidUtf8}},
         "=== log: app.log ===\nc"},
        {"every file",
         {{"Logs/app.log.1", "r\n"}, {"Logs/app.log", "c\n"}, {"launch.log", "l\n"}, {"Logs/launch.log", "x\n"}},
         "=== log: app.log.1 ===\nr\n\n=== log: app.log ===\nc\n\n=== log: launch.log (legacy) ===\nl"},
    };
    for (const auto& c : cases) {
        fs::remove_all(support / "Logs");
        fs::remove(support / "launch.log");
        for (const auto& [path, bytes] : c.files) {
            put(path, bytes);
        }
        EXPECT_EQ(logSections(), c.sections) << c.name;
    }
}

TEST_F(DiagnosticExportTest, DocumentHoldsEveryLineLoggedBeforeTheExport) {
    for (int index = 0; index < 50; ++index) {
        logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::settings, "line " + std::to_string(index));
    }
    const std::string sections = logSections();
    EXPECT_NE(sections.find("INFO  settings line 0\n"), std::string::npos);
    EXPECT_TRUE(sections.ends_with("INFO  settings line 49")) << sections;
}

TEST_F(DiagnosticExportTest, WritesTheDocumentWithoutFinalLineFeed) {
    put("Logs/app.log", "c\n");
    PosixFileSystem fileSystem;
    const fs::path target = support / DiagnosticLogPolicy::exportFileName(clock->now());
    logger->writeExport(target, snapshot, fileSystem);
    EXPECT_EQ(target.filename(), "Tavrilune-diagnostics-20231114-221320.txt");
    EXPECT_EQ(read(target), snapshot.headerText() + "\n\n=== log: app.log ===\nc");
}

TEST_F(DiagnosticExportTest, FailedWriteThrowsAndKeepsTheExistingFile) {
    PosixFileSystem posix;
    FaultInjectingFileSystem fileSystem(posix);
    fileSystem.failCall("writeAtomically", 1, ENOSPC);
    const fs::path target = support / "export.txt";
    put("export.txt", "earlier export");

    EXPECT_THROW(logger->writeExport(target, snapshot, fileSystem), FileSystemError);
    EXPECT_EQ(read(target), "earlier export");
}

} // namespace
} // namespace tavrilune

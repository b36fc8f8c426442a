#include "core/diagnostics/DiagnosticExport.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

DiagnosticExportSnapshot sampleSnapshot() {
    return DiagnosticExportSnapshot{
        .version = "1.4.2",
        .build = "87",
        .bundlePath = "/opt/tavrilune/bin/tavrilune",
        .macOSVersion = "Debian GNU/Linux 12 (bookworm), Linux 6.1.0",
        .pid = 4242,
        .launchedAt = Date::fromSecondsSince1970(1735787045), // 2025-01-02T03:04:05Z
        .instanceCount = 1,
        .accessibilityTrusted = true,
        .screenCaptureGranted = false,
        .persistenceState = "loaded",
        .hotKeyFields = {"history=Alt+V key=9 mods=0x80800", "复制第一条=Ctrl+1 key=18 mods=0x100000"},
        .lastHotKeyMessage = std::nullopt,
    };
}

const std::string kHeader = "=== Tavrilune diagnostics ===\n"
                            "version=1.4.2\n"
                            "build=87\n"
                            "bundle=/opt/tavrilune/bin/tavrilune\n"
                            "macos=Debian GNU/Linux 12 (bookworm), Linux 6.1.0\n"
                            "pid=4242\n"
                            "launchedAt=2025-01-02T03:04:05Z\n"
                            "instances=1\n"
                            "accessibility=true\n"
                            "screenCapture=false\n"
                            "persistence=loaded\n"
                            "hotkey.history=Alt+V key=9 mods=0x80800\n"
                            "hotkey.复制第一条=Ctrl+1 key=18 mods=0x100000";

TEST(DiagnosticExportSnapshot, WritesTheTwoLaunchLines) {
    const auto snapshot = sampleSnapshot();
    EXPECT_EQ(snapshot.sessionLogMessage(),
              "session version=1.4.2 build=87 macos=Debian GNU/Linux 12 (bookworm), Linux 6.1.0 pid=4242 "
              "instances=1 ax=true screen=false persist=loaded bundle=/opt/tavrilune/bin/tavrilune");
    EXPECT_EQ(snapshot.hotKeysLogMessage(),
              "hotkeys history=Alt+V key=9 mods=0x80800 复制第一条=Ctrl+1 key=18 mods=0x100000");
}

TEST(DiagnosticExportSnapshot, HeaderListsEveryFactThenTheHotKeys) {
    EXPECT_EQ(sampleSnapshot().headerText(), kHeader);
}

TEST(DiagnosticExportSnapshot, NoHotKeysAreSaidSoInBothForms) {
    auto snapshot = sampleSnapshot();
    snapshot.hotKeyFields.clear();
    EXPECT_EQ(snapshot.hotKeysLogMessage(), "hotkeys (none)");
    const auto lines = snapshot.headerLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.back(), "hotkeys=(none)");
}

TEST(DiagnosticExportSnapshot, FoldsOnlyTheSystemVersionAndTheHotKeyMessage) {
    auto snapshot = sampleSnapshot();
    snapshot.macOSVersion = "Debian\r\n12\nLinux\r6.1";
    snapshot.bundlePath = "/tmp/a\nb";
    snapshot.lastHotKeyMessage = "快捷键注册失败：\n历史";
    EXPECT_NE(snapshot.sessionLogMessage().find(" macos=Debian 12 Linux 6.1 pid="), std::string::npos);
    EXPECT_NE(snapshot.sessionLogMessage().find(" bundle=/tmp/a\nb"), std::string::npos);
    const auto lines = snapshot.headerLines();
    EXPECT_EQ(lines[4], "macos=Debian 12 Linux 6.1");
    EXPECT_EQ(lines[3], "bundle=/tmp/a\nb");
    EXPECT_EQ(lines.back(), "hotKeyMessage=快捷键注册失败： 历史");
}

TEST(DiagnosticExportSnapshot, EmptyHotKeyMessageAddsNoLine) {
    auto snapshot = sampleSnapshot();
    snapshot.lastHotKeyMessage = "";
    EXPECT_EQ(snapshot.headerText(), kHeader);
}

TEST(PersistenceLoadStateDiagnostic, LabelsEachStateAndHidesTheCorruptMessage) {
    EXPECT_EQ(PersistenceLoadStateDiagnostic::label(PersistenceLoadState::loaded()), "loaded");
    EXPECT_EQ(PersistenceLoadStateDiagnostic::label(PersistenceLoadState::missing()), "missing");
    EXPECT_EQ(PersistenceLoadStateDiagnostic::label(PersistenceLoadState::recoveredFromBackup()),
              "recoveredFromBackup");
    EXPECT_EQ(PersistenceLoadStateDiagnostic::label(PersistenceLoadState::corrupt("数据库已损坏")), "corrupt");
    EXPECT_EQ(PersistenceLoadState::corrupt("a"), PersistenceLoadState::corrupt("a"));
    EXPECT_NE(PersistenceLoadState::corrupt("a"), PersistenceLoadState::corrupt("b"));
}

TEST(DiagnosticExportDocument, AssemblesSectionsByWhatTheLogFilesHold) {
    using Log = std::optional<std::string>;
    struct Case {
        const char* name;
        Log rotated;
        Log current;
        Log legacy;
        std::string afterHeader;
    };
    const Case cases[] = {
        {"no files", std::nullopt, std::nullopt, std::nullopt, "=== log: app.log ===\n(empty)"},
        {"empty files", "", "", "", "=== log: app.log ===\n(empty)"},
        {"current holds one line feed", std::nullopt, "\n", std::nullopt, "=== log: app.log ===\n"},
        {"one final line feed dropped", std::nullopt, "a\nb\n", std::nullopt, "=== log: app.log ===\na\nb"},
        {"no final line feed", std::nullopt, "a\nb", std::nullopt, "=== log: app.log ===\na\nb"},
        {"two final line feeds keep one", "old\n\n", "new\n", std::nullopt,
         "=== log: app.log.1 ===\nold\n\n\n=== log: app.log ===\nnew"},
        {"CR LF ending stays", std::nullopt, "a\r\nb\r\n", std::nullopt, "=== log: app.log ===\na\r\nb\r\n"},
        {"all three", "r1\n", "c1\n", "l1\n",
         "=== log: app.log.1 ===\nr1\n\n=== log: app.log ===\nc1\n\n=== log: launch.log (legacy) ===\nl1"},
        {"legacy without current", std::nullopt, std::nullopt, "l1",
         "=== log: app.log ===\n(empty)\n\n=== log: launch.log (legacy) ===\nl1"},
    };
    const auto snapshot = sampleSnapshot();
    for (const auto& c : cases) {
        EXPECT_EQ(DiagnosticExportDocument::assemble(snapshot, c.rotated, c.current, c.legacy),
                  kHeader + "\n\n" + c.afterHeader)
            << c.name;
    }
}

} // namespace
} // namespace tavrilune

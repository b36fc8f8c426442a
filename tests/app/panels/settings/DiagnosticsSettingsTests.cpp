#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/diagnostics/FeedbackMail.h"
#include "tests/app/panels/settings/SettingsTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

constexpr const char* kExportName = "Tavrilune-diagnostics-20231114-221320.txt";

class DiagnosticsSettingsTest : public SettingsPanelFixture {
protected:
    fs::path logs() const { return support / "Logs"; }
    fs::path feedbackFolder() const { return temporaryFolder / "Tavrilune-Feedback"; }

    std::vector<std::string> settingsLines() const { return messagesOf(DiagnosticLogCategory::settings); }
    mode_t permissionsOf(const fs::path& path) { return files->status(path).value_or(FileStatus{}).mode; }
};

TEST_F(DiagnosticsSettingsTest, ExportAsksOverTheWindowAndWritesTheDocumentThere) {
    SettingsPanelModel& panel = makeModel();
    panel.log(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "before the export");
    panel.exportDiagnostics();
    ASSERT_EQ(fileDialogs->saves.size(), 1u);
    const SaveFileRequest& request = fileDialogs->saves[0].request;
    EXPECT_EQ(request.title, "导出诊断日志");
    EXPECT_EQ(request.message, "导出后发给开发者，用于排查快捷键或截图无法唤起的问题。");
    EXPECT_EQ(request.proposedName, kExportName);
    EXPECT_EQ(request.filter.suffixes, std::vector<std::string>{"txt"});
    EXPECT_EQ(request.defaultSuffix, "txt");

    // The document is put together and written on a background thread; the outcome
    // shows once that is done.
    const fs::path chosen = folder.path() / "导出.txt";
    fileDialogs->saves[0].answer(std::optional<fs::path>(chosen));
    EXPECT_FALSE(fs::exists(chosen)) << "written on the main thread";
    EXPECT_EQ(detached.size(), 1u);
    EXPECT_EQ(panel.diagnosticsMessage(), std::nullopt);
    settle();
    EXPECT_EQ(panel.diagnosticsMessage(), "已导出 导出.txt");
    EXPECT_TRUE(panel.diagnosticsSucceeded());
    EXPECT_THAT(readBytes(chosen), StartsWith("=== Tavrilune diagnostics ===\n"));
    EXPECT_THAT(readBytes(chosen), HasSubstr("launch before the export"));
    EXPECT_EQ(permissionsOf(chosen), 0600u);
    EXPECT_THAT(settingsLines(), ElementsAre("export ok"));

    // A cancel leaves the last outcome standing and writes nothing.
    panel.exportDiagnostics();
    fileDialogs->saves[1].answer(std::optional<fs::path>());
    EXPECT_TRUE(detached.empty());
    EXPECT_EQ(panel.diagnosticsMessage(), "已导出 导出.txt");
    EXPECT_THAT(settingsLines(), ElementsAre("export ok"));
}

TEST_F(DiagnosticsSettingsTest, AFailedExportSaysWhyInTheDangerStyle) {
    SettingsPanelModel& panel = makeModel();
    panel.exportDiagnostics();
    fileDialogs->saves[0].answer(std::optional<fs::path>(folder.path() / "不存在" / "d.txt"));
    settle();
    EXPECT_EQ(panel.diagnosticsMessage(), "导出失败：文件夹不存在。");
    EXPECT_FALSE(panel.diagnosticsSucceeded());
    EXPECT_THAT(logLines,
                Contains(LogLine{DiagnosticLogLevel::error, DiagnosticLogCategory::settings, "export failed"}));
}

TEST_F(DiagnosticsSettingsTest, ClearingStartsTheLogAfreshWithItsOwnLine) {
    SettingsPanelModel& panel = makeModel();
    panel.log(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "old");
    diagnostics->flush();
    writeBytes(logs() / "app.log.1", "rotated\n");

    panel.clearLogs();
    EXPECT_EQ(panel.diagnosticsMessage(), "日志已清空。");
    EXPECT_TRUE(panel.diagnosticsSucceeded());
    diagnostics->flush();
    EXPECT_FALSE(fs::exists(logs() / "app.log.1"));
    EXPECT_THAT(readBytes(logs() / "app.log"), StartsWith("2023-11-14T22:13:20Z INFO  settings logs cleared\n"));
}

// unlink refuses a folder with EISDIR even to root, so a folder where the rotated log
// should be stands for a log that cannot be removed.
TEST_F(DiagnosticsSettingsTest, ALogThatCannotBeRemovedIsReportedNotHidden) {
    SettingsPanelModel& panel = makeModel();
    fs::create_directories(logs() / "app.log.1");
    panel.clearLogs();
    EXPECT_EQ(panel.diagnosticsMessage(), "清空日志失败：无法写入文件（错误 21）。");
    EXPECT_FALSE(panel.diagnosticsSucceeded());
    EXPECT_THAT(logLines,
                ElementsAre(LogLine{DiagnosticLogLevel::error, DiagnosticLogCategory::settings, "logs clear failed"}));
}

TEST_F(DiagnosticsSettingsTest, RevealSaysNothingOnceTheFolderIsShownAndNamesItWhenNoFileManagerCould) {
    SettingsPanelModel& panel = makeModel();
    panel.revealLogFolder();
    EXPECT_THAT(reveal->revealed, ElementsAre(logs()));
    reveal->answer();
    EXPECT_EQ(panel.diagnosticsMessage(), std::nullopt);
    EXPECT_THAT(logLines, IsEmpty());

    panel.revealLogFolder();
    EXPECT_EQ(panel.diagnosticsMessage(), std::nullopt) << "decided by the answer, not at the click";
    reveal->answer("xdg-open exit=3");
    EXPECT_EQ(panel.diagnosticsMessage(), "没有文件管理器能打开日志文件夹：" + logs().string());
    EXPECT_FALSE(panel.diagnosticsSucceeded());
    EXPECT_THAT(logLines, ElementsAre(settingsLine(DiagnosticLogLevel::warn,
                                                   "reveal failed path=" + DiagnosticLogger::pathForLog(logs()) +
                                                       " reason=xdg-open exit=3")));

    // An answer that comes after the next outcome leaves that outcome standing.
    panel.revealLogFolder();
    panel.clearLogs();
    reveal->answer("xdg-open exit=3");
    EXPECT_EQ(panel.diagnosticsMessage(), "日志已清空。");
    EXPECT_TRUE(panel.diagnosticsSucceeded());

    // Clicks made while an opener is still at work each get their own answer.
    logLines.clear();
    for (int click = 0; click < 5; ++click) {
        panel.revealLogFolder();
    }
    reveal->answer("xdg-open exit=3");
    EXPECT_EQ(panel.diagnosticsMessage(), "没有文件管理器能打开日志文件夹：" + logs().string());
    EXPECT_THAT(logLines,
                AllOf(SizeIs(5), Each(settingsLine(DiagnosticLogLevel::warn,
                                                   "reveal failed path=" + DiagnosticLogger::pathForLog(logs()) +
                                                       " reason=xdg-open exit=3"))));
}

TEST_F(DiagnosticsSettingsTest, FeedbackKeepsOnlyTheNewestExportInAPrivateFolder) {
    SettingsPanelModel& panel = makeModel();
    panel.sendFeedback();
    settle();
    clock->advance(61);
    panel.sendFeedback();
    settle();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(feedbackFolder())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(names, ElementsAre("Tavrilune-diagnostics-20231114-221421.txt"));
    EXPECT_EQ(permissionsOf(feedbackFolder()), 0700u);
    EXPECT_EQ(permissionsOf(feedbackFolder() / names.front()), 0600u);
    ASSERT_EQ(mail->drafts.size(), 2u);
    EXPECT_EQ(mail->drafts[1].attachment, feedbackFolder() / names.front());
}

TEST_F(DiagnosticsSettingsTest, APressWhileTheMailProgramIsLookedUpIsIgnored) {
    SettingsPanelModel& panel = makeModel();
    panel.sendFeedback();
    panel.sendFeedback();
    EXPECT_EQ(detached.size(), 1u) << "one lookup, off the main thread";
    EXPECT_FALSE(fs::exists(feedbackFolder())) << "the document's copy written on the main thread";
    settle();
    EXPECT_EQ(mail->handlerQueries, 1);
    EXPECT_EQ(mail->drafts.size(), 1u);
}

struct MailCase {
    const char* name;
    std::optional<MailComposer::Handler> handler;
    bool composes;
    bool exportFails;
    // What reaches the mail program: a draft with the file, or a link.
    bool drafted;
    bool linked;
    bool revealed;
    std::string message;
    bool succeeded;
    std::vector<LogLine> lines;
    // The message once no file manager could show the export, the file's path following.
    std::string messageWithoutFileManager;
};

class FeedbackMailTest : public DiagnosticsSettingsTest, public ::testing::WithParamInterface<MailCase> {};

TEST_P(FeedbackMailTest, TakesTheBestWayTheMailProgramOffers) {
    const MailCase& c = GetParam();
    mail->handler = c.handler;
    mail->composes = c.composes;
    if (c.exportFails) {
        // A link where the private folder should be is refused.
        fs::create_directories(temporaryFolder.parent_path());
        fs::create_symlink(folder.path(), temporaryFolder);
    }
    platform->versionValue = "1.2";
    platform->buildValue = "34";
    SettingsPanelModel& panel = makeModel();
    panel.sendFeedback();
    settle();

    const fs::path exported = feedbackFolder() / kExportName;
    const std::string subject = "Tavrilune 反馈 v1.2 (34)";
    if (c.drafted) {
        ASSERT_EQ(mail->drafts.size(), 1u);
        EXPECT_EQ(mail->drafts[0].recipient, FeedbackMailPolicy::recipient);
        EXPECT_EQ(mail->drafts[0].subject, subject);
        EXPECT_THAT(mail->drafts[0].body, HasSubstr("诊断日志已作为附件"));
        EXPECT_EQ(mail->drafts[0].attachment, exported);
    }
    if (c.linked) {
        ASSERT_EQ(mail->links.size(), 1u);
        EXPECT_THAT(mail->links[0], StartsWith("mailto:" + std::string(FeedbackMailPolicy::recipient) + "?subject="));
        EXPECT_THAT(mail->links[0], HasSubstr("%E6%96%87%E4%BB%B6%E7%AE%A1%E7%90%86%E5%99%A8")) << "文件管理器";
    } else {
        EXPECT_THAT(mail->links, IsEmpty());
    }
    if (c.revealed) {
        EXPECT_THAT(reveal->revealed, ElementsAre(exported));
    } else {
        EXPECT_THAT(reveal->revealed, IsEmpty());
    }
    EXPECT_EQ(panel.diagnosticsMessage(), c.message);
    EXPECT_EQ(panel.diagnosticsSucceeded(), c.succeeded);
    EXPECT_EQ(logLines, c.lines);
    if (c.revealed) {
        reveal->answer("xdg-open exit=3");
        EXPECT_EQ(panel.diagnosticsMessage(), c.messageWithoutFileManager + exported.string());
        EXPECT_FALSE(panel.diagnosticsSucceeded());
    }
}

using Handler = MailComposer::Handler;
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FeedbackMailTest,
    ::testing::Values(MailCase{"Attached",
                               Handler{"thunderbird.desktop", true},
                               true,
                               false,
                               true,
                               false,
                               false,
                               "已打开邮件草稿，诊断日志已作为附件。",
                               true,
                               {settingsLine(DiagnosticLogLevel::info, "feedback compose with attachment")}},
                      MailCase{"LinkAndFileManager",
                               Handler{"org.gnome.Geary.desktop", false},
                               true,
                               false,
                               false,
                               true,
                               true,
                               "已打开邮件应用，请把文件管理器中选中的日志拖进邮件。",
                               true,
                               {settingsLine(DiagnosticLogLevel::info, "feedback compose via mailto")},
                               "已打开邮件应用；没有文件管理器能显示日志，请把它附加到邮件："},
                      MailCase{"DraftRefusedFallsBackToTheLink",
                               Handler{"thunderbird.desktop", true},
                               false,
                               false,
                               true,
                               true,
                               true,
                               "已打开邮件应用，请把文件管理器中选中的日志拖进邮件。",
                               true,
                               {settingsLine(DiagnosticLogLevel::info, "feedback compose via mailto")},
                               "已打开邮件应用；没有文件管理器能显示日志，请把它附加到邮件："},
                      MailCase{"NoExport",
                               Handler{"thunderbird.desktop", true},
                               true,
                               true,
                               false,
                               true,
                               false,
                               "已打开邮件应用；日志生成失败，可稍后用“导出日志”补发。",
                               false,
                               {settingsLine(DiagnosticLogLevel::error, "feedback log export failed"),
                                settingsLine(DiagnosticLogLevel::info, "feedback compose via mailto")}},
                      MailCase{"NoMailProgram",
                               std::nullopt,
                               true,
                               false,
                               false,
                               false,
                               true,
                               "未找到可用的邮件应用，请手动发送到 feedback@tavrilune.example。",
                               false,
                               {settingsLine(DiagnosticLogLevel::warn, "feedback no mail client")},
                               "未找到可用的邮件应用，请手动发送到 feedback@tavrilune.example。日志文件在："}),
    [](const ::testing::TestParamInfo<MailCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace tavrilune::testing

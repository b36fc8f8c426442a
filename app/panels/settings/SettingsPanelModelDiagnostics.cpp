#include <filesystem>
#include <functional>
#include <optional>

#include <QPointer>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/settings/SettingsPanelModel.h"
#include "app/platform/FileDialogs.h"
#include "app/platform/FileReveal.h"
#include "app/platform/MailComposer.h"
#include "app/platform/PlatformInfo.h"
#include "app/state/AppState.h"
#include "app/state/AppStateDiagnostics.h"
#include "app/state/DetachedAwait.h"
#include "core/diagnostics/FeedbackMail.h"
#include "core/recording/ScreenRecordTemporaryFolder.h"
#include "core/support/FileErrorText.h"

namespace tavrilune {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFeedbackFolderName = "Tavrilune-Feedback";

// What a feedback mail is made from, gathered off the main thread.
struct FeedbackMaterial {
    DiagnosticExportSnapshot snapshot;
    // The feedback copy of the document; nothing when it could not be made.
    std::optional<fs::path> exported;
    std::optional<MailComposer::Handler> handler;
};

// Only the newest feedback copy stays, in the program's private temporary folder: /tmp
// is shared with every other user. What cannot be removed is overwritten or left.
std::optional<fs::path> writeFeedbackCopy(DiagnosticLogger& diagnostics, FileSystem& files,
                                          const DiagnosticExportSnapshot& snapshot, const fs::path& temporaryFolder,
                                          Date now) {
    try {
        const fs::path folder = ScreenRecordTemporaryFolder::prepare(files, temporaryFolder) / kFeedbackFolderName;
        (void)removeTree(files, folder);
        ScreenRecordTemporaryFolder::prepare(files, folder);
        const fs::path file = folder / DiagnosticLogPolicy::exportFileName(now);
        diagnostics.writeExport(file, snapshot, files);
        return file;
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

} // namespace

void SettingsPanelModel::showDiagnosticsOutcome(std::string message, bool succeeded) {
    ++diagnosticsOutcomes_;
    setDiagnosticsMessage(std::move(message));
    setDiagnosticsSucceeded(succeeded);
}

// MARK: Export

void SettingsPanelModel::exportDiagnostics() {
    if (!dependencies_.fileDialogs || !dependencies_.diagnostics) {
        return;
    }
    SaveFileRequest request;
    request.title = "导出诊断日志";
    request.message = "导出后发给开发者，用于排查快捷键或截图无法唤起的问题。";
    request.proposedName = DiagnosticLogPolicy::exportFileName(dependencies_.clock->now());
    request.filter = FileTypeFilter{"纯文本", {"txt"}};
    request.defaultSuffix = "txt";
    request.modality = dialogParent_ ? DialogModality::windowModal(*dialogParent_) : DialogModality::freeStanding();
    exportDialog_ = dependencies_.fileDialogs->save(
        std::move(request), [self = QPointer<SettingsPanelModel>(this)](std::optional<std::filesystem::path> file) {
            // A cancel leaves the last outcome standing.
            if (self && file) {
                (void)self->writeDiagnosticsExport(std::move(*file));
            }
        });
}

QCoro::Task<> SettingsPanelModel::writeDiagnosticsExport(std::filesystem::path file) {
    const QPointer<SettingsPanelModel> self(this);
    // The facts the document reports (the platform's are asked of the X server and read
    // from /proc), the log files and the write: all of it off the main thread, from what
    // the main thread read of the store.
    std::function<void()> write = [diagnostics = dependencies_.diagnostics, platform = dependencies_.platform,
                                   files = dependencies_.fileSystem, state = diagnosticStateValues(appState_), file] {
        diagnostics->writeExport(file, diagnostics->makeSnapshot(state, *platform), *files);
    };
    const PersistenceResult<void> written =
        co_await awaitDetached(dependencies_.runDetached, dependencies_.mainExecutor, std::move(write));
    if (!self) {
        co_return;
    }
    try {
        written.value();
    } catch (const FileSystemError& error) {
        self->showDiagnosticsOutcome("导出失败：" + fileErrorText(error.errorNumber()), false);
        self->log(DiagnosticLogLevel::error, DiagnosticLogCategory::settings, "export failed");
        co_return;
    }
    self->showDiagnosticsOutcome("已导出 " + file.filename().string(), true);
    self->log(DiagnosticLogLevel::info, DiagnosticLogCategory::settings, "export ok");
}

// MARK: The log folder

void SettingsPanelModel::revealLogFolder() {
    if (!dependencies_.diagnostics) {
        return;
    }
    // Showing the folder says nothing; only that no file browser could show it is news.
    const fs::path folder = dependencies_.diagnostics->logDirectory();
    dependencies_.diagnostics->revealInFinder(
        reportingRevealFailure(folder, "没有文件管理器能打开日志文件夹：" + folder.string()));
}

void SettingsPanelModel::clearLogs() {
    if (!dependencies_.diagnostics) {
        return;
    }
    if (const std::optional<int> failure = dependencies_.diagnostics->clear()) {
        showDiagnosticsOutcome("清空日志失败：" + fileErrorText(*failure), false);
        log(DiagnosticLogLevel::error, DiagnosticLogCategory::settings, "logs clear failed");
        return;
    }
    // Written after the removal, this line opens the new log.
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::settings, "logs cleared");
    showDiagnosticsOutcome("日志已清空。", true);
}

// MARK: Feedback

void SettingsPanelModel::sendFeedback() {
    if (isSendingFeedback_ || !dependencies_.diagnostics || !dependencies_.mailComposer) {
        return;
    }
    (void)composeFeedback();
}

QCoro::Task<> SettingsPanelModel::composeFeedback() {
    const QPointer<SettingsPanelModel> self(this);
    isSendingFeedback_ = true;
    // Asking the desktop for the mail program runs helper programs: off the main thread,
    // with the document's copy.
    std::function<FeedbackMaterial()> gather =
        [diagnostics = dependencies_.diagnostics, platform = dependencies_.platform, files = dependencies_.fileSystem,
         mail = dependencies_.mailComposer, state = diagnosticStateValues(appState_),
         temporaryFolder = dependencies_.temporaryFolder(), now = dependencies_.clock->now()] {
            DiagnosticExportSnapshot snapshot = diagnostics->makeSnapshot(state, *platform);
            std::optional<fs::path> exported = writeFeedbackCopy(*diagnostics, *files, snapshot, temporaryFolder, now);
            std::optional<MailComposer::Handler> handler;
            try {
                handler = mail->defaultMailHandler();
            } catch (const std::exception&) {
                // No mail program known: the mail falls back to saying so.
            }
            return FeedbackMaterial{std::move(snapshot), std::move(exported), std::move(handler)};
        };
    const PersistenceResult<FeedbackMaterial> gathered =
        co_await awaitDetached(dependencies_.runDetached, dependencies_.mainExecutor, std::move(gather));
    if (!self) {
        co_return;
    }
    self->isSendingFeedback_ = false;
    const FeedbackMaterial& material = gathered.value();
    if (!material.exported) {
        self->log(DiagnosticLogLevel::error, DiagnosticLogCategory::settings, "feedback log export failed");
    }
    self->openFeedbackMail(material.snapshot, material.exported, material.handler);
}

void SettingsPanelModel::openFeedbackMail(const DiagnosticExportSnapshot& snapshot,
                                          const std::optional<std::filesystem::path>& exported,
                                          const std::optional<MailComposer::Handler>& handler) {
    MailComposer& mail = *dependencies_.mailComposer;
    const std::string recipient(FeedbackMailPolicy::recipient);
    const std::string subject = FeedbackMailPolicy::subject(snapshot);
    if (exported && handler && handler->takesAttachments &&
        mail.composeWithAttachment(recipient, subject, FeedbackMailPolicy::body(snapshot, true), *exported)) {
        showDiagnosticsOutcome("已打开邮件草稿，诊断日志已作为附件。", true);
        log(DiagnosticLogLevel::info, DiagnosticLogCategory::settings, "feedback compose with attachment");
        return;
    }
    if (handler &&
        mail.openMailLink(FeedbackMailPolicy::mailtoURL(subject, FeedbackMailPolicy::body(snapshot, false)))) {
        if (exported) {
            showDiagnosticsOutcome("已打开邮件应用，请把文件管理器中选中的日志拖进邮件。", true);
            revealItem(*exported, "已打开邮件应用；没有文件管理器能显示日志，请把它附加到邮件：" + exported->string());
        } else {
            showDiagnosticsOutcome("已打开邮件应用；日志生成失败，可稍后用“导出日志”补发。", false);
        }
        log(DiagnosticLogLevel::info, DiagnosticLogCategory::settings, "feedback compose via mailto");
        return;
    }
    const std::string noMailClient = "未找到可用的邮件应用，请手动发送到 " + recipient + "。";
    showDiagnosticsOutcome(noMailClient, false);
    log(DiagnosticLogLevel::warn, DiagnosticLogCategory::settings, "feedback no mail client");
    if (exported) {
        revealItem(*exported, noMailClient + "日志文件在：" + exported->string());
    }
}

void SettingsPanelModel::revealItem(const std::filesystem::path& item, std::string failureText) {
    if (dependencies_.fileReveal) {
        dependencies_.fileReveal->reveal(item, reportingRevealFailure(item, std::move(failureText)));
    }
}

FileReveal::Completion SettingsPanelModel::reportingRevealFailure(std::filesystem::path item, std::string failureText) {
    const QPointer<SettingsPanelModel> self(this);
    return [self, outcome = diagnosticsOutcomes_, item = std::move(item),
            failureText = std::move(failureText)](const std::optional<std::string>& failure) {
        if (!self || !failure) {
            return;
        }
        self->log(DiagnosticLogLevel::warn, DiagnosticLogCategory::settings,
                  "reveal failed path=" + DiagnosticLogger::pathForLog(item) + " reason=" + *failure);
        if (self->diagnosticsOutcomes_ == outcome) {
            self->showDiagnosticsOutcome(failureText, false);
        }
    };
}

} // namespace tavrilune

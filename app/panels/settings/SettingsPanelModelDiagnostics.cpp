#include <QPointer>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/settings/SettingsPanelModel.h"
#include "app/platform/FileDialogs.h"
#include "app/platform/FileReveal.h"
#include "app/platform/MailComposer.h"
#include "app/state/AppState.h"
#include "app/state/AppStateDiagnostics.h"
#include "app/state/DetachedAwait.h"
#include "core/diagnostics/FeedbackMail.h"
#include "core/recording/ScreenRecordTemporaryFolder.h"
#include "core/support/FileErrorText.h"

namespace tavrilune {

namespace {

constexpr const char* kFeedbackFolderName = "Tavrilune-Feedback";

} // namespace

DiagnosticExportSnapshot SettingsPanelModel::diagnosticsSnapshot() const {
    return dependencies_.diagnostics->makeSnapshot(diagnosticStateValues(appState_), *dependencies_.platform);
}

void SettingsPanelModel::showDiagnosticsOutcome(std::string message, bool succeeded) {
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
                self->writeDiagnosticsExport(*file);
            }
        });
}

void SettingsPanelModel::writeDiagnosticsExport(const std::filesystem::path& file) {
    try {
        dependencies_.diagnostics->writeExport(file, diagnosticsSnapshot(), *dependencies_.fileSystem);
    } catch (const FileSystemError& error) {
        showDiagnosticsOutcome("导出失败：" + fileErrorText(error.errorNumber()), false);
        log(DiagnosticLogLevel::error, DiagnosticLogCategory::settings, "export failed");
        return;
    }
    showDiagnosticsOutcome("已导出 " + file.filename().string(), true);
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::settings, "export ok");
}

// MARK: The log folder

void SettingsPanelModel::revealLogFolder() {
    if (dependencies_.diagnostics) {
        dependencies_.diagnostics->revealInFinder();
    }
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

std::optional<std::filesystem::path> SettingsPanelModel::writeFeedbackExport(const DiagnosticExportSnapshot& snapshot) {
    FileSystem& files = *dependencies_.fileSystem;
    try {
        // The program's private temporary folder: /tmp is shared with every other user.
        const std::filesystem::path base = ScreenRecordTemporaryFolder::prepare(files, dependencies_.temporaryFolder());
        const std::filesystem::path folder = base / kFeedbackFolderName;
        // Only the newest export stays; what cannot be removed is overwritten or left.
        (void)removeTree(files, folder);
        ScreenRecordTemporaryFolder::prepare(files, folder);
        const std::filesystem::path file = folder / DiagnosticLogPolicy::exportFileName(dependencies_.clock->now());
        dependencies_.diagnostics->writeExport(file, snapshot, files);
        return file;
    } catch (const FileSystemError&) {
        log(DiagnosticLogLevel::error, DiagnosticLogCategory::settings, "feedback log export failed");
        return std::nullopt;
    }
}

QCoro::Task<> SettingsPanelModel::composeFeedback() {
    const QPointer<SettingsPanelModel> self(this);
    isSendingFeedback_ = true;
    const DiagnosticExportSnapshot snapshot = diagnosticsSnapshot();
    const std::optional<std::filesystem::path> exported = writeFeedbackExport(snapshot);

    // Asking the desktop for the mail program runs helper programs: off the main thread.
    std::function<std::optional<MailComposer::Handler>()> lookUp = [mail = dependencies_.mailComposer] {
        return mail->defaultMailHandler();
    };
    auto lookingUp = awaitDetached<std::optional<MailComposer::Handler>>(dependencies_.runDetached,
                                                                         dependencies_.mainExecutor, std::move(lookUp));
    PersistenceResult<std::optional<MailComposer::Handler>> handler = co_await lookingUp;
    if (!self) {
        co_return;
    }
    isSendingFeedback_ = false;
    openFeedbackMail(snapshot, exported,
                     handler.succeeded() ? handler.value() : std::optional<MailComposer::Handler>());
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
            revealFile(*exported);
            showDiagnosticsOutcome("已打开邮件应用，请把文件管理器中选中的日志拖进邮件。", true);
        } else {
            showDiagnosticsOutcome("已打开邮件应用；日志生成失败，可稍后用“导出日志”补发。", false);
        }
        log(DiagnosticLogLevel::info, DiagnosticLogCategory::settings, "feedback compose via mailto");
        return;
    }
    showDiagnosticsOutcome("未找到可用的邮件应用，请手动发送到 " + recipient + "。", false);
    log(DiagnosticLogLevel::warn, DiagnosticLogCategory::settings, "feedback no mail client");
    if (exported) {
        revealFile(*exported);
    }
}

void SettingsPanelModel::revealFile(const std::filesystem::path& file) {
    if (dependencies_.fileReveal) {
        dependencies_.fileReveal->reveal(file);
    }
}

} // namespace tavrilune

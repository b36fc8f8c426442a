#include <algorithm>
#include <functional>
#include <utility>

#include <fmt/format.h>

#include <QPointer>

#include "app/clipboard/ExternalApplicationTracker.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/shell/ShortcutRecordingState.h"
#include "app/shell/delegate/AppDelegate.h"
#include "app/state/DetachedAwait.h"
#include "core/clipboard/ClipboardRecordExport.h"

namespace tavrilune {

namespace {

constexpr std::string_view kRecordReadFailedPrefix = "读取快速操作记录失败：";
constexpr std::string_view kPinFailed = "钉图失败：图片不可用，或贴图数量、内存预算已达上限。";
constexpr std::string_view kSavedPrefix = "已保存到下载文件夹：";
constexpr std::string_view kDownloadFailedPrefix = "下载失败：";

} // namespace

void AppDelegate::startScreenshot(bool autoOpenOCR) {
    const CaptureInteractionState phase = screenshotController_->phase();
    if (isCaptureBusy() || phase == CaptureInteractionState::recording) {
        // "blocked=recording" stands for every cause of refusal.
        log(DiagnosticLogLevel::warn, DiagnosticLogCategory::screenshot,
            fmt::format("start blocked=recording ocr={} phase={}", autoOpenOCR, rawValue(phase)));
        appState_->setPermissionMessage(std::string(captureBusyNotice));
        return;
    }
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::screenshot,
        fmt::format("start requested ocr={}", autoOpenOCR));
    screenshotController_->start(autoOpenOCR);
}

void AppDelegate::performQuickAction(const QuickActionBinding& binding) {
    if (refuseWhileCaptureBusy()) {
        return;
    }
    // The application in front now is where a paste goes, whatever is in front once the
    // record has been fetched; and the hot key's press is the input it is traced from,
    // whatever the main thread handles by then.
    std::optional<RunningApplication> target;
    std::optional<double> inputEventTime;
    if (binding.action == QuickAction::paste) {
        target = externalApplicationTracker_->currentExternalApplication();
        inputEventTime = currentInputEventTime();
    }
    (void)runQuickAction(binding, std::move(target), inputEventTime);
}

void AppDelegate::failQuickAction(const std::string& notice) {
    appState_->setPermissionMessage(notice);
    if (services_.beep) {
        services_.beep();
    }
}

QCoro::Task<> AppDelegate::runQuickAction(QuickActionBinding binding, std::optional<RunningApplication> target,
                                          std::optional<double> inputEventTime) {
    const QPointer<AppDelegate> self(this);
    // The store is shared: it stays valid while the fetch runs even if the delegate goes.
    const std::shared_ptr<AppState> state = appState_;

    std::optional<ClipboardRecord> record;
    std::exception_ptr failure;
    try {
        record = co_await state->quickActionRecord(binding);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        state->reportReadFailure(kRecordReadFailedPrefix, failure);
        if (services_.beep) {
            services_.beep();
        }
        co_return;
    }

    // Whatever happened while the record was fetched decides, silently.
    if (isCaptureBusy() || services_.shortcutRecordingState->suppressesGlobalActions()) {
        co_return;
    }
    const auto& bindings = state->settings().quickActions;
    if (std::find(bindings.begin(), bindings.end(), binding) == bindings.end()) {
        co_return;
    }
    if (!record) {
        failQuickAction(fmt::format("{}历史中没有第 {} 项记录。", title(binding.source), binding.position));
        co_return;
    }

    switch (binding.action) {
    case QuickAction::paste: {
        if (screenshotController_->insertQuickPasteIntoTextDraft(*record)) {
            co_return;
        }
        hideMenuBarDropdown();
        hidePanel(historyPanel_.get(), "quickAction");
        if (!target) {
            target = resolvePasteTarget();
        }
        paste(*record, std::move(target), "quickAction", true, inputEventTime);
        co_return;
    }
    case QuickAction::pin:
        if (services_.recordPinning && services_.recordPinning->pin(*record)) {
            hideMenuBarDropdown();
            hidePanel(historyPanel_.get(), "quickAction");
        } else {
            failQuickAction(std::string(kPinFailed));
        }
        co_return;
    case QuickAction::download: {
        const std::filesystem::path folder = services_.downloadsFolder();
        const std::shared_ptr<FileSystem> files = services_.fileSystem;
        const ClipboardRecord saving = *record;
        // Named locals: see AppState::insertClipboardPayload on lambdas in a co_await.
        std::function<std::filesystem::path()> job = [saving, folder, files] {
            return ClipboardRecordExport::save(saving, folder, *files);
        };
        auto savingToFolder =
            awaitDetached<std::filesystem::path>(services_.runDetached, services_.mainExecutor, std::move(job));
        PersistenceResult<std::filesystem::path> saved = co_await savingToFolder;
        if (!self) {
            co_return;
        }
        if (saved.succeeded()) {
            state->setPermissionMessage(std::string(kSavedPrefix) + saved.value().filename().string());
        } else {
            failQuickAction(std::string(kDownloadFailedPrefix) + describeFailure(saved.error()));
        }
        co_return;
    }
    }
}

} // namespace tavrilune

#include <utility>

#include <QPointer>

#include "app/clipboard/ExternalApplicationTracker.h"
#include "app/shell/delegate/AppDelegate.h"

namespace tavrilune {

std::optional<RunningApplication> AppDelegate::resolvePasteTarget() {
    if (auto current = externalApplicationTracker_->currentExternalApplication()) {
        return current;
    }
    return pasteTargetApplication_;
}

void AppDelegate::paste(const ClipboardRecord& record, std::optional<RunningApplication> targetApplication,
                        std::string source, bool marksUsed, std::optional<double> inputEventTime) {
    std::optional<RunningApplication> target = targetApplication ? std::move(targetApplication) : resolvePasteTarget();
    // Forgotten before the paste starts: its completion may come at once, and a second
    // hand-off meanwhile resolves its target afresh.
    pasteTargetApplication_.reset();
    services_.pasteController->paste(
        record, std::move(target), std::move(source), inputEventTime,
        [self = QPointer<AppDelegate>(this), record, marksUsed](PasteController::Result result) {
            if (self) {
                self->pasteDidFinish(record, marksUsed, result);
            }
        });
}

std::optional<double> AppDelegate::currentInputEventTime() {
    return services_.pasteController->currentInputEventTime();
}

void AppDelegate::pasteDidFinish(const ClipboardRecord& record, bool marksUsed, const PasteController::Result& result) {
    if (marksUsed && result.resultCase != PasteController::Result::Case::writeFailed) {
        appState_->markRecordUsed(record.id);
    }
    if (const auto notice = PasteController::message(result)) {
        appState_->setPermissionMessage(*notice);
    }
    if (result.resultCase == PasteController::Result::Case::copiedNeedsPermission && result.prompted) {
        showSettingsPanel();
    }
}

} // namespace tavrilune

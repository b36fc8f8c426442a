#include "app/clipboard/PasteController.h"

#include <utility>

namespace tavrilune {

PasteController::PasteController(ClipboardCoordinator& writer, Dependencies dependencies,
                                 std::optional<std::string> ownBundleIdentifier, PasteTrace::LogSink log)
    : writer_(writer),
      dependencies_(std::move(dependencies)),
      ownBundleIdentifier_(std::move(ownBundleIdentifier)),
      log_(std::move(log)) {}

PasteController::~PasteController() { dropPendingPaste(); }

void PasteController::dropPendingPaste() {
    if (activationWaiter_) {
        activationWaiter_->clearCompletion();
        activationWaiter_->tearDown();
        activationWaiter_.reset();
    }
    dependencies_.keySynthesizer->cancelPendingPaste();
}

void PasteController::paste(const ClipboardRecord& record, std::optional<RunningApplication> target, std::string source,
                            std::optional<double> inputEventTime, std::function<void(Result)> completion) {
    // The earlier paste ends without a result, and its strokes are never typed.
    dropPendingPaste();

    WindowServer& windows = *dependencies_.windowServer;
    const auto front = windows.frontmostApplication();
    PasteTrace::Start start;
    start.source = std::move(source);
    start.kind = std::string(rawValue(record.kind));
    start.target = target && target->bundleIdentifier ? *target->bundleIdentifier : "-";
    start.frontmostBefore = front && front->bundleIdentifier ? *front->bundleIdentifier : "-";
    start.wasActive = front.has_value() && front->bundleIdentifier == ownBundleIdentifier_;
    start.inputEventTime = inputEventTime;
    auto trace = std::make_shared<PasteTrace>(std::move(start), dependencies_.clock, log_);

    if (!writer_.writeRecord(record, ClipboardWritePolicy::ignore())) {
        trace->finish("writeFailed");
        completion(Result::writeFailed());
        return;
    }
    trace->mark("write");

    if (!target || windows.isTerminated(*target) || target->bundleIdentifier == ownBundleIdentifier_) {
        trace->finish("noTarget");
        completion(Result::copiedNoTarget());
        return;
    }
    if (!dependencies_.keySynthesizer->isTrusted()) {
        // The X server has no prompt to show; the first refusal since the last paste
        // that went through stands for it, so the user is told in full once.
        const bool prompted = promptPolicy_.shouldPrompt();
        trace->finish("needsPermission");
        completion(Result::copiedNeedsPermission(prompted));
        return;
    }
    if (!windows.activate(*target)) {
        trace->finish("activateRejected");
        completion(Result::activationFailed());
        return;
    }
    trace->mark("activate");
    trace->probeMainQueue(*dependencies_.scheduler);

    auto waiter = std::make_shared<ActivationWaiter>(
        *target, dependencies_.windowServer, dependencies_.scheduler,
        [this, target = *target, trace, completion = std::move(completion)](ActivationOutcome outcome) {
            afterWait(outcome, target, trace, completion);
        });
    activationWaiter_ = waiter;
    waiter->start(activationTimeout);
}

void PasteController::afterWait(ActivationOutcome outcome, const RunningApplication& target,
                                const std::shared_ptr<PasteTrace>& trace,
                                const std::function<void(Result)>& completion) {
    activationWaiter_.reset();
    trace->mark(rawValue(outcome));
    if (outcome == ActivationOutcome::timedOut || dependencies_.windowServer->isTerminated(target)) {
        trace->finish("activationFailed");
        completion(Result::activationFailed());
        return;
    }
    // The strokes may wait for keys the user still holds; the paste ends when they are out.
    dependencies_.keySynthesizer->postPaste(
        target, [this, trace, completion](KeyStrokeOutcome strokes) { afterStrokes(strokes, trace, completion); });
}

void PasteController::afterStrokes(KeyStrokeOutcome outcome, const std::shared_ptr<PasteTrace>& trace,
                                   const std::function<void(Result)>& completion) {
    if (outcome == KeyStrokeOutcome::noPasteKey) {
        // Nothing was typed: saying "pasted" would leave the user waiting for text that
        // never comes.
        trace->finish("copied");
        completion(Result::copiedNoPasteKey());
        return;
    }
    if (outcome != KeyStrokeOutcome::typed) {
        // The record stays on the clipboard, as after a target that quit while activating.
        trace->mark(rawValue(outcome));
        trace->finish("activationFailed");
        completion(Result::activationFailed());
        return;
    }
    trace->finish("pasted");
    promptPolicy_.reset();
    completion(Result::pasted());
}

std::optional<std::string> PasteController::message(const Result& result) {
    switch (result.resultCase) {
    case Result::Case::pasted: return std::nullopt;
    case Result::Case::copiedNoTarget: return "已复制，未找到仍在运行的目标应用，未自动粘贴。";
    case Result::Case::activationFailed: return "已复制，但目标应用未能在超时内激活，未发送粘贴快捷键。";
    case Result::Case::copiedNoPasteKey: return "已复制，目标窗口没有可模拟的粘贴快捷键，请在其中手动粘贴。";
    case Result::Case::writeFailed: return "无法粘贴：原始数据不可用，或文件已被移动或删除。";
    case Result::Case::copiedNeedsPermission:
        return result.prompted ? "自动粘贴需要 X 服务器提供 XTEST 扩展。当前记录已复制到剪贴板，可按 Ctrl+V 手动粘贴。"
                               : "当前记录已复制，但自动粘贴仍需要 X 服务器提供 XTEST 扩展。";
    }
    return std::nullopt;
}

} // namespace tavrilune

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/clipboard/ActivationWaiter.h"
#include "app/clipboard/ClipboardCoordinator.h"
#include "app/clipboard/PasteTrace.h"
#include "app/platform/KeySynthesizer.h"
#include "app/platform/Scheduler.h"
#include "app/platform/WindowServer.h"
#include "core/model/AccessibilityPromptPolicy.h"
#include "core/model/ClipboardRecord.h"
#include "core/support/Clock.h"

namespace tavrilune {

// Pastes a history record into the application the user worked in: writes the record
// to the clipboard under the policy ignore, checks that there is a target and that key
// strokes may be posted, activates the target, waits up to 0.5 s for it to become
// active and types the paste shortcut there. A paste ends when its strokes are typed or
// could not be; every paste that ends leaves one diagnostic line, and a paste
// superseded by the next one while it waits (for activation or for its strokes) ends
// silently. Main thread only.
class PasteController {
public:
    struct Result {
        // copiedNoPasteKey: the target is in front with the record on the clipboard, but
        // binds no paste key that can be typed (xterm), so the user pastes by hand.
        enum class Case {
            copiedNeedsPermission,
            pasted,
            copiedNoTarget,
            writeFailed,
            activationFailed,
            copiedNoPasteKey
        };
        Case resultCase = Case::pasted;
        // copiedNeedsPermission: this very paste was the first refused since the last
        // paste that went through.
        bool prompted = false;

        static Result copiedNeedsPermission(bool prompted) { return {Case::copiedNeedsPermission, prompted}; }
        static Result pasted() { return {Case::pasted, false}; }
        static Result copiedNoTarget() { return {Case::copiedNoTarget, false}; }
        static Result writeFailed() { return {Case::writeFailed, false}; }
        static Result activationFailed() { return {Case::activationFailed, false}; }
        static Result copiedNoPasteKey() { return {Case::copiedNoPasteKey, false}; }

        friend bool operator==(const Result&, const Result&) = default;
    };

    static constexpr double activationTimeout = 0.5;

    struct Dependencies {
        std::shared_ptr<WindowServer> windowServer;
        std::shared_ptr<KeySynthesizer> keySynthesizer;
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<const Clock> clock;
    };

    PasteController(ClipboardCoordinator& writer, Dependencies dependencies,
                    std::optional<std::string> ownBundleIdentifier,
                    PasteTrace::LogSink log = ClipboardCoordinator::diagnosticLog());
    ~PasteController();
    PasteController(const PasteController&) = delete;
    PasteController& operator=(const PasteController&) = delete;

    // `completion` is called once on the main thread: before this returns, or when the
    // activation wait or the strokes end; never when a newer paste starts while this one
    // waits.
    // `source` tags the caller in the trace ("quickAction", "menu", ...).
    // `inputEventTime` is when the key press or left-button event that started the paste
    // arrived, as currentInputEventTime() read it while that input was handled; none for
    // a paste no such input started (a timer's, say).
    void paste(const ClipboardRecord& record, std::optional<RunningApplication> target, std::string source,
               std::optional<double> inputEventTime, std::function<void(Result)> completion);

    // When the input being handled now arrived, if it is a key press or a left-button
    // event: what a paste started from this input is traced from, even one that waits
    // for something before it starts.
    std::optional<double> currentInputEventTime() { return dependencies_.windowServer->currentInputEventTime(); }

    // What the user is told after a paste; nothing for a paste that went through.
    static std::optional<std::string> message(const Result& result);

private:
    void afterWait(ActivationOutcome outcome, const RunningApplication& target,
                   const std::shared_ptr<PasteTrace>& trace, const std::function<void(Result)>& completion);
    void afterStrokes(KeyStrokeOutcome outcome, const std::shared_ptr<PasteTrace>& trace,
                      const std::function<void(Result)>& completion);
    // Ends the paste still waiting, if any, without a result.
    void dropPendingPaste();

    ClipboardCoordinator& writer_;
    Dependencies dependencies_;
    std::optional<std::string> ownBundleIdentifier_;
    PasteTrace::LogSink log_;
    std::shared_ptr<ActivationWaiter> activationWaiter_;
    AccessibilityPromptPolicy promptPolicy_;
};

} // namespace tavrilune

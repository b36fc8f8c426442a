#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/platform/ScreenshotCapture.h"

namespace tavrilune::testing {

// A capture controller whose phase the test sets.
class FakeScreenshotCapture final : public ScreenshotCapture {
public:
    CaptureInteractionState currentPhase = CaptureInteractionState::idle;
    bool savePanelOpen = false;
    std::weak_ptr<AppState> attachedState;
    std::function<void()> onPermissionNeeded;
    // The autoOpenOCR flag of every start.
    std::vector<bool> starts;
    // Whether a text annotation is being edited and takes quick pastes.
    bool editingText = false;
    std::vector<ClipboardRecord> quickPastes;
    // Whether a recording is under way for the quit to keep, and how the test answers it.
    bool recordingUnderway = false;
    std::function<void(RecordingKeptAtQuit)> keepDone;
    // What keeping the recording as it stands answers once the quit's wait has run out,
    // and how often the quit asked for it.
    RecordingKeptAtQuit keptAsItStands;
    int keepAsItStandsCalls = 0;

    CaptureInteractionState phase() const override { return currentPhase; }
    bool hasActiveSavePanel() const override { return savePanelOpen; }
    void attach(std::weak_ptr<AppState> appState, std::function<void()> permissionNeeded) override {
        attachedState = std::move(appState);
        onPermissionNeeded = std::move(permissionNeeded);
    }
    void start(bool autoOpenOCR) override { starts.push_back(autoOpenOCR); }
    bool insertQuickPasteIntoTextDraft(const ClipboardRecord& record) override {
        if (!editingText) {
            return false;
        }
        quickPastes.push_back(record);
        return true;
    }
    bool keepRecordingAtQuit(std::function<void(RecordingKeptAtQuit)> done) override {
        if (!recordingUnderway) {
            return false;
        }
        keepDone = std::move(done);
        return true;
    }
    void keepRecordingAsItStandsAtQuit() override {
        ++keepAsItStandsCalls;
        if (keepDone) {
            std::exchange(keepDone, nullptr)(keptAsItStands);
        }
    }
};

} // namespace tavrilune::testing

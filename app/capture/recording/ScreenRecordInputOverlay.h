#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "app/platform/InputEventMonitor.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/recording/ScreenRecordClickPulse.h"
#include "core/recording/ScreenRecordKeyChip.h"
#include "core/support/Clock.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// Records the clicks and keys shown in a recording. One lives as long as the capture
// controller. Everything but threadSafeSnapshot runs on the main thread.
class ScreenRecordInputOverlay {
public:
    static constexpr std::size_t maxSharedPulses = 32;
    static constexpr std::size_t maxHistory = 20000;

    struct Snapshot {
        std::vector<ScreenRecordClickPulseLogic::ActivePulse> pulses;
        std::vector<ScreenRecordKeyHUDLogic::VisibleChip> keys;
    };

    ScreenRecordInputOverlay(std::shared_ptr<InputEventMonitor> monitor, std::shared_ptr<const Clock> clock,
                             std::shared_ptr<UuidSource> ids);
    virtual ~ScreenRecordInputOverlay() = default;

    // Replaces any earlier run: empty stores and histories, and one subscription for the
    // kinds that are switched on. `selection` is in desktop points.
    void start(const ScreenshotRect& selection, bool showClickEffects, bool showKeyHUD, bool recordsHistory);
    // Stops watching; harmless when idle. The histories stay until taken or restarted.
    virtual void stop();
    virtual void setRecordsHistory(bool records);
    virtual void clearHistories();

    bool keyCaptureAvailable() const { return keyCaptureAvailable_; }
    // Oldest first; key chips keep their label as typed, untrimmed.
    const std::vector<ScreenRecordClickPulse>& pulseHistory() const { return pulseHistory_; }
    const std::vector<ScreenRecordKeyChip>& keyHistory() const { return keyHistory_; }

    // The pulses and chips alive at a monotonic time; drops expired ones from the store.
    // Any thread.
    Snapshot threadSafeSnapshot(double time);

private:
    void handle(const InputEvent& event);
    void handleMouse(const InputEvent& event);
    void handleKey(const InputEvent& event);

    std::shared_ptr<InputEventMonitor> monitor_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<UuidSource> ids_;

    bool keyCaptureAvailable_ = true;
    ScreenshotRect selection_{0, 0, 1, 1};
    bool showClicks_ = true;
    bool showKeys_ = true;
    std::unique_ptr<InputSubscription> subscription_;
    bool recordsHistory_ = false;
    std::vector<ScreenRecordClickPulse> pulseHistory_;
    std::vector<ScreenRecordKeyChip> keyHistory_;

    // Shared with the capture queue; the lists are touched only under the lock.
    std::mutex lock_;
    std::vector<ScreenRecordClickPulse> pulses_;
    std::vector<ScreenRecordKeyChip> keyChips_;
};

} // namespace tavrilune

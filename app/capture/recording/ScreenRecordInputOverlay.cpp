#include "app/capture/recording/ScreenRecordInputOverlay.h"

#include "core/model/HotKey.h"
#include "core/recording/ScreenCaptureGeometry.h"

namespace tavrilune {

ScreenRecordInputOverlay::ScreenRecordInputOverlay(std::shared_ptr<InputEventMonitor> monitor,
                                                   std::shared_ptr<const Clock> clock, std::shared_ptr<UuidSource> ids)
    : monitor_(std::move(monitor)), clock_(std::move(clock)), ids_(std::move(ids)) {}

void ScreenRecordInputOverlay::start(const ScreenshotRect& selection, bool showClickEffects, bool showKeyHUD,
                                     bool recordsHistory) {
    stop();
    selection_ = selection.standardized();
    recordsHistory_ = recordsHistory;
    clearHistories();
    showClicks_ = showClickEffects;
    showKeys_ = showKeyHUD;
    {
        std::lock_guard guard(lock_);
        pulses_.clear();
        keyChips_.clear();
    }
    keyCaptureAvailable_ = true;
    if (showKeys_ && !monitor_->keyCaptureAvailable()) {
        keyCaptureAvailable_ = false;
    }
    if (!showClicks_ && !showKeys_) {
        return;
    }
    // One subscription for both kinds: the monitor sees our own windows as well, so a
    // second one would count every event twice.
    subscription_ = monitor_->watch([this](const InputEvent& event) { handle(event); });
}

void ScreenRecordInputOverlay::stop() { subscription_.reset(); }

void ScreenRecordInputOverlay::setRecordsHistory(bool records) { recordsHistory_ = records; }

void ScreenRecordInputOverlay::clearHistories() {
    pulseHistory_.clear();
    keyHistory_.clear();
}

void ScreenRecordInputOverlay::handle(const InputEvent& event) {
    switch (event.type) {
    case InputEvent::Type::leftMouseDown:
    case InputEvent::Type::rightMouseDown: handleMouse(event); return;
    case InputEvent::Type::keyDown: handleKey(event); return;
    case InputEvent::Type::leftMouseUp:
    case InputEvent::Type::rightMouseUp:
    case InputEvent::Type::scroll: return;
    }
}

void ScreenRecordInputOverlay::handleMouse(const InputEvent& event) {
    if (!showClicks_) {
        return;
    }
    const Rect selection{selection_.x, selection_.y, selection_.width, selection_.height};
    const auto local = ScreenCaptureGeometry::selectionLocalPoint(event.location.x, event.location.y, selection);
    if (!local) {
        return;
    }
    const auto button =
        event.type == InputEvent::Type::rightMouseDown ? ScreenRecordClickButton::right : ScreenRecordClickButton::left;
    const ScreenRecordClickPulse pulse{ids_->next(), local->x, local->y, button, clock_->monotonicSeconds()};
    if (recordsHistory_ && pulseHistory_.size() < maxHistory) {
        pulseHistory_.push_back(pulse);
    }
    std::lock_guard guard(lock_);
    pulses_.push_back(pulse);
    if (pulses_.size() > maxSharedPulses) {
        pulses_.erase(pulses_.begin(), pulses_.end() - maxSharedPulses);
    }
}

void ScreenRecordInputOverlay::handleKey(const InputEvent& event) {
    if (!showKeys_ || event.isModifierOnly) {
        return;
    }
    const auto label = ScreenRecordKeyHUDLogic::chipLabel(event.modifierFlags,
                                                          static_cast<std::uint16_t>(event.keyCode), event.characters);
    if (!label) {
        return;
    }
    const double time = clock_->monotonicSeconds();
    if (recordsHistory_ && keyHistory_.size() < maxHistory) {
        keyHistory_.push_back(ScreenRecordKeyChip{ids_->next(), *label, time});
    }
    std::lock_guard guard(lock_);
    keyChips_ = ScreenRecordKeyHUDLogic::append(keyChips_, *label, time, *ids_);
}

ScreenRecordInputOverlay::Snapshot ScreenRecordInputOverlay::threadSafeSnapshot(double time) {
    std::vector<ScreenRecordClickPulse> pulses;
    std::vector<ScreenRecordKeyChip> chips;
    {
        std::lock_guard guard(lock_);
        pulses = pulses_;
        chips = keyChips_;
        // Only expired entries go: one the main thread stamped after `time` (between the
        // caller reading the clock and taking the lock) is shown by the next frame.
        std::erase_if(pulses_,
                      [time](const auto& pulse) { return time - pulse.startedAt > ScreenRecordClickPulse::lifetime; });
        std::erase_if(keyChips_,
                      [time](const auto& chip) { return time - chip.startedAt > ScreenRecordKeyChip::lifetime; });
    }
    return Snapshot{ScreenRecordClickPulseLogic::active(pulses, time), ScreenRecordKeyHUDLogic::visible(chips, time)};
}

} // namespace tavrilune

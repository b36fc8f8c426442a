#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/platform/fake/FakeInputEventMonitor.h"
#include "app/platform/fake/ManualScheduler.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/SequentialUuidSource.h"

namespace tavrilune::testing {

// Every call of the session's ports, in order, as one list of names.
using CallLog = std::shared_ptr<std::vector<std::string>>;

class FakeGrabber final : public ScreenGrabber {
public:
    std::vector<CaptureScreen> screenList;
    std::vector<std::pair<CaptureScreen, Completion>> pending;
    // By screen id; "UUID" for the others.
    std::map<std::uintptr_t, std::string> displayUUIDs;

    std::vector<CaptureScreen> screens() override { return screenList; }
    void grab(CaptureScreen screen, Completion completion) override {
        pending.emplace_back(std::move(screen), std::move(completion));
    }
    std::optional<std::string> displayUUID(const CaptureScreen& screen) override {
        const auto found = displayUUIDs.find(screen.screen.id);
        return found != displayUUIDs.end() ? found->second : "UUID";
    }

    // Answers the oldest grab.
    void answer(std::optional<QImage> image) {
        if (pending.empty()) {
            // The benchmarks share this fake, so no test framework is assumed: a test
            // reports the exception as its failure.
            throw std::logic_error("no grab to answer");
        }
        auto [screen, completion] = std::move(pending.front());
        pending.erase(pending.begin());
        completion(std::move(image));
    }
};

class FakeWindows final : public WindowList {
public:
    std::vector<OnScreenWindow> windows;
    std::optional<std::vector<OnScreenWindow>> onScreenWindows() override { return windows; }
    std::optional<std::uint32_t> windowAt(PanelPoint) override { return std::nullopt; }
};

class FakeDesktop final : public PanelDesktop {
public:
    std::vector<PanelScreen> screenList;
    PanelPoint pointer;
    std::vector<PanelScreen> screens() const override { return screenList; }
    std::optional<PanelScreen> mainScreen() const override {
        return screenList.empty() ? std::nullopt : std::optional(screenList.front());
    }
    PanelPoint pointerLocation() const override { return pointer; }
    PanelPoint pointerLocation(PanelWindowSystem::PixelPoint) const override { return pointer; }
    bool hasModalWindow() const override { return false; }
    bool isApplicationActive() const override { return true; }
    QWindow* keyWindow() const override { return nullptr; }
    std::string keyWindowDescription() const override { return {}; }
};

class FakeDetection final : public UIElementDetection {
public:
    std::vector<std::pair<UIElementDetectionRequest, Completion>> pending;
    void detect(const UIElementDetectionRequest& request, Completion completion) override {
        pending.emplace_back(request, std::move(completion));
    }
    void answer(std::optional<ScreenshotRect> element) {
        auto [request, completion] = std::move(pending.front());
        pending.erase(pending.begin());
        completion(element);
    }
};

class FakePanel final : public CaptureOverlayPanel {
public:
    explicit FakePanel(CallLog calls) : calls_(std::move(calls)) {}
    int opens = 0;
    bool isOpen = false;
    // Opening shows the window, click-through or not before.
    void open(const PanelScreen&) override {
        ++opens;
        isOpen = true;
        clickThrough_ = false;
        calls_->push_back("panel.open");
    }
    void refreshContent() override { calls_->push_back("panel.refresh"); }
    void close() override {
        isOpen = false;
        afterFrame_ = nullptr;
        calls_->push_back("panel.close");
    }
    void afterNextFrame(std::function<void()> shown) override { afterFrame_ = std::move(shown); }
    // The window has put a frame on the screen.
    void showFrame() {
        if (afterFrame_) {
            std::exchange(afterFrame_, nullptr)();
        }
    }
    void setClickThrough(bool clickThrough) override { clickThrough_ = clickThrough; }
    bool ignoresMouseEvents() const override { return clickThrough_; }
    void restore() override { calls_->push_back("panel.restore"); }
    void setRaisedLevel(bool raised) override { calls_->push_back(raised ? "panel.raised" : "panel.lowered"); }
    bool suspendKeyboardGrab() override {
        calls_->push_back("panel.suspendGrab");
        return grabsKeyboard;
    }
    void takeKeyboard() override { calls_->push_back("panel.takeKeyboard"); }
    bool grabsKeyboard = false;
    QWindow* dialogParent() const override { return dialogWindow; }
    QWindow* dialogWindow = nullptr;
    // Events for any target, or only for this one when set (a real window, whose items
    // see the same events again).
    const QObject* acceptedTarget = nullptr;
    bool accepts(const QObject* target) const override { return acceptedTarget == nullptr || target == acceptedTarget; }
    // Asked where a test says; none: no text field anywhere.
    std::function<bool(PanelPoint)> textInputAt;
    bool isOverTextInput(PanelPoint point) const override { return textInputAt && textInputAt(point); }
    bool openPopup = false;
    bool hasOpenPopup() const override { return openPopup; }
    void closePopups() override {
        openPopup = false;
        calls_->push_back("panel.closePopups");
    }
    bool performStandardEdit(StandardEditKeys::Action) override { return false; }
    // The object that stands for the window: the session's pointer filter sits on it, as
    // the real panel puts it on its window.
    void setPointerWindow(QObject* window) {
        const QPointer<QObject> filter = pointerFilter_;
        setPointerFilter(nullptr);
        pointerWindow_ = window;
        setPointerFilter(filter);
    }
    void setPointerFilter(QObject* filter) override {
        if (pointerWindow_ && pointerFilter_) {
            pointerWindow_->removeEventFilter(pointerFilter_);
        }
        pointerFilter_ = filter;
        if (pointerWindow_ && filter != nullptr) {
            pointerWindow_->installEventFilter(filter);
        }
    }
    QObject* pointerFilter() const { return pointerFilter_; }

private:
    CallLog calls_;
    bool clickThrough_ = false;
    QPointer<QObject> pointerWindow_;
    QPointer<QObject> pointerFilter_;
    std::function<void()> afterFrame_;
};

// The overlay's focused text field.
class FakeTextInput final : public TextInputProbe {
public:
    bool markedText = false;
    bool editing = false;
    std::vector<std::string> inserted;
    bool hasMarkedText() const override { return markedText; }
    bool isEditingText() const override { return editing; }
    bool insertText(const std::string& text) override {
        if (!editing) {
            return false;
        }
        inserted.push_back(text);
        return true;
    }
};

class FakeCursors final : public CursorControl {
public:
    std::optional<CaptureCursor> current;
    void set(CaptureCursor cursor) override { current = cursor; }
};

class FakeRecordOverlay final : public ScreenRecordInputOverlay {
public:
    explicit FakeRecordOverlay(CallLog calls)
        : ScreenRecordInputOverlay(std::make_shared<FakeInputEventMonitor>(), std::make_shared<ManualClock>(),
                                   std::make_shared<SequentialUuidSource>()),
          calls_(std::move(calls)) {}
    void stop() override { calls_->push_back("overlay.stop"); }
    void setRecordsHistory(bool records) override {
        calls_->push_back(records ? "overlay.recordsHistory=true" : "overlay.recordsHistory=false");
    }
    void clearHistories() override { calls_->push_back("overlay.clearHistories"); }

private:
    CallLog calls_;
};

// A window the controller owns in a chrome slot; records its take-down.
class ChromeWindow final : public QWindow {
public:
    ChromeWindow(CallLog calls, std::string name) : calls_(std::move(calls)), name_(std::move(name)) {}
    ~ChromeWindow() override { calls_->push_back(name_ + ".dropped"); }

private:
    CallLog calls_;
    std::string name_;
};

} // namespace tavrilune::testing

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QQmlEngine>
#include <QQuickItem>

#include "app/panels/framework/ClotheslineHitRegion.h"
#include "app/panels/framework/FloatingPanelWindow.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/panels/framework/PanelTimer.h"
#include "app/platform/ThemeApplier.h"

class QWindow;

namespace tavrilune::test {

// A panel window that only records: shows and hides take effect at once, animations
// wait until the test completes them.
class FakePanelWindow final : public FloatingPanelWindow {
public:
    struct Animation {
        PanelContentState from;
        PanelContentState target;
        double seconds = 0;
        PanelAnimationCurve curve;
        std::function<void()> completion;
    };

    std::string title = "待办";
    bool shown = false;
    PanelScreenFrame currentFrame{0, 0, 520, 900};
    std::optional<PanelScreenFrame> screenFrame = PanelScreenFrame{0, 0, 1440, 900};
    PanelContentState state;
    std::vector<Animation> animations;
    int fronts = 0;
    bool key = false;
    int centerings = 0;
    std::optional<std::vector<QRectF>> inputRegion;
    int inputRegionWrites = 0;
    std::optional<std::vector<QRectF>> visibleRegion;
    WheelForwarder wheelForwarder;
    std::function<void()> onResignKey;
    std::function<void()> onClose;
    QQuickItem* hosted = nullptr;

    // Runs the completion of animation `index` (the newest by default), as the window
    // would if it had not been replaced meanwhile.
    void completeAnimation(std::optional<std::size_t> index = std::nullopt);

    std::string panelTitle() const override { return title; }
    bool isShown() const override { return shown; }
    PanelScreenFrame frame() const override { return currentFrame; }
    void setFrame(const PanelScreenFrame& frame) override { currentFrame = frame; }
    std::optional<PanelScreenFrame> screenVisibleFrame() const override { return screenFrame; }
    void center() override { ++centerings; }
    void orderFrontAndActivate() override {
        shown = true;
        key = true;
        ++fronts;
    }
    void orderOut() override {
        shown = false;
        key = false;
    }
    bool isKeyWindow() const override { return key; }
    PanelContentState contentState() const override { return state; }
    void setContentState(const PanelContentState& newState) override { state = newState; }
    void animateContent(const PanelContentState& target, double seconds, const PanelAnimationCurve& curve,
                        std::function<void()> completion) override {
        animations.push_back(Animation{state, target, seconds, curve, std::move(completion)});
    }
    void setBackgroundStyle(PanelBackgroundStyle) override {}
    void applyTheme() override {}
    void hostContent(QQuickItem* content) override { hosted = content; }
    void setInputRegion(const std::optional<std::vector<QRectF>>& region) override {
        inputRegion = region;
        ++inputRegionWrites;
    }
    void setVisibleRegion(const std::optional<std::vector<QRectF>>& region) override { visibleRegion = region; }
    void setWheelForwarder(WheelForwarder forwarder) override { wheelForwarder = std::move(forwarder); }
    void setOnResignKey(std::function<void()> callback) override { onResignKey = std::move(callback); }
    void setOnClose(std::function<void()> callback) override { onClose = std::move(callback); }
    QWindow* qtWindow() override { return nullptr; }
};

// Screens and a pointer set by hand. Device pixels are taken as desktop points.
class FakePanelDesktop final : public PanelDesktop {
public:
    std::vector<PanelScreen> screenList{PanelScreen{1, {0, 0, 1440, 900}, {0, 0, 1440, 875}}};
    std::optional<std::size_t> mainIndex = 0;
    PanelPoint pointer{700, 500};
    bool modal = false;
    bool applicationActive = false;
    std::string keyDescription = "none";
    QWindow* key = nullptr;

    std::vector<PanelScreen> screens() const override { return screenList; }
    std::optional<PanelScreen> mainScreen() const override {
        if (!mainIndex || *mainIndex >= screenList.size()) {
            return std::nullopt;
        }
        return screenList[*mainIndex];
    }
    PanelPoint pointerLocation() const override { return pointer; }
    PanelPoint pointerLocation(PanelWindowSystem::PixelPoint point) const override {
        return PanelPoint{double(point.x), double(point.y)};
    }
    bool hasModalWindow() const override { return modal; }
    bool isApplicationActive() const override { return applicationActive; }
    std::string keyWindowDescription() const override { return keyDescription; }
    QWindow* keyWindow() const override { return key; }
};

// A timer the test fires; it remembers whether it runs.
class ManualPanelTimer final : public PanelTimer {
public:
    double interval = 0;
    bool running = false;
    std::function<void()> onFire;

    void start(double intervalSeconds, std::function<void()> callback) override {
        interval = intervalSeconds;
        running = true;
        onFire = std::move(callback);
    }
    void stop() override { running = false; }
    void fire() {
        if (running && onFire) {
            onFire();
        }
    }
};

// Keeps the timers a controller creates reachable from the test.
struct ManualTimers {
    std::vector<ManualPanelTimer*> created;

    PanelTimerFactory factory() {
        return [this] {
            auto timer = std::make_unique<ManualPanelTimer>();
            created.push_back(timer.get());
            return std::unique_ptr<PanelTimer>(std::move(timer));
        };
    }
};

class RecordingThemeApplier final : public ThemeApplier {
public:
    std::vector<AppTheme> applied;
    void applyTheme(AppTheme theme, const std::optional<ThemeSurfaceSolidityMap>&) override {
        applied.push_back(theme);
    }
};

// Builds an item tree from QML source (with `import Tavrilune.Panels` available). A
// scene that fails to load fails the running test and gives nothing.
std::unique_ptr<QQuickItem> loadItem(QQmlEngine& engine, const QByteArray& qml);

// The item named `objectName` at or below `root`.
QQuickItem* findItem(QQuickItem& root, const char* objectName);

} // namespace tavrilune::test

// Readable values in failure messages.
namespace tavrilune {
void PrintTo(const PanelScreenFrame& frame, std::ostream* stream);
void PrintTo(const PanelContentState& state, std::ostream* stream);
void PrintTo(const ClotheslineHitRegion& region, std::ostream* stream);
} // namespace tavrilune

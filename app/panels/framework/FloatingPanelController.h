#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSize>
#include <QString>

#include "app/panels/framework/ClotheslineHitRegion.h"
#include "app/panels/framework/FloatingPanelWindow.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/panels/framework/PanelPopupFocus.h"
#include "app/panels/framework/PanelShowProbe.h"
#include "app/panels/framework/PanelTimer.h"
#include "app/panels/framework/PanelVisibilityState.h"
#include "app/platform/PanelWindowSystem.h"
#include "core/model/AppTheme.h"
#include "core/model/PanelPlacement.h"
#include "core/support/Clock.h"

class QScreen;

namespace tavrilune {

class SystemAccessibility;
class ThemeApplier;

// Shows one view tree as a floating panel and owns its window. A plain panel (no
// presentation) is an ordinary window centred on its screen. A drawer (with a
// presentation) is a strip along one edge of a screen that slides in from beyond that
// edge, or fades where sliding is not wanted, and hides by itself on a click elsewhere
// or when another window takes the keyboard, unless pinned or told to wait.
// Click-through content takes the pointer only over the hit regions it publishes. When
// a popup of the panel that held the keyboard goes while the panel stays, the panel
// takes the keyboard back. Every show, hide and close renews a transition id; an animation that finishes under
// an older id does nothing. Main thread only.
class FloatingPanelController final : public QObject {
    Q_OBJECT

public:
    using BackgroundStyle = PanelBackgroundStyle;
    using ScreenId = std::uintptr_t;

    // What a controller needs from outside; the composition root passes the real ones.
    // The window system is required; `create` fills in the Qt desktop, Qt timers and the
    // system clock when they are missing.
    struct Services {
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<const SystemAccessibility> accessibility;
        std::shared_ptr<PanelDesktop> desktop;
        std::shared_ptr<PanelWindowSystem> windowSystem;
        PanelTimerFactory makeTimer;
        // PanelThemeController::shared() unless given.
        ThemeApplier* themeApplier = nullptr;
        // Writes one line of the panel log; DiagnosticLogger at level info unless given.
        std::function<void(const std::string&)> log;
    };

    static constexpr double showMinimumInterval = 0.3;
    static constexpr double showAnimationSeconds = 0.16;
    static constexpr double hideAnimationSeconds = 0.125;
    static constexpr double probeWindowSeconds = 1.0;

    // A controller with a real window, listening to every menu of the program.
    static std::unique_ptr<FloatingPanelController> create(const QString& title, QSize size,
                                                           std::optional<PanelPresentation> presentation,
                                                           BackgroundStyle backgroundStyle, Services services);

    FloatingPanelController(std::unique_ptr<FloatingPanelWindow> window, std::optional<PanelPresentation> presentation,
                            BackgroundStyle backgroundStyle, Services services);
    ~FloatingPanelController() override;

    // Shows the panel; a drawer goes preferably to `screen`. A show of a visible panel
    // within 0.3 s of the previous request only brings it to the front.
    void show(std::optional<ScreenId> screen, bool animated);
    void show(QScreen* screen, bool animated);
    // Hides the panel; `reason` is a short English token for the log.
    void hide(bool animated, std::string_view reason);
    // Makes `theme` the theme of the whole program and redraws this window.
    void applyTheme(AppTheme theme);
    // Hosts ordinary content, which takes the pointer everywhere. With
    // `scrollsHorizontallyWithWheel`, a vertical wheel over its horizontal rail scrolls
    // the rail sideways.
    void setContent(QQuickItem* content, bool scrollsHorizontallyWithWheel);
    // Hosts ordinary content that `make` builds as the panel first shows, so that a panel
    // opened now and then costs neither start-up time nor memory before. The window and
    // its root are there from the start.
    void setContentOnFirstShow(std::function<QQuickItem*()> make, bool scrollsHorizontallyWithWheel);
    // Hosts click-through content: the window takes the pointer only over the regions
    // the content declares, which `regionStore` publishes.
    void setClickThroughContent(QQuickItem* content, ClotheslineHitRegionStore& regionStore);

    // The visible frame of the screen a drawer goes to.
    std::optional<PanelScreenFrame> targetScreenVisibleFrame(std::optional<ScreenId> preferredScreen) const;

    FloatingPanelWindow& window() { return *window_; }
    const FloatingPanelWindow& window() const { return *window_; }
    PanelVisibilityState& contentVisibility() { return contentVisibility_; }

    const std::optional<PanelPresentation>& presentation() const { return presentation_; }
    // Takes effect at the next show.
    void setPresentation(std::optional<PanelPresentation> presentation) { presentation_ = presentation; }

    bool isPinned() const { return isPinned_; }
    void setPinned(bool pinned);
    bool requestedAutoHideEnabled() const { return requestedAutoHideEnabled_; }
    void setRequestedAutoHideEnabled(bool enabled);
    bool autoHideEnabled() const { return autoHideEnabled_; }
    bool isExplicitAutoHideSuspended() const { return isExplicitAutoHideSuspended_; }
    void setExplicitAutoHideSuspended(bool suspended) { isExplicitAutoHideSuspended_ = suspended; }
    bool isMouseEventSuspended() const { return isMouseEventSuspended_; }
    void setMouseEventSuspended(bool suspended);
    // Run once by the next hide or content change, then forgotten.
    void setDragRecovery(std::function<void()> recovery) { dragRecovery_ = std::move(recovery); }

    bool isAnimatingHide() const { return isAnimatingHide_; }
    bool isMenuTracking() const { return isMenuTracking_; }
    std::uint64_t transitionId() const { return transitionId_; }
    const std::string& hideReason() const { return hideReason_; }
    bool isWatchingOutsideClicks() const { return outsideClicks_ != nullptr; }
    bool hostsClickThroughContent() const { return !clickThroughRoot_.isNull(); }

    // Any menu of the program began or ended tracking the pointer.
    void menuTrackingBegan();
    void menuTrackingEnded();

private:
    bool isDrawer() const { return presentation_.has_value(); }
    bool reduceMotion() const;
    double uptime() const { return services_.clock->monotonicSeconds(); }

    void showDrawer(const PanelPresentation& presentation, std::optional<ScreenId> preferredScreen, bool animated);
    void hideDrawer(const PanelPresentation& presentation);
    void finishHide(std::uint64_t id);
    bool canSlideDrawer(const PanelPresentation& presentation, const PanelScreenFrame& targetFrame) const;
    void centerIfOffscreen();

    void startShowProbe();
    std::string styleText() const;
    void log(const std::string& line) const;

    void applyPinState();
    void installOutsideClickMonitorsIfNeeded();
    void removeOutsideClickMonitors();
    void hideIfClickIsOutside(PanelPoint point);
    // Whether a press there reaches the window rather than what its input shape lets
    // it through to.
    bool takesPressAt(PanelPoint point) const;
    void windowDidResignKey();
    void windowWillClose();

    void applyMouseEventState(bool force);
    void runDragRecovery();
    void forgetClickThrough();

    std::unique_ptr<FloatingPanelWindow> window_;
    PanelVisibilityState contentVisibility_;
    std::optional<PanelPresentation> presentation_;
    BackgroundStyle backgroundStyle_;
    Services services_;
    PanelShowPolicy showPolicy_{showMinimumInterval};

    bool requestedAutoHideEnabled_ = false;
    bool autoHideEnabled_ = false;
    bool isPinned_ = false;
    bool isAnimatingHide_ = false;
    bool isExplicitAutoHideSuspended_ = false;
    bool isMenuTracking_ = false;
    bool isMouseEventSuspended_ = false;
    std::function<void()> dragRecovery_;
    // Content still to be built, and how it takes the wheel.
    std::function<QQuickItem*()> makeContent_;
    bool contentScrollsWithWheel_ = false;

    std::uint64_t transitionId_ = 1;
    std::optional<double> hideStartedAt_;
    std::string hideReason_ = "-";
    std::unique_ptr<PanelShowProbe> showProbe_;
    std::unique_ptr<PanelWindowSystem::Subscription> outsideClicks_;
    std::unique_ptr<PanelPopupFocus> popupFocus_;

    QPointer<QQuickItem> clickThroughRoot_;
    QPointer<ClotheslineHitRegionStore> regionStore_;
    // The input and visible regions last handed to the window; written again only when
    // they change.
    std::optional<std::optional<std::vector<QRectF>>> appliedInputRegion_;
    std::optional<std::optional<std::vector<QRectF>>> appliedVisibleRegion_;
    // Read at each show and content change, not on every change of the regions.
    bool hasCompositingManager_ = true;
};

} // namespace tavrilune

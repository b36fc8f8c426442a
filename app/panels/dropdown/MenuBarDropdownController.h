#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "app/panels/dropdown/MenuBarDropdownSession.h"
#include "app/panels/framework/FloatingPanelWindow.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/panels/framework/PanelVisibilityState.h"
#include "app/platform/MenuBarDropdown.h"
#include "app/platform/PanelWindowSystem.h"
#include "app/platform/Scheduler.h"
#include "core/model/AppTheme.h"
#include "core/model/PanelPlacement.h"
#include "core/support/Clock.h"

class QQuickItem;
class QWindow;

namespace tavrilune {

class SystemAccessibility;
class ThemeApplier;

// The status item's compact window: 320 × 440 under the tray icon, or beside the
// pointer when the history hot key opens it. It takes the keyboard when it opens and
// fades out on a click anywhere else, when another window keeps the keyboard, or when
// the shell asks. Clicks are watched, never grabbed, so the click that closes it still
// reaches its target. Every show and hide renews a transition id; a fade that finishes
// under an older id does nothing. Main thread only.
class MenuBarDropdownController final : public QObject, public MenuBarDropdown {
    Q_OBJECT

public:
    // Builds the dropdown's view for the shell's callbacks; the window owns the item. The
    // view learns of openings through the controller's session and hangs its flyouts
    // from the controller's window.
    using ContentFactory = std::function<QQuickItem*(MenuBarDropdownController&, const MenuBarDropdownCallbacks&)>;

    // What the controller needs from outside; the composition root passes the real ones.
    struct Services {
        std::shared_ptr<PanelDesktop> desktop;
        std::shared_ptr<PanelWindowSystem> windowSystem;
        std::shared_ptr<const SystemAccessibility> accessibility;
        // Monotonic seconds date the openings.
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<Scheduler> scheduler;
        // PanelThemeController::shared() unless given.
        ThemeApplier* themeApplier = nullptr;
        // Writes one line of the panel log; DiagnosticLogger at level info unless given.
        std::function<void(const std::string&)> log;
        // Without one the window shows the empty themed card.
        ContentFactory makeContent;
    };

    static constexpr double ignoredClickSeconds = 0.25;
    static constexpr double reclaimKeySeconds = 0.8;
    static constexpr double resignKeyCheckDelay = 0.12;
    static constexpr double fadeSeconds = 0.1;
    // A button-sized stand-in for the status item when nothing tells where it is.
    static constexpr double fallbackButtonWidth = 28;
    static constexpr double fallbackButtonHeight = 24;

    // A controller with a real window, listening to every menu of the program.
    static std::unique_ptr<MenuBarDropdownController> create(Services services);

    MenuBarDropdownController(std::unique_ptr<FloatingPanelWindow> window, Services services);
    ~MenuBarDropdownController() override;

    // MenuBarDropdown
    bool isVisible() const override { return window_->isShown(); }
    bool isAnimatingHide() const override { return isAnimatingHide_; }
    void show(std::optional<PanelScreenFrame> statusItemFrame) override;
    void showAtCursor(PanelPoint mouseLocation) override;
    void hide(bool animated) override;
    void applyTheme(AppTheme theme) override;
    void setContent(MenuBarDropdownCallbacks callbacks) override;

    // On screen and not fading out.
    bool isShowing() const { return window_->isShown() && !isAnimatingHide_; }

    // A window of the dropdown's own (a flyout) whose clicks and keyboard keep it open
    // while the window is visible.
    void registerPopover(QWindow* popover);

    MenuBarDropdownSession& session() { return session_; }
    PanelVisibilityState& contentVisibility() { return contentVisibility_; }
    FloatingPanelWindow& window() { return *window_; }
    bool isMenuTracking() const { return isMenuTracking_; }
    std::uint64_t transitionId() const { return transitionId_; }
    // The status item's rectangle grown by 4 on every side; zero after an opening at the
    // pointer.
    const PanelScreenFrame& statusButtonFrame() const { return statusButtonFrame_; }
    bool isWatchingOutsideClicks() const { return outsideClicks_ != nullptr; }

    // Any menu of the program began or ended tracking the pointer.
    void menuTrackingBegan();
    void menuTrackingEnded();

private:
    double uptime() const { return services_.clock->monotonicSeconds(); }
    bool reduceMotion() const;

    void beginOpening();
    void updateAnchor(const std::optional<PanelScreenFrame>& statusItemFrame);
    void present();
    void finishHide(std::uint64_t id);

    void installOutsideClickMonitor();
    void removeOutsideClickMonitor();
    void hideIfClickIsOutside(PanelPoint point);
    std::vector<QWindow*> ownedPopoverWindows() const;

    void windowDidResignKey();
    void checkResignedKey();
    void windowWillClose();

    QQuickItem* emptyCard();
    void log(const std::string& line) const { services_.log(line); }

    std::unique_ptr<FloatingPanelWindow> window_;
    Services services_;
    MenuBarDropdownSession session_;
    PanelVisibilityState contentVisibility_;

    bool isAnimatingHide_ = false;
    bool isMenuTracking_ = false;
    std::uint64_t transitionId_ = 1;
    std::optional<double> ignoredOutsideClickUntil_;
    std::optional<double> reclaimKeyUntil_;
    std::optional<double> openedAt_;
    PanelScreenFrame statusButtonFrame_;

    std::unique_ptr<PanelWindowSystem::Subscription> outsideClicks_;
    std::vector<QPointer<QWindow>> registeredPopovers_;
    // Resign-key checks waiting to run, each removed by its own run.
    std::map<std::uint64_t, std::unique_ptr<ScheduledTask>> resignKeyChecks_;
    std::uint64_t nextResignKeyCheck_ = 0;
    std::unique_ptr<QQmlEngine> cardEngine_;
};

// Which screen a point at the pointer belongs to: x from the left edge inclusive to the
// right edge exclusive, y above the bottom edge and up to the top edge inclusive (the
// pointer's own rule, unlike the half-open frame test). The first in `screens` order.
std::optional<PanelScreen> screenUnderPointer(const std::vector<PanelScreen>& screens, PanelPoint point);

} // namespace tavrilune

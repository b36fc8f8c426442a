#include "app/panels/dropdown/MenuBarDropdownController.h"

#include <algorithm>
#include <utility>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QWindow>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/dropdown/DropdownModule.h"
#include "app/panels/framework/MenuTrackingMonitor.h"
#include "app/panels/framework/PanelVisibilityBinding.h"
#include "app/panels/framework/PanelWindow.h"
#include "app/platform/SystemAccessibility.h"
#include "core/history/MenuBarPresentation.h"

namespace tavrilune {

namespace {

PanelScreenFrame grown(const PanelScreenFrame& frame, double amount) {
    return PanelScreenFrame{frame.x - amount, frame.y - amount, frame.width + 2 * amount, frame.height + 2 * amount};
}

PanelPoint centre(const PanelScreenFrame& frame) { return PanelPoint{frame.midX(), frame.y + frame.height / 2}; }

// The screen holding `point` by the frame test, else the main screen, else the first.
std::optional<PanelScreen> screenHolding(const PanelDesktop& desktop, PanelPoint point) {
    const auto screens = desktop.screens();
    for (const auto& screen : screens) {
        if (screen.frame.contains(point)) {
            return screen;
        }
    }
    if (auto main = desktop.mainScreen()) {
        return main;
    }
    if (!screens.empty()) {
        return screens.front();
    }
    return std::nullopt;
}

// Whole milliseconds since `start`, cut toward zero. Seconds that are exact in decimal
// may land a rounding error short in binary; a nanosecond of slack keeps them whole.
long long millisecondsSince(double start, double now) { return static_cast<long long>((now - start) * 1000 + 1e-6); }

// "sinceOpen=<ms>ms", as the dropdown's log lines end: 0 before any opening.
std::string sinceOpenText(const std::optional<double>& openedAt, double now) {
    return "sinceOpen=" + std::to_string(openedAt ? millisecondsSince(*openedAt, now) : 0) + "ms";
}

} // namespace

std::optional<PanelScreen> screenUnderPointer(const std::vector<PanelScreen>& screens, PanelPoint point) {
    for (const auto& screen : screens) {
        const PanelScreenFrame& frame = screen.frame;
        if (point.x >= frame.minX() && point.x < frame.maxX() && point.y > frame.minY() && point.y <= frame.maxY()) {
            return screen;
        }
    }
    return std::nullopt;
}

std::unique_ptr<MenuBarDropdownController> MenuBarDropdownController::create(Services services) {
    const QSize size(static_cast<int>(MenuBarDropdownLayout::preferredWidth),
                     static_cast<int>(MenuBarDropdownLayout::preferredHeight));
    auto window = std::make_unique<PanelWindow>(PanelWindow::Kind::drawer, QStringLiteral("Tavrilune"), size,
                                                services.windowSystem);
    auto controller = std::make_unique<MenuBarDropdownController>(std::move(window), std::move(services));
    auto& menus = MenuTrackingMonitor::shared();
    connect(&menus, &MenuTrackingMonitor::trackingBegan, controller.get(),
            &MenuBarDropdownController::menuTrackingBegan);
    connect(&menus, &MenuTrackingMonitor::trackingEnded, controller.get(),
            &MenuBarDropdownController::menuTrackingEnded);
    return controller;
}

MenuBarDropdownController::MenuBarDropdownController(std::unique_ptr<FloatingPanelWindow> window, Services services)
    : window_(std::move(window)), services_(std::move(services)) {
    if (!services_.themeApplier) {
        services_.themeApplier = &PanelThemeController::shared();
    }
    if (!services_.log) {
        services_.log = [](const std::string& line) {
            DiagnosticLogger::log(DiagnosticLogLevel::info, DiagnosticLogCategory::panel, line);
        };
    }
    window_->setBackgroundStyle(PanelBackgroundStyle::clear);
    window_->applyTheme();
    // The window belongs to this controller, so its callbacks cannot outlive it.
    window_->setOnResignKey([this] { windowDidResignKey(); });
    window_->setOnClose([this] { windowWillClose(); });
}

MenuBarDropdownController::~MenuBarDropdownController() {
    resignKeyChecks_.clear();
    outsideClicks_.reset();
}

// MARK: Opening

void MenuBarDropdownController::show(std::optional<PanelScreenFrame> statusItemFrame) {
    beginOpening();
    updateAnchor(statusItemFrame);
    session_.publishOpenRequest(false);
    present();
}

void MenuBarDropdownController::showAtCursor(PanelPoint mouseLocation) {
    beginOpening();
    statusButtonFrame_ = PanelScreenFrame{};
    const auto screens = services_.desktop->screens();
    auto screen = screenUnderPointer(screens, mouseLocation);
    if (!screen) {
        screen = services_.desktop->mainScreen();
    }
    if (!screen && !screens.empty()) {
        screen = screens.front();
    }
    if (screen) {
        window_->setFrame(CursorPanelAnchor::frame(mouseLocation, MenuBarDropdownLayout::preferredWidth,
                                                   MenuBarDropdownLayout::preferredHeight, screen->visibleFrame));
    }
    session_.publishOpenRequest(true);
    present();
}

void MenuBarDropdownController::beginOpening() {
    ++transitionId_; // a fade still running will not order the window out
    isAnimatingHide_ = false;
    // A loss of the keyboard still to be judged was the last opening's: judged now, it
    // would close this one before the window manager has handed it the keyboard.
    resignKeyChecks_.clear();
    // Stops a running fade without its completion and puts the content back at full
    // opacity.
    window_->setContentState(PanelContentState::resting(PanelEdge::top));
    contentVisibility_.setVisible(true);
}

void MenuBarDropdownController::updateAnchor(const std::optional<PanelScreenFrame>& statusItemFrame) {
    if (statusItemFrame) {
        statusButtonFrame_ = grown(*statusItemFrame, 4);
        const auto screen = screenHolding(*services_.desktop, centre(*statusItemFrame));
        if (screen) {
            window_->setFrame(MenuBarDropdownAnchor::frame(
                *statusItemFrame, MenuBarDropdownLayout::preferredWidth, MenuBarDropdownLayout::preferredHeight,
                MenuBarDropdownLayout::gapBelowStatusItem, screen->visibleFrame));
        }
        return;
    }
    // Nothing tells where the status item is: a button-sized stand-in at the top centre
    // of the main screen. The status rectangle stays as it was.
    const auto main = services_.desktop->mainScreen();
    if (!main) {
        return;
    }
    const PanelScreenFrame& visible = main->visibleFrame;
    const PanelScreenFrame button{visible.midX() - fallbackButtonWidth / 2, visible.maxY() - fallbackButtonHeight,
                                  fallbackButtonWidth, fallbackButtonHeight};
    window_->setFrame(MenuBarDropdownAnchor::frame(button, MenuBarDropdownLayout::preferredWidth,
                                                   MenuBarDropdownLayout::preferredHeight,
                                                   MenuBarDropdownLayout::gapBelowStatusItem, visible));
}

void MenuBarDropdownController::present() {
    window_->orderFrontAndActivate();
    const double now = uptime();
    ignoredOutsideClickUntil_ = now + ignoredClickSeconds;
    openedAt_ = now;
    reclaimKeyUntil_ = now + reclaimKeySeconds;
    installOutsideClickMonitor();
}

// MARK: Closing

void MenuBarDropdownController::hide(bool animated) {
    if (!window_->isShown()) {
        contentVisibility_.setVisible(false);
        return;
    }
    removeOutsideClickMonitor();
    if (animated && !reduceMotion()) {
        const std::uint64_t id = ++transitionId_;
        isAnimatingHide_ = true;
        PanelContentState faded = PanelContentState::resting(PanelEdge::top);
        faded.opacity = 0;
        // The content fades, not the window: window opacity needs a compositing manager.
        window_->animateContent(faded, fadeSeconds, PanelAnimationCurve::easeIn(), [this, id] { finishHide(id); });
        return;
    }
    ++transitionId_;
    window_->orderOut();
    contentVisibility_.setVisible(false);
    window_->setContentState(PanelContentState::resting(PanelEdge::top));
    isAnimatingHide_ = false;
}

void MenuBarDropdownController::finishHide(std::uint64_t id) {
    if (id != transitionId_) {
        return;
    }
    window_->orderOut();
    contentVisibility_.setVisible(false);
    window_->setContentState(PanelContentState::resting(PanelEdge::top));
    isAnimatingHide_ = false;
}

bool MenuBarDropdownController::reduceMotion() const {
    return services_.accessibility && services_.accessibility->reduceMotion();
}

void MenuBarDropdownController::windowWillClose() {
    if (window_->isShown()) {
        return;
    }
    ++transitionId_;
    isAnimatingHide_ = false;
    contentVisibility_.setVisible(false);
    removeOutsideClickMonitor();
}

// MARK: Outside clicks

void MenuBarDropdownController::installOutsideClickMonitor() {
    if (!window_->isShown() || outsideClicks_) {
        return;
    }
    // Raw presses reach us for every client, our own windows included, and are never
    // taken from their target.
    outsideClicks_ = services_.windowSystem->watchPointerPresses([this](PanelWindowSystem::PixelPoint position) {
        hideIfClickIsOutside(services_.desktop->pointerLocation(position));
    });
}

void MenuBarDropdownController::removeOutsideClickMonitor() { outsideClicks_.reset(); }

void MenuBarDropdownController::hideIfClickIsOutside(PanelPoint point) {
    if (!window_->isShown() || isAnimatingHide_ || isMenuTracking_) {
        return;
    }
    if (ignoredOutsideClickUntil_ && uptime() < *ignoredOutsideClickUntil_) {
        return;
    }
    // The click on the status item itself is the shell's toggle.
    if (window_->frame().contains(point) || statusButtonFrame_.contains(point)) {
        return;
    }
    for (QWindow* popover : ownedPopoverWindows()) {
        if (QtDesktopSpace::frame(popover->frameGeometry()).contains(point)) {
            return;
        }
    }
    log("dropdown hide reason=outsideClick " + sinceOpenText(openedAt_, uptime()));
    hide(true);
}

void MenuBarDropdownController::registerPopover(QWindow* popover) {
    if (popover != nullptr) {
        registeredPopovers_.emplace_back(popover);
    }
}

std::vector<QWindow*> MenuBarDropdownController::ownedPopoverWindows() const {
    std::vector<QWindow*> result;
    for (const auto& popover : registeredPopovers_) {
        if (popover && popover->isVisible()) {
            result.push_back(popover);
        }
    }
    QWindow* own = window_->qtWindow();
    if (own == nullptr) {
        return result;
    }
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->transientParent() == own && window->isVisible()) {
            result.push_back(window);
        }
    }
    return result;
}

// MARK: Menus

void MenuBarDropdownController::menuTrackingBegan() {
    // A menu that began while the dropdown was hidden is none of its business.
    if (window_->isShown()) {
        isMenuTracking_ = true;
    }
}

void MenuBarDropdownController::menuTrackingEnded() { isMenuTracking_ = false; }

// MARK: Keyboard

void MenuBarDropdownController::windowDidResignKey() {
    const std::uint64_t check = nextResignKeyCheck_++;
    const QPointer<MenuBarDropdownController> self(this);
    // Focus moves in steps (a click on a popover, a menu opening); judged once it has
    // settled.
    resignKeyChecks_[check] = services_.scheduler->schedule(resignKeyCheckDelay, [self, check] {
        if (!self) {
            return;
        }
        const auto handle = self->resignKeyChecks_.extract(check); // ends with this run
        self->checkResignedKey();
    });
}

void MenuBarDropdownController::checkResignedKey() {
    if (!window_->isShown() || isAnimatingHide_ || isMenuTracking_ || window_->isKeyWindow() ||
        services_.desktop->hasModalWindow()) {
        return;
    }
    const auto popovers = ownedPopoverWindows();
    if (QWindow* key = services_.desktop->keyWindow();
        key != nullptr && std::find(popovers.begin(), popovers.end(), key) != popovers.end()) {
        return;
    }
    const double now = uptime();
    const std::string keyWindow = services_.desktop->keyWindowDescription();
    const std::string sinceOpen = sinceOpenText(openedAt_, now);
    const bool active = services_.desktop->isApplicationActive();
    if (reclaimKeyUntil_ && now < *reclaimKeyUntil_ && active) {
        log("dropdown reclaim key from=" + keyWindow + " " + sinceOpen);
        window_->orderFrontAndActivate();
        return;
    }
    // Left open without the keyboard while the pointer rests on it.
    if (window_->frame().contains(services_.desktop->pointerLocation())) {
        return;
    }
    log("dropdown hide reason=resignKey key=" + keyWindow + " active=" + (active ? "true" : "false") + " " + sinceOpen);
    hide(true);
}

// MARK: Theme and content

void MenuBarDropdownController::applyTheme(AppTheme theme) {
    services_.themeApplier->applyTheme(theme, std::nullopt);
    window_->applyTheme();
}

void MenuBarDropdownController::setContent(MenuBarDropdownCallbacks callbacks) {
    QQuickItem* content = services_.makeContent ? services_.makeContent(*this, callbacks) : emptyCard();
    bindPanelVisibility(contentVisibility_, content);
    window_->hostContent(content);
}

QQuickItem* MenuBarDropdownController::emptyCard() {
    if (!cardEngine_) {
        cardEngine_ = std::make_unique<QQmlEngine>();
        DropdownModule::install(*cardEngine_);
    }
    QQmlComponent component(cardEngine_.get(), QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/Dropdown/DropdownCard.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (item == nullptr) {
        log("dropdown card failed: " + component.errorString().toStdString());
        return nullptr;
    }
    object.release(); // the window takes it
    return item;
}

} // namespace tavrilune

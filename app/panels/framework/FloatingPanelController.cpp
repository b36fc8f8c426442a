#include "app/panels/framework/FloatingPanelController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QQuickItem>
#include <QScreen>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/framework/MenuTrackingMonitor.h"
#include "app/panels/framework/PanelVisibilityBinding.h"
#include "app/panels/framework/PanelWindow.h"
#include "app/platform/SystemAccessibility.h"

namespace tavrilune {

namespace {

// The integer part, as the log lines write sizes.
std::string wholeNumber(double value) { return std::to_string(static_cast<long long>(value)); }

std::string sizeText(const PanelScreenFrame& frame) {
    return wholeNumber(frame.width) + "x" + wholeNumber(frame.height);
}

} // namespace

std::unique_ptr<FloatingPanelController> FloatingPanelController::create(const QString& title, QSize size,
                                                                         std::optional<PanelPresentation> presentation,
                                                                         BackgroundStyle backgroundStyle,
                                                                         Services services) {
    if (!services.clock) {
        services.clock = std::make_shared<SystemClock>();
    }
    if (!services.desktop) {
        services.desktop = std::make_shared<QtPanelDesktop>();
    }
    if (!services.makeTimer) {
        services.makeTimer = makeQtPanelTimer;
    }
    const auto kind = presentation ? PanelWindow::Kind::drawer : PanelWindow::Kind::plain;
    auto window = std::make_unique<PanelWindow>(kind, title, size, services.windowSystem);
    auto controller = std::make_unique<FloatingPanelController>(std::move(window), presentation, backgroundStyle,
                                                                std::move(services));
    auto& menus = MenuTrackingMonitor::shared();
    connect(&menus, &MenuTrackingMonitor::trackingBegan, controller.get(), &FloatingPanelController::menuTrackingBegan);
    connect(&menus, &MenuTrackingMonitor::trackingEnded, controller.get(), &FloatingPanelController::menuTrackingEnded);
    return controller;
}

FloatingPanelController::FloatingPanelController(std::unique_ptr<FloatingPanelWindow> window,
                                                 std::optional<PanelPresentation> presentation,
                                                 BackgroundStyle backgroundStyle, Services services)
    : window_(std::move(window)),
      presentation_(presentation),
      backgroundStyle_(backgroundStyle),
      services_(std::move(services)) {
    if (!services_.themeApplier) {
        services_.themeApplier = &PanelThemeController::shared();
    }
    if (!services_.log) {
        services_.log = [](const std::string& line) {
            DiagnosticLogger::log(DiagnosticLogLevel::info, DiagnosticLogCategory::panel, line);
        };
    }
    window_->setBackgroundStyle(backgroundStyle_);
    applyTheme(PanelTheme::theme());
    // The window belongs to this controller, so its callbacks cannot outlive it.
    window_->setOnResignKey([this] { windowDidResignKey(); });
    window_->setOnClose([this] { windowWillClose(); });
    if (QWindow* qtWindow = window_->qtWindow();
        qtWindow && services_.windowSystem && services_.desktop && services_.clock) {
        popupFocus_ = std::make_unique<PanelPopupFocus>(
            *qtWindow, PanelPopupFocus::Services{services_.windowSystem, services_.desktop, services_.clock},
            PanelPopupFocus::Hooks{[this] { return window_->isShown() && !isAnimatingHide_; },
                                   [this](PanelPoint point) { return takesPressAt(point); }});
    }
    if (!isDrawer()) {
        window_->center();
    }
}

FloatingPanelController::~FloatingPanelController() {
    popupFocus_.reset();
    forgetClickThrough();
    showProbe_.reset();
    outsideClicks_.reset();
}

// MARK: Showing and hiding

void FloatingPanelController::show(std::optional<ScreenId> screen, bool animated) {
    if (makeContent_) {
        setContent(std::exchange(makeContent_, nullptr)(), contentScrollsWithWheel_);
    }
    const bool wasVisible = window_->isShown() && !isAnimatingHide_;
    contentVisibility_.setVisible(true);
    // Monotonic time: a clock set back must not keep a visible panel from coming
    // forward.
    if (showPolicy_.shouldShow(Date::fromSecondsSince1970(uptime()), wasVisible)) {
        ++transitionId_; // a pending hide completion is stale from here on
        isAnimatingHide_ = false;
        hideStartedAt_.reset();
        startShowProbe();
        if (isDrawer()) {
            showDrawer(*presentation_, screen, animated && !wasVisible);
        } else {
            centerIfOffscreen();
            window_->setContentState(PanelContentState::resting(window_->contentState().edge));
            window_->orderFrontAndActivate();
        }
        installOutsideClickMonitorsIfNeeded();
    } else {
        window_->orderFrontAndActivate();
    }
    // A compositing manager may have started or stopped since the last show.
    hasCompositingManager_ = !services_.windowSystem || services_.windowSystem->hasCompositingManager();
    applyMouseEventState(true);
}

void FloatingPanelController::show(QScreen* screen, bool animated) {
    show(screen != nullptr ? std::optional<ScreenId>(QtPanelDesktop::screenId(screen)) : std::nullopt, animated);
}

void FloatingPanelController::hide(bool animated, std::string_view reason) {
    if (window_->isShown() && !isAnimatingHide_) {
        hideReason_ = std::string(reason);
    }
    setMouseEventSuspended(false);
    runDragRecovery();
    if (window_->isShown()) {
        removeOutsideClickMonitors();
        if (isDrawer() && animated) {
            hideDrawer(*presentation_);
            return;
        }
        ++transitionId_;
        window_->orderOut();
        isAnimatingHide_ = false;
        window_->setContentState(PanelContentState::resting(window_->contentState().edge));
    }
    contentVisibility_.setVisible(false);
}

void FloatingPanelController::showDrawer(const PanelPresentation& presentation, std::optional<ScreenId> preferredScreen,
                                         bool animated) {
    const auto visibleFrame = targetScreenVisibleFrame(preferredScreen);
    if (!visibleFrame) {
        window_->orderFrontAndActivate();
        return;
    }
    const PanelScreenFrame target = presentation.frame(*visibleFrame);
    const PanelContentState resting = PanelContentState::resting(presentation.edge);
    window_->setFrame(target);
    if (!animated) {
        window_->setContentState(resting);
        window_->orderFrontAndActivate();
        return;
    }
    // The window stands at its final frame from the first frame on; only its content
    // moves in from beyond the edge, or fades in where sliding would show on a
    // neighbouring screen or the user asked for less motion.
    if (canSlideDrawer(presentation, target)) {
        window_->setContentState(PanelContentState{presentation.edge, 1, 1});
    } else {
        window_->setContentState(PanelContentState{presentation.edge, 0, 0});
    }
    window_->orderFrontAndActivate();
    window_->animateContent(resting, showAnimationSeconds, PanelAnimationCurve::settle(), {});
}

void FloatingPanelController::hideDrawer(const PanelPresentation& presentation) {
    const std::uint64_t id = ++transitionId_;
    isAnimatingHide_ = true;
    hideStartedAt_ = uptime();
    PanelContentState target = window_->contentState();
    target.edge = presentation.edge;
    if (canSlideDrawer(presentation, window_->frame())) {
        target.offset = 1;
    } else {
        target.opacity = 0;
    }
    window_->animateContent(target, hideAnimationSeconds, PanelAnimationCurve::settle(),
                            [this, id] { finishHide(id); });
}

void FloatingPanelController::finishHide(std::uint64_t id) {
    if (id != transitionId_) {
        return;
    }
    window_->orderOut();
    contentVisibility_.setVisible(false);
    window_->setContentState(PanelContentState::resting(window_->contentState().edge));
    isAnimatingHide_ = false;
    if (hideStartedAt_) {
        const auto duration = std::llround((uptime() - *hideStartedAt_) * 1000);
        log("hide title=" + window_->panelTitle() + " reason=" + hideReason_ + " style=" + styleText() +
            " size=" + sizeText(window_->frame()) + " duration=" + std::to_string(duration) + "ms");
    }
    hideStartedAt_.reset();
}

bool FloatingPanelController::reduceMotion() const {
    return services_.accessibility && services_.accessibility->reduceMotion();
}

bool FloatingPanelController::canSlideDrawer(const PanelPresentation& presentation,
                                             const PanelScreenFrame& targetFrame) const {
    if (reduceMotion()) {
        return false;
    }
    std::vector<PanelScreenFrame> visibleFrames;
    for (const auto& screen : services_.desktop->screens()) {
        visibleFrames.push_back(screen.visibleFrame);
    }
    return DrawerAnimationPolicy::canUseOffscreenSlide(presentation.edge, targetFrame, visibleFrames);
}

void FloatingPanelController::centerIfOffscreen() {
    const auto screenFrame = window_->screenVisibleFrame();
    if (!screenFrame || !window_->frame().intersects(*screenFrame)) {
        window_->center();
    }
}

std::optional<PanelScreenFrame> FloatingPanelController::targetScreenVisibleFrame(
    std::optional<ScreenId> preferredScreen) const {
    const auto screens = services_.desktop->screens();
    if (preferredScreen) {
        for (const auto& screen : screens) {
            if (screen.id == *preferredScreen) {
                return screen.visibleFrame;
            }
        }
    }
    std::vector<PanelScreenFrame> frames;
    for (const auto& screen : screens) {
        frames.push_back(screen.frame);
    }
    const auto main = services_.desktop->mainScreen();
    const auto currentFrame = window_->isShown() ? std::optional(window_->frame()) : std::nullopt;
    const auto picked =
        DrawerScreenSelection::visibleFrame(std::nullopt, services_.desktop->pointerLocation(), frames, currentFrame,
                                            main ? std::optional(main->frame) : std::nullopt);
    if (picked) {
        for (const auto& screen : screens) {
            if (screen.frame == *picked) {
                return screen.visibleFrame;
            }
        }
    }
    if (main) {
        return main->visibleFrame;
    }
    if (!screens.empty()) {
        return screens.front().visibleFrame;
    }
    return std::nullopt;
}

// MARK: Theme and content

void FloatingPanelController::applyTheme(AppTheme theme) {
    services_.themeApplier->applyTheme(theme, std::nullopt);
    window_->applyTheme();
}

void FloatingPanelController::setContent(QQuickItem* content, bool scrollsHorizontallyWithWheel) {
    window_->setWheelForwarder(nullptr);
    forgetClickThrough();
    bindPanelVisibility(contentVisibility_, content);
    window_->hostContent(content);
    applyMouseEventState(true);
    if (scrollsHorizontallyWithWheel && content != nullptr) {
        window_->setWheelForwarder(
            [content = QPointer<QQuickItem>(content)](QPointF position, const HorizontalWheelScrolling::Delta& delta) {
                return content && HorizontalWheelScrolling::forwardOverContent(*content, position, delta);
            });
    }
}

void FloatingPanelController::setContentOnFirstShow(std::function<QQuickItem*()> make,
                                                    bool scrollsHorizontallyWithWheel) {
    makeContent_ = std::move(make);
    contentScrollsWithWheel_ = scrollsHorizontallyWithWheel;
}

void FloatingPanelController::setClickThroughContent(QQuickItem* content, ClotheslineHitRegionStore& regionStore) {
    setMouseEventSuspended(false);
    runDragRecovery();
    window_->setWheelForwarder(nullptr);
    forgetClickThrough();
    bindPanelVisibility(contentVisibility_, content);
    window_->hostContent(content);
    if (content == nullptr) {
        applyMouseEventState(true);
        return;
    }
    clickThroughRoot_ = content;
    regionStore_ = &regionStore;
    hasCompositingManager_ = !services_.windowSystem || services_.windowSystem->hasCompositingManager();
    regionStore.onRegionsChange = [this] { applyMouseEventState(false); };
    new HitRegionPublisher(*content, regionStore); // owned by the content
    window_->setWheelForwarder([root = QPointer<QQuickItem>(content), store = QPointer(&regionStore)](
                                   QPointF position, const HorizontalWheelScrolling::Delta& delta) {
        return root && store &&
               HorizontalWheelScrolling::forwardOverHitRegions(*root, store->regions(), position, delta);
    });
    applyMouseEventState(true);
}

void FloatingPanelController::forgetClickThrough() {
    if (regionStore_) {
        regionStore_->onRegionsChange = nullptr;
    }
    regionStore_ = nullptr;
    clickThroughRoot_ = nullptr;
}

// MARK: Click-through

void FloatingPanelController::setMouseEventSuspended(bool suspended) {
    isMouseEventSuspended_ = suspended;
    applyMouseEventState(false);
}

void FloatingPanelController::applyMouseEventState(bool force) {
    // Click-through content takes the pointer over its hit regions only (nowhere while
    // suspended); the window system lets everything else through to what lies beneath,
    // so no pointer watching is needed.
    std::optional<std::vector<QRectF>> region;
    // Without a compositing manager the window cannot be clear, so it shows only what
    // the content draws: its regions (during a lift too) and its open tool tips.
    std::optional<std::vector<QRectF>> visible;
    if (clickThroughRoot_ && regionStore_) {
        region.emplace();
        std::vector<QRectF> drawn;
        for (const auto& hitRegion : regionStore_->regions()) {
            drawn.push_back(hitRegion.rect);
        }
        if (!isMouseEventSuspended_) {
            region = drawn;
        }
        if (!hasCompositingManager_) {
            drawn.insert(drawn.end(), regionStore_->decorations().begin(), regionStore_->decorations().end());
            visible = std::move(drawn);
        }
    }
    if (force || !appliedVisibleRegion_ || *appliedVisibleRegion_ != visible) {
        appliedVisibleRegion_ = visible;
        window_->setVisibleRegion(visible);
    }
    if (!force && appliedInputRegion_ && *appliedInputRegion_ == region) {
        return;
    }
    appliedInputRegion_ = region;
    window_->setInputRegion(region);
}

void FloatingPanelController::runDragRecovery() {
    if (auto recovery = std::exchange(dragRecovery_, nullptr)) {
        recovery();
    }
}

// MARK: Auto-hide

void FloatingPanelController::setPinned(bool pinned) {
    isPinned_ = pinned;
    applyPinState();
}

void FloatingPanelController::setRequestedAutoHideEnabled(bool enabled) {
    requestedAutoHideEnabled_ = enabled;
    applyPinState();
}

void FloatingPanelController::applyPinState() {
    autoHideEnabled_ = PanelPinPolicy::effectiveAutoHide(requestedAutoHideEnabled_, isPinned_);
    if (autoHideEnabled_) {
        installOutsideClickMonitorsIfNeeded();
    } else {
        removeOutsideClickMonitors();
    }
}

void FloatingPanelController::installOutsideClickMonitorsIfNeeded() {
    if (!window_->isShown() || !autoHideEnabled_ || isPinned_ || !isDrawer() || outsideClicks_) {
        return;
    }
    outsideClicks_ = services_.windowSystem->watchPointerPresses([this](PanelWindowSystem::PixelPoint position) {
        hideIfClickIsOutside(services_.desktop->pointerLocation(position));
    });
}

void FloatingPanelController::removeOutsideClickMonitors() { outsideClicks_.reset(); }

void FloatingPanelController::hideIfClickIsOutside(PanelPoint point) {
    if (!window_->isShown() || isExplicitAutoHideSuspended_ || !autoHideEnabled_ || isPinned_ || isAnimatingHide_ ||
        isMenuTracking_ || window_->frame().contains(point)) {
        return;
    }
    hide(true, "outsideClick");
}

bool FloatingPanelController::takesPressAt(PanelPoint point) const {
    const PanelScreenFrame frame = window_->frame();
    if (!window_->isShown() || !frame.contains(point)) {
        return false;
    }
    if (!appliedInputRegion_ || !*appliedInputRegion_) {
        return true;
    }
    // The desktop's y grows upward, the window's downward from its top edge.
    const QPointF inWindow(point.x - frame.x, frame.maxY() - point.y);
    const std::vector<QRectF>& region = **appliedInputRegion_;
    return std::any_of(region.begin(), region.end(), [&](const QRectF& rect) { return rect.contains(inWindow); });
}

void FloatingPanelController::windowDidResignKey() {
    if (services_.desktop->hasModalWindow()) {
        return;
    }
    if (PanelPinPolicy::shouldHideOnResignKey(autoHideEnabled_, isPinned_, isAnimatingHide_,
                                              isExplicitAutoHideSuspended_ || isMenuTracking_,
                                              services_.desktop->pointerLocation(), window_->frame())) {
        hide(true, "resignKey");
    }
}

void FloatingPanelController::windowWillClose() {
    if (window_->isShown()) {
        return;
    }
    ++transitionId_;
    isAnimatingHide_ = false;
    contentVisibility_.setVisible(false);
    removeOutsideClickMonitors();
}

void FloatingPanelController::menuTrackingBegan() {
    if (window_->isShown()) {
        isMenuTracking_ = true;
    }
}

void FloatingPanelController::menuTrackingEnded() { isMenuTracking_ = false; }

// MARK: Show probe and log lines

void FloatingPanelController::startShowProbe() {
    showProbe_.reset(); // an unfinished probe stops without a line
    // Taken now, before this show frames the window.
    const std::string prefix =
        "show title=" + window_->panelTitle() + " style=" + styleText() + " size=" + sizeText(window_->frame());
    showProbe_ = std::make_unique<PanelShowProbe>(probeWindowSeconds, services_.clock, services_.makeTimer(),
                                                  [this, prefix](const PanelShowProbe::Result& result) {
                                                      log(prefix + " firstIdle=" + std::to_string(result.firstIdle) +
                                                          "ms maxStall=" + std::to_string(result.maxStall) +
                                                          "ms stalls>33ms=" + std::to_string(result.longStalls));
                                                  });
}

std::string FloatingPanelController::styleText() const {
    return hostsClickThroughContent() ? "clickThrough" : "opaque";
}

void FloatingPanelController::log(const std::string& line) const { services_.log(line); }

} // namespace tavrilune

#include <utility>

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/clipboard/ExternalApplicationTracker.h"
#include "app/panels/framework/ClotheslineHitRegion.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/platform/ThemeApplier.h"
#include "app/shell/UpdateManager.h"
#include "app/shell/delegate/AppDelegate.h"
#include "app/shell/delegate/WorkingScreen.h"

namespace tavrilune {

namespace {

// Lays out a hidden window's items now, so that the first showing does not pay for it.
void layOutNow(QQuickItem* item) {
    if (item == nullptr) {
        return;
    }
    item->ensurePolished();
    for (QQuickItem* child : item->childItems()) {
        layOutNow(child);
    }
}

} // namespace

// MARK: Construction

void AppDelegate::configurePanels() {
    historyPanel_ = services_.makePanel(QStringLiteral("复制历史"), QSize(720, 520), historyPanelPresentation(),
                                        PanelBackgroundStyle::clear);
    todoPanel_ = services_.makePanel(QStringLiteral("待办"), QSize(760, 540), todoPanelPresentation(),
                                     PanelBackgroundStyle::clear);
    settingsPanel_ =
        services_.makePanel(QStringLiteral("设置"), QSize(640, 460), std::nullopt, PanelBackgroundStyle::settings);
    collagePanel_ =
        services_.makePanel(QStringLiteral("拼图"), QSize(1100, 720), std::nullopt, PanelBackgroundStyle::settings);
    menuBarDropdown_ = services_.makeMenuBarDropdown ? services_.makeMenuBarDropdown() : nullptr;

    applyAutoHideSetting();
    configureHistoryPanelContent();
    scheduleHistoryPanelPrewarm();

    const QPointer<AppDelegate> self(this);
    const PanelContentRegistry& contents = services_.panelContents;
    if (todoPanel_) {
        TodoPanelCallbacks callbacks{
            [self](bool pinned) {
                if (self && self->todoPanel_) {
                    self->todoPanel_->setPinned(pinned);
                }
            },
            [self] {
                if (self) {
                    self->hidePanel(self->todoPanel_.get(), "-");
                }
            },
            [self](bool suspended) {
                if (self && self->todoPanel_) {
                    self->todoPanel_->setExplicitAutoHideSuspended(suspended);
                }
            },
        };
        if (contents.todo) {
            todoPanel_->setContentOnFirstShow(
                [&contents, callbacks = std::move(callbacks)] { return contents.todo(callbacks); }, false);
        }
    }
    if (settingsPanel_ && contents.settings) {
        settingsPanel_->setContentOnFirstShow(
            [&contents, updates = updateManager_] { return contents.settings(*updates); }, false);
    }
    if (collagePanel_ && contents.collage) {
        CollagePanelCallbacks callbacks{[self] {
            if (self) {
                self->hidePanel(self->collagePanel_.get(), "-");
            }
        }};
        collagePanel_->setContentOnFirstShow(
            [&contents, callbacks = std::move(callbacks)] { return contents.collage(callbacks); }, false);
    }
    installMenuBarDropdownContent();
}

void AppDelegate::installMenuBarDropdownContent() {
    if (!menuBarDropdown_) {
        return;
    }
    const QPointer<AppDelegate> self(this);
    menuBarDropdown_->setContent(MenuBarDropdownCallbacks{
        [self](const ClipboardRecord& record) {
            if (!self) {
                return;
            }
            auto target = self->resolvePasteTarget();
            self->hideMenuBarDropdown();
            self->paste(record, std::move(target), "menu", true, self->currentInputEventTime());
        },
        [self] {
            if (!self) {
                return;
            }
            self->hideMenuBarDropdown();
            self->showSettingsPanel();
        },
        [self] {
            if (self) {
                self->hideMenuBarDropdown();
            }
        },
    });
}

PanelPresentation AppDelegate::historyPanelPresentation() const {
    const AppSettings& settings = appState_->settings();
    const PanelPresentation numbers = settings.historyPanelStyle == HistoryPanelStyle::clothesline
                                          ? PanelPresentation::historyClothesline()
                                          : PanelPresentation::historyDefault();
    return numbers.placed(edge(settings.historyPanelPlacement));
}

PanelPresentation AppDelegate::todoPanelPresentation() const {
    return PanelPresentation::todoDefault().placed(edge(appState_->settings().todoPanelPlacement));
}

void AppDelegate::applyPresentation(FloatingPanelController& panel, const PanelPresentation& presentation) {
    if (panel.presentation() == presentation) {
        return;
    }
    panel.setPresentation(presentation);
    if (!panel.window().isShown()) {
        return;
    }
    if (const auto visibleFrame = panel.targetScreenVisibleFrame(std::nullopt)) {
        panel.window().setFrame(presentation.frame(*visibleFrame));
    }
}

HistoryPanelCallbacks AppDelegate::historyPanelCallbacks(const std::string& sourcePrefix) {
    const QPointer<AppDelegate> self(this);
    const auto pasteWith = [self](std::string source, bool marksUsed) {
        return [self, source = std::move(source), marksUsed](const ClipboardRecord& record) {
            if (!self) {
                return;
            }
            auto target = self->resolvePasteTarget();
            self->hidePanel(self->historyPanel_.get(), "paste");
            self->paste(record, std::move(target), source, marksUsed, self->currentInputEventTime());
        };
    };
    return HistoryPanelCallbacks{
        pasteWith(sourcePrefix, true),
        pasteWith(sourcePrefix + "-derived", false),
        [self] {
            if (self) {
                self->showTodoPanel();
            }
        },
        [self] {
            if (self) {
                self->showCollagePanel();
            }
        },
        [self] {
            if (!self) {
                return;
            }
            self->hidePanel(self->historyPanel_.get(), "settings");
            self->showSettingsPanel();
        },
        [self] {
            if (self) {
                self->hidePanel(self->historyPanel_.get(), "close");
            }
        },
        [self](bool suspended) {
            if (self && self->historyPanel_) {
                self->historyPanel_->setExplicitAutoHideSuspended(suspended);
            }
        },
    };
}

void AppDelegate::configureHistoryPanelContent() {
    const HistoryPanelStyle style = appState_->settings().historyPanelStyle;
    if (historyPanel_) {
        applyPresentation(*historyPanel_, historyPanelPresentation());
    }
    const HistoryPanelCallbacks callbacks = historyPanelCallbacks("history-" + std::string(rawValue(style)));
    const PanelContentRegistry& contents = services_.panelContents;

    if (style == HistoryPanelStyle::clothesline) {
        // The panel still points at the old store until the new content replaces it.
        auto store = std::make_unique<ClotheslineHitRegionStore>();
        if (historyPanel_) {
            const QPointer<AppDelegate> self(this);
            ClotheslinePanelCallbacks clothesline{
                callbacks,
                [self]() -> std::optional<RunningApplication> {
                    return self ? self->resolvePasteTarget() : std::nullopt;
                },
                [self](bool dragging) {
                    if (self && self->historyPanel_) {
                        self->historyPanel_->setMouseEventSuspended(dragging);
                    }
                },
                [self](std::function<void()> recovery) {
                    if (!self || !self->historyPanel_) {
                        return;
                    }
                    self->historyPanel_->setDragRecovery([self, recovery = std::move(recovery)] {
                        if (recovery) {
                            recovery();
                        }
                        if (self && self->historyPanel_) {
                            self->historyPanel_->setMouseEventSuspended(false);
                        }
                    });
                },
            };
            QQuickItem* content =
                contents.historyClothesline ? contents.historyClothesline(clothesline, *store) : nullptr;
            historyPanel_->setClickThroughContent(content, *store);
            historyPanel_->setDragRecovery([self] {
                if (self && self->historyPanel_) {
                    self->historyPanel_->setMouseEventSuspended(false);
                }
            });
        }
        hitRegionStore_ = std::move(store);
        return;
    }

    if (!historyPanel_) {
        return;
    }
    if (style == HistoryPanelStyle::cursor) {
        // The panel keeps card content but is never shown while this style is in force.
        hidePanel(historyPanel_.get(), "styleChanged");
    }
    historyPanel_->setContent(contents.historyCards ? contents.historyCards(callbacks) : nullptr, true);
    hitRegionStore_.reset();
}

void AppDelegate::scheduleHistoryPanelPrewarm() {
    const QPointer<AppDelegate> self(this);
    delayedWork_.push_back(services_.scheduler->schedule(historyPrewarmDelay, [self] {
        if (self) {
            self->prewarmHistoryPanel();
        }
    }));
}

void AppDelegate::prewarmHistoryPanel() {
    if (!historyPanel_ || historyPanel_->window().isShown() || !historyPanel_->presentation()) {
        return;
    }
    const auto visibleFrame = historyPanel_->targetScreenVisibleFrame(std::nullopt);
    if (!visibleFrame) {
        return;
    }
    historyPanel_->window().setFrame(historyPanel_->presentation()->frame(*visibleFrame));
    if (auto* window = qobject_cast<QQuickWindow*>(historyPanel_->window().qtWindow())) {
        layOutNow(window->contentItem());
    }
}

// MARK: Settings

void AppDelegate::applyAutoHideSetting() {
    const bool autoHide = appState_->settings().autoHidePanels;
    for (auto* panel : {historyPanel_.get(), todoPanel_.get()}) {
        if (panel != nullptr) {
            // Setting the request re-applies the pin state.
            panel->setRequestedAutoHideEnabled(autoHide);
        }
    }
}

void AppDelegate::applyThemeSetting() {
    const AppTheme theme = appState_->settings().theme;
    if (services_.themeApplier != nullptr) {
        services_.themeApplier->applyTheme(theme, std::nullopt);
    }
    for (auto* panel : {historyPanel_.get(), todoPanel_.get(), settingsPanel_.get(), collagePanel_.get()}) {
        if (panel != nullptr) {
            panel->applyTheme(theme);
        }
    }
    if (menuBarDropdown_) {
        menuBarDropdown_->applyTheme(theme);
    }
}

void AppDelegate::applyPanelPlacementSettings() {
    if (historyPanel_) {
        applyPresentation(*historyPanel_, historyPanelPresentation());
    }
    if (todoPanel_) {
        applyPresentation(*todoPanel_, todoPanelPresentation());
    }
}

// MARK: Opening and closing

void AppDelegate::hideMenuBarDropdown() {
    if (menuBarDropdown_) {
        menuBarDropdown_->hide(true);
    }
}

void AppDelegate::hidePanel(FloatingPanelController* panel, std::string_view reason) {
    if (panel != nullptr) {
        panel->hide(true, reason);
    }
}

void AppDelegate::showSettingsPanel() {
    if (settingsPanel_) {
        settingsPanel_->show(std::optional<FloatingPanelController::ScreenId>(), true);
    }
}

void AppDelegate::showHistoryPanel() {
    if (refuseWhileCaptureBusy()) {
        return;
    }
    if (appState_->settings().historyPanelStyle == HistoryPanelStyle::cursor) {
        showCursorHistoryPanel();
        return;
    }
    hideMenuBarDropdown();
    if (isOpen(historyPanel_.get())) {
        hidePanel(historyPanel_.get(), "hotkey");
        pasteTargetApplication_.reset();
        return;
    }
    pasteTargetApplication_ = externalApplicationTracker_->currentExternalApplication();
    appState_->raiseHistoryPresentationID();
    if (todoPanel_ && !todoPanel_->isPinned()) {
        hidePanel(todoPanel_.get(), "-");
    }
    if (historyPanel_) {
        historyPanel_->show(std::optional<FloatingPanelController::ScreenId>(), true);
    }
}

void AppDelegate::showCursorHistoryPanel() {
    hidePanel(historyPanel_.get(), "cursor");
    if (closeMenuBarDropdownOrMakeWayForIt()) {
        return;
    }
    if (menuBarDropdown_) {
        menuBarDropdown_->showAtCursor(services_.desktop->pointerLocation());
    }
}

void AppDelegate::showTodoPanel() {
    if (refuseWhileCaptureBusy()) {
        return;
    }
    hideMenuBarDropdown();
    if (isOpen(todoPanel_.get())) {
        hidePanel(todoPanel_.get(), "-");
        return;
    }
    const auto screen = workingScreen(externalApplicationTracker_->currentExternalApplication());
    hidePanel(historyPanel_.get(), "todo");
    if (todoPanel_) {
        todoPanel_->show(screen, true);
    }
}

void AppDelegate::showCollagePanel() {
    if (refuseWhileCaptureBusy()) {
        return;
    }
    hideMenuBarDropdown();
    if (isOpen(collagePanel_.get())) {
        hidePanel(collagePanel_.get(), "-");
        return;
    }
    hidePanel(historyPanel_.get(), "collage");
    if (collagePanel_) {
        collagePanel_->show(std::optional<FloatingPanelController::ScreenId>(), true);
    }
}

std::optional<FloatingPanelController::ScreenId> AppDelegate::workingScreen(
    const std::optional<RunningApplication>& application) const {
    if (!application || !services_.windowList) {
        return std::nullopt;
    }
    return WorkingScreen::screen(application, services_.windowList->onScreenWindows(), services_.desktop->screens());
}

} // namespace tavrilune

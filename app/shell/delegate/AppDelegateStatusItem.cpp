#include <string>
#include <string_view>

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>

#include "app/clipboard/ExternalApplicationTracker.h"
#include "app/panels/design/AppSymbols.h"
#include "app/panels/design/BrandAssets.h"
#include "app/platform/UserDefaults.h"
#include "app/shell/UpdateManager.h"
#include "app/shell/delegate/AppDelegate.h"
#include "core/history/MenuBarPresentation.h"

namespace tavrilune {

void AppDelegate::configureStatusItem() {
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "configureStatusItem begin");

    // Trays draw icons as they are; the template images are tinted with the text
    // colour of the desktop's palette.
    const QColor tint = QGuiApplication::palette().color(QPalette::WindowText);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    constexpr MenuBarPresentation presentation = MenuBarPresentation::defaultPresentation();
    const QImage symbol = AppSymbols::image(presentation.symbolName, StatusItemImage::pointSize, ratio);
    const StatusItemImage::Choice image =
        StatusItemImage::choose(TavriluneBrandAssets::menuBarTemplateImage(), symbol, tint);
    switch (image.source) {
    case StatusItemImage::Source::brand:
        log(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "statusItem brand template loaded");
        break;
    case StatusItemImage::Source::symbol:
        log(DiagnosticLogLevel::warn, DiagnosticLogCategory::launch,
            "statusItem app icon missing, using " + std::string(presentation.symbolName));
        break;
    case StatusItemImage::Source::text:
        log(DiagnosticLogLevel::warn, DiagnosticLogCategory::launch, "statusItem image missing, using OB fallback");
        break;
    }

    const QPointer<AppDelegate> self(this);
    StatusItem::Actions actions{
        [self] {
            if (self) {
                self->toggleMenuBarDropdown();
            }
        },
        [self] {
            if (self) {
                self->showSettingsPanelAction();
            }
        },
        [self] {
            if (self) {
                self->checkForUpdatesAction();
            }
        },
        [self] {
            if (self && self->services_.quit) {
                self->services_.quit();
            }
        },
    };
    auto item = std::make_unique<StatusItem>(
        image.icon,
        QString::fromUtf8(presentation.accessibilityDescription.data(),
                          static_cast<qsizetype>(presentation.accessibilityDescription.size())),
        updateManager_->updaterController() != nullptr, std::move(actions));

    // Without a system tray the item has nowhere to appear; every panel stays reachable
    // through its global hot key.
    const bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::launch,
        std::string("statusItem button exists: ") + (trayAvailable ? "true" : "false"));
    if (!trayAvailable) {
        log(DiagnosticLogLevel::warn, DiagnosticLogCategory::launch,
            "statusItem system tray unavailable, reachable through hot keys only");
    }
    statusItem_ = std::move(item);

    delayedWork_.push_back(services_.scheduler->schedule(statusItemPlacementLogDelay, [self] {
        if (self) {
            self->logStatusItemPlacement();
        }
    }));
}

bool AppDelegate::closeMenuBarDropdownOrMakeWayForIt() {
    if (isMenuBarDropdownOpen()) {
        hideMenuBarDropdown();
        pasteTargetApplication_.reset();
        return true;
    }
    pasteTargetApplication_ = externalApplicationTracker_->currentExternalApplication();
    if (todoPanel_ && !todoPanel_->isPinned()) {
        hidePanel(todoPanel_.get(), "-");
    }
    return false;
}

void AppDelegate::toggleMenuBarDropdown() {
    // Said in the log, so that a click that seemed to do nothing can be told apart.
    const auto said = [this](std::string_view what) {
        log(DiagnosticLogLevel::info, DiagnosticLogCategory::panel, "dropdown toggle " + std::string(what));
    };
    if (refuseWhileCaptureBusy()) {
        said("refused: capture busy");
        return;
    }
    if (closeMenuBarDropdownOrMakeWayForIt()) {
        said("hide");
        return;
    }
    hidePanel(historyPanel_.get(), "menuBar");
    if (!menuBarDropdown_) {
        return;
    }
    said("show");
    menuBarDropdown_->show(statusItemFrame());
}

PanelScreenFrame AppDelegate::statusItemFrame() const {
    if (statusItem_) {
        if (const auto window = statusItem_->placementFacts(std::nullopt, std::nullopt).window) {
            return window->frame;
        }
    }
    // Only trays embedded the X11 way tell where the icon is. The click was on the icon,
    // so an icon-sized rectangle round the pointer stands in for it: the dropdown then
    // opens next to the tray wherever the desktop keeps it, above it on a bottom panel.
    const PanelPoint pointer = services_.desktop->pointerLocation();
    return PanelScreenFrame{pointer.x - statusItemStandInWidth / 2, pointer.y - statusItemStandInHeight / 2,
                            statusItemStandInWidth, statusItemStandInHeight};
}

void AppDelegate::checkForUpdatesAction() { updateManager_->checkForUpdates(); }

void AppDelegate::showSettingsPanelAction() { showSettingsPanel(); }

void AppDelegate::logStatusItemPlacement() {
    if (!statusItem_) {
        return;
    }
    // A tray item has no autosave name, so the keys looked up end in "nil", as they do
    // for an unnamed item anywhere.
    const auto lookUp = [this](const std::string& key) -> std::optional<std::string> {
        return services_.userDefaults ? services_.userDefaults->string(key) : std::nullopt;
    };
    const StatusItemPlacementFacts facts =
        statusItem_->placementFacts(lookUp("NSStatusItem Visible nil"), lookUp("NSStatusItem Preferred Position nil"));
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, StatusItemPlacement::line(facts));
}

} // namespace tavrilune

#include "app/panels/dropdown/DropdownFlyoutHost.h"

#include <utility>

#include "app/panels/dropdown/MenuBarDropdownController.h"
#include "app/panels/dropdown/MenuBarDropdownModel.h"
#include "app/panels/history/FolderGridState.h"
#include "app/panels/history/FolderPopoverWindow.h"
#include "app/state/AppState.h"

namespace tavrilune {

DropdownFlyoutHost::DropdownFlyoutHost(QQmlEngine& engine, MenuBarDropdownModel& model,
                                       MenuBarDropdownController& controller, Services services, QObject* parent)
    : QObject(parent),
      model_(model),
      controller_(controller),
      services_(std::move(services)),
      window_(std::make_unique<FolderPopoverWindow>(
          engine, model.folderGrid(), model.appState(),
          FolderPopoverWindow::Services{services_.windowSystem, services_.desktop, services_.clock})) {
    controller_.registerPopover(window_.get());
    connect(&model_.folderGrid(), &FolderGridState::changed, this, &DropdownFlyoutHost::gridChanged);
    if (services_.windowSystem) {
        presses_ = services_.windowSystem->watchPointerPresses([this](PanelWindowSystem::PixelPoint pixel) {
            const PanelPoint point = services_.desktop->pointerLocation(pixel);
            const bool inFlyout = QtDesktopSpace::frame(window_->geometry()).contains(point);
            lastPress_.note(services_.clock->monotonicSeconds(),
                            inFlyout || controller_.window().frame().contains(point));
        });
    }
}

DropdownFlyoutHost::~DropdownFlyoutHost() = default;

void DropdownFlyoutHost::present(QQuickItem* item) { window_->presentAt(item, QStringLiteral("trailing")); }

void DropdownFlyoutHost::withdraw(QQuickItem* item) { window_->withdraw(item); }

void DropdownFlyoutHost::gridChanged() {
    const bool isOpen = model_.folderGrid().openFolderID().has_value();
    if (wasOpen_ && !isOpen) {
        // Both press watchers see a press before this runs: the flyout's may have closed
        // the grid before this host heard of the press.
        closeCheck_ = services_.scheduler->schedule(0, [this] {
            closeCheck_.reset();
            closed();
        });
    }
    wasOpen_ = isOpen;
}

void DropdownFlyoutHost::closed() {
    if (!controller_.isShowing()) {
        return;
    }
    if (lastPress_.wentElsewhereBefore(services_.clock->monotonicSeconds())) {
        return;
    }
    // The window system gives the keyboard back to no one in particular.
    controller_.window().orderFrontAndActivate();
}

} // namespace tavrilune

#pragma once

#include <memory>

#include <QObject>

#include "app/panels/framework/PanelDesktop.h"
#include "app/panels/framework/RecentPress.h"
#include "app/platform/PanelWindowSystem.h"
#include "app/platform/Scheduler.h"
#include "core/support/Clock.h"

class QQmlEngine;
class QQuickItem;

namespace tavrilune {

class FolderPopoverWindow;
class MenuBarDropdownController;
class MenuBarDropdownModel;

// The dropdown's folder flyout: the shared folder popover in a window of its own beside
// the row, tile, card or folder it hangs from, since at up to 604 points it cannot live
// in the 320-point dropdown. The controller counts it as its own window, so that neither
// presses in it nor its holding the keyboard close the dropdown. When it closes while
// the dropdown shows, the dropdown takes the keyboard back, unless the press that closed
// it went to another client: that press put the keyboard where the user wanted it.
class DropdownFlyoutHost final : public QObject {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<PanelWindowSystem> windowSystem;
        std::shared_ptr<PanelDesktop> desktop;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<Scheduler> scheduler;
    };

    DropdownFlyoutHost(QQmlEngine& engine, MenuBarDropdownModel& model, MenuBarDropdownController& controller,
                       Services services, QObject* parent = nullptr);
    ~DropdownFlyoutHost() override;

    // The open folder hangs from `item` now: beside its trailing edge, or its leading
    // one when there is no room.
    void present(QQuickItem* item);
    // `item` went or no longer anchors the flyout.
    void withdraw(QQuickItem* item);

    FolderPopoverWindow& window() { return *window_; }

private:
    void gridChanged();
    void closed();

    MenuBarDropdownModel& model_;
    MenuBarDropdownController& controller_;
    Services services_;
    std::unique_ptr<FolderPopoverWindow> window_;
    std::unique_ptr<PanelWindowSystem::Subscription> presses_;
    std::unique_ptr<ScheduledTask> closeCheck_;
    // Ours: in the dropdown or the flyout.
    RecentPress lastPress_;
    bool wasOpen_ = false;
};

} // namespace tavrilune

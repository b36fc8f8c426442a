#pragma once

#include <functional>
#include <memory>

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "app/panels/framework/PanelDesktop.h"
#include "app/panels/framework/RecentPress.h"
#include "app/platform/PanelWindowSystem.h"
#include "core/support/Clock.h"

class QWindow;

namespace tavrilune {

// Hands the keyboard back when a popup of a panel that held it goes away (by a key, a
// click or its own action). A popup is any window of this program whose chain of
// transient parents reaches the panel: a folder popover, a month page, a window one of
// them opened. Hiding the window that has the keyboard leaves the next holder to the
// window manager, which may well pick whatever lies beneath the panel; so the nearest
// window of the chain still shown (normally the panel) asks for it again, and its
// scene gives it to the item that had it before. Nothing is asked while the panel is
// on its way out (a paste hands the keyboard to its target), while another window of
// ours has taken the keyboard, or when the user pressed in another program since: that
// press put the keyboard where the user wanted it. Main thread only.
class PanelPopupFocus final : public QObject {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<PanelWindowSystem> windowSystem;
        std::shared_ptr<PanelDesktop> desktop;
        std::shared_ptr<const Clock> clock;
    };

    struct Hooks {
        // The panel stays on screen: shown, and no hide under way.
        std::function<bool()> panelStays;
        // A press at this desktop point reaches the panel itself (its frame, less what
        // its input shape lets through).
        std::function<bool(PanelPoint)> panelTakesPress;
    };

    PanelPopupFocus(QWindow& panel, Services services, Hooks hooks, QObject* parent = nullptr);
    ~PanelPopupFocus() override;

private:
    bool isPopup(const QWindow* window) const;
    bool landsInOurs(PanelPoint point) const;
    void focusMoved(QWindow* focus);
    void track(QWindow* popup);
    void release();
    void forget();
    void popupWent();
    void giveBack();

    QWindow& panel_;
    Services services_;
    Hooks hooks_;
    // The popup holding the keyboard, while it does.
    QPointer<QWindow> popup_;
    QMetaObject::Connection popupHidden_;
    QMetaObject::Connection popupDestroyed_;
    // Where the keyboard goes back to once the popup has gone.
    QPointer<QWindow> returnTo_;
    std::unique_ptr<PanelWindowSystem::Subscription> presses_;
    RecentPress lastPress_;
    bool isReturnPending_ = false;
};

} // namespace tavrilune

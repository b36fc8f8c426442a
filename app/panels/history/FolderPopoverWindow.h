#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QQuickWindow>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include "app/panels/history/FolderGridState.h"
#include "app/panels/history/HistoryDragSource.h"
#include "app/platform/PanelWindowSystem.h"
#include "core/model/PanelPlacement.h"
#include "core/support/Clock.h"

class QQmlEngine;
class QQuickItem;

namespace tavrilune {

class AppState;
class FolderGridPopoverModel;
class PanelDesktop;
class PanelKeyEventFilter;

// The card edge a folder popover's arrow points at: top puts the popover above the card
// (a drawer along the bottom of the screen), bottom below it; trailing beside its right
// edge (the dropdown's rows) and leading beside its left.
enum class FolderPopoverArrowEdge { top, bottom, leading, trailing };

struct FolderPopoverPlacement {
    QRectF frame;
    // The arrow's tip, from the frame's left edge (top and bottom) or its top edge (the
    // sides).
    double arrowX = 0;
    double arrowY = 0;
    // A side popover that would leave the visible frame goes to the other side.
    FolderPopoverArrowEdge edge = FolderPopoverArrowEdge::top;
};

// Where a popover of `size` goes for a card at `card` (both in the window system's
// logical coordinates): centred on the card, on the arrow's side, moved inside
// `visibleFrame` where it would leave it; the arrow keeps pointing at the card's middle
// as far as the popover's rounded corners allow. Above or below a card it also stays
// clear of `clearOf` (the drawer the card is in), so that nothing of the drawer between
// the card and the popover, such as its search field, is covered.
FolderPopoverPlacement folderPopoverPlacement(const QRectF& card, const QSizeF& size, FolderPopoverArrowEdge edge,
                                              const QRectF& visibleFrame,
                                              const std::optional<QRectF>& clearOf = std::nullopt);

// A folder popover as a window of its own: at up to 604 × 500 points it does not fit a
// drawer, and a scene's popups stay inside their scene. It is a frameless window
// transient for the host's window, takes the keyboard and hands the grid state every
// key; a press anywhere outside it (watched, never grabbed, so the press still lands),
// or another window taking the keyboard, closes the grid. Our own menus count as
// neither: while one is open, and for the press that picks its entry, it stays. It
// shows only while the grid hangs from the card it was presented at. Main thread only.
class FolderPopoverWindow final : public QQuickWindow {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A history surface makes its folder popover.")

public:
    struct Services {
        std::shared_ptr<PanelWindowSystem> windowSystem;
        // Places pointer presses in the desktop; QtPanelDesktop unless given.
        std::shared_ptr<PanelDesktop> desktop;
        // Monotonic seconds: the press that opened the popover is not an outside press.
        std::shared_ptr<const Clock> clock;
        // Where the tiles are dragged out; by default they are not.
        HistoryTileDrag tileDrag;
    };

    // Presses this soon after presenting belong to the click that presented it.
    static constexpr double ignoredPressSeconds = 0.25;

    FolderPopoverWindow(QQmlEngine& engine, FolderGridState& grid, AppState& appState, Services services);
    ~FolderPopoverWindow() override;

    // Shows the open folder beside `card` (logical screen coordinates) over `parent`,
    // outside `parent` above or below the card when `clearOfParent`; nothing when no
    // folder is open or the store does not list it.
    void present(QWindow* parent, const QRectF& card, FolderPopoverArrowEdge edge, bool clearOfParent = false);
    // For QML hosts: the card item, "top", "bottom", "leading" or "trailing", and
    // whether the popover keeps clear of the card's window.
    Q_INVOKABLE void presentAt(QQuickItem* card, const QString& arrowEdge, bool clearOfWindow = false);
    // The host's slot at `card` went: hides the popover if it hangs there.
    Q_INVOKABLE void withdraw(QQuickItem* card);
    // The card the popover hangs from moved (its list scrolled): the popover follows.
    Q_INVOKABLE void follow(QQuickItem* card);

    FolderGridPopoverModel* popoverModel() const;
    QQuickItem* frameItem() const;
    double arrowX() const { return arrowX_; }

private:
    bool buildContent(FolderPopoverArrowEdge edge);
    void dropContent();
    void dismiss();
    void followGrid();
    void pointerPressed(PanelPoint point);
    void resignedKey();
    void applyShape();
    void place();

    QQmlEngine& engine_;
    QPointer<FolderGridState> grid_;
    AppState& appState_;
    Services services_;
    PanelKeyEventFilter* keyFilter_;
    QPointer<FolderGridPopoverModel> model_;
    QPointer<QQuickItem> frame_;
    QPointer<QQuickItem> presentingCard_;
    std::optional<FolderGridState::Anchor> anchor_;
    std::unique_ptr<PanelWindowSystem::Subscription> outsidePresses_;
    std::optional<double> presentedAt_;
    QRectF cardRect_;
    FolderPopoverArrowEdge edge_ = FolderPopoverArrowEdge::top;
    bool clearOfParent_ = false;
    bool isMenuTracking_ = false;
    double arrowX_ = 0;
    double arrowY_ = 0;
};

} // namespace tavrilune

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include <QImage>
#include <QPointF>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "app/clipboard/PasteController.h"
#include "app/panels/clothesline/ClotheslineDragState.h"
#include "app/panels/clothesline/ClotheslineDropResolver.h"
#include "app/panels/clothesline/ClotheslineSlotActions.h"
#include "app/panels/history/HistoryPanelCommands.h"
#include "app/platform/DragOut.h"
#include "app/platform/Scheduler.h"
#include "core/model/ClotheslinePolicy.h"

namespace tavrilune {

// The base is named with its namespace: the QML type registrar finds a base only by its
// full name, and tools that read the module would otherwise miss what it inherits.
// The clothesline panel's own part, owned by its view: on top of the commands both
// layouts share, the intro that swings the cards in after each showing, the toolbar
// capsule that expands under the pointer and collapses 1.5 s after it leaves, paging at
// the end of the rail, the lift of a card being dragged out, and the key map with
// Escape left to a lifted card's drag. Main thread only.
class ClotheslinePanelController final : public tavrilune::HistoryPanelCommands {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the clothesline panel's content factory")
    Q_PROPERTY(tavrilune::ClotheslineDragState* dragState READ dragState CONSTANT FINAL)
    Q_PROPERTY(tavrilune::ClotheslineSlotActions* slotActions READ slotActions CONSTANT FINAL)
    // Whether the next change of isToolbarExpanded animates; announced before it.
    Q_PROPERTY(bool toolbarAnimates READ toolbarAnimates NOTIFY toolbarAnimatesChanged FINAL)
    Q_PROPERTY(bool isToolbarExpanded READ isToolbarExpanded NOTIFY isToolbarExpandedChanged FINAL)
    // The cards swing in as they appear: until the intro of this showing has ended.
    Q_PROPERTY(bool playsIntro READ playsIntro NOTIFY playsIntroChanged FINAL)

public:
    static constexpr double introSeconds = 0.9;
    static constexpr double collapseDelaySeconds = 1.5;
    static constexpr std::string_view dragFailedMessage =
        "无法拖放：原始数据不可用，或文件已被移动或删除。请重新复制后再试。";
    // The paste source of a drop, in the paste trace.
    static constexpr std::string_view dropPasteSource = "clothesline-drop";

    // What dragging a card out of the panel and dropping it on another program needs.
    struct DropServices {
        std::shared_ptr<DragOut> dragOut;
        std::shared_ptr<WindowList> windowList;
        std::shared_ptr<WindowServer> windowServer;
        std::shared_ptr<PasteController> pasteController;
        // The pointer in the desktop space.
        std::function<PanelPoint()> pointerLocation;
        // The picture pinning a record would show, under the pointer while it is dragged.
        std::function<std::optional<QImage>(const ClipboardRecord&)> pinImage;
        std::int32_t ownProcess = 0;
        std::optional<std::string> ownIdentifier;
    };

    ClotheslinePanelController(Dependencies dependencies, ClotheslinePanelCallbacks callbacks, DropServices drop,
                               QObject* parent = nullptr);
    // Disappearing: pending tasks stop, a lift ends and the panel may hide by itself again.
    ~ClotheslinePanelController() override;

    ClotheslineDragState* dragState() { return dragState_; }
    ClotheslineSlotActions* slotActions() { return slotActions_; }
    bool toolbarAnimates() const { return toolbarAnimates_; }
    bool isToolbarExpanded() const { return isToolbarExpanded_; }
    bool playsIntro() const;
    bool hasPendingCollapse() const { return collapseTask_ != nullptr; }
    bool isLoadingMore() const { return isLoadingMore_; }

    bool isAutoHideSuspended() const override;
    bool handleKey(const KeyEvent& event, HistoryKeyMap::FocusContext focus) override;

    // ---- Intro

    // The intro of the current showing ends 900 ms from now, unless a later call or a
    // new showing replaces it.
    void scheduleIntroEnd();
    void endIntroNow();

    // ---- Toolbar

    // The only way the toolbar expands or collapses; any pending collapse is dropped.
    void setToolbarExpanded(bool expanded, bool animated);
    // Whether a pending collapse may still happen: no form, dialog or multi-selection.
    bool canAutoCollapseToolbar() const;
    // The pointer entered (true) or left (false) the capsule.
    Q_INVOKABLE void handleToolbarHover(bool isHovering);

    // ---- Paging

    // Fetches the next history page unless one is loading or there is none.
    void requestMoreHistory();

    // ---- Lifting a card

    // The card of `item` lifts: the panel fades, lets the pointer through and stays
    // until the lift ends. `origin` is the pointer in the desktop space.
    void beginLift(const HistoryPanelItem& item, Point origin);
    ClotheslineDropPolicy::EndReason dragEndReason() const { return dragEndReason_; }
    void setDragEndReason(ClotheslineDropPolicy::EndReason reason) { dragEndReason_ = reason; }
    // The drag of `item` ended at `point` (desktop space), taken by a target or not:
    // whatever happened, the lift ends; a drop away from every target that took it
    // pastes the item into the application under the point.
    void endLift(const HistoryPanelItem& item, PanelPoint point, bool accepted,
                 ClotheslineDropPolicy::EndReason reason);

    // ---- Dragging

    const DropServices& dropServices() const { return drop_; }
    Scheduler& scheduler() const { return *scheduler_; }
    std::shared_ptr<FileSystem> fileSystem() const { return fileSystem_; }
    // A press on `item`: an image record's drag image starts loading.
    void prepareDrag(const HistoryPanelItem& item);
    // The drag image of `record`, at once. An image record whose preview is not decoded
    // yet gets the stand-in block, and its picture is decoded off the main thread and
    // handed to `decoded` on the main thread (a null image when it cannot be had), unless
    // `stop` was requested by then.
    QImage dragImage(const ClipboardRecord& record, std::stop_token stop, std::function<void(QImage)> decoded) const;

Q_SIGNALS:
    void toolbarAnimatesChanged();
    void isToolbarExpandedChanged();
    void playsIntroChanged();

protected:
    void didAppear() override;

private:
    void connectRows();
    void presentationChanged();
    void setIntroEndedPresentation(std::int64_t presentation);
    void requestSearchFocusLater();
    static QCoro::Task<> awaitPage(QPointer<ClotheslinePanelController> self, QCoro::Task<> page);
    void pasteAtDrop(const ClipboardRecord& record, PanelPoint point);
    void finishLift();

    ClotheslinePanelCallbacks extras_;
    DropServices drop_;
    std::optional<ClotheslineDropResolver> resolver_;
    ClipboardCoordinator& clipboard_;
    std::shared_ptr<FileSystem> fileSystem_;
    std::shared_ptr<Scheduler> scheduler_;
    ClotheslineDragState* dragState_;
    ClotheslineSlotActions* slotActions_;
    bool isToolbarExpanded_ = false;
    bool toolbarAnimates_ = false;
    std::unique_ptr<ScheduledTask> collapseTask_;
    std::unique_ptr<ScheduledTask> introTask_;
    std::int64_t introEndedPresentation_ = -1;
    bool wasMultiSelecting_ = false;
    bool isLoadingMore_ = false;
    ClotheslineDropPolicy::EndReason dragEndReason_ = ClotheslineDropPolicy::EndReason::rejectedByTarget;
};

} // namespace tavrilune

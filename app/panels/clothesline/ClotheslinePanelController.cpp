#include "app/panels/clothesline/ClotheslinePanelController.h"

#include <utility>

#include "app/panels/clothesline/ClotheslineSlotActions.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/history/HistoryPanelStoreForwarding.h"
#include "app/state/AppState.h"

namespace tavrilune {

namespace {

bool reduceMotion() { return PanelThemeController::shared().reduceMotion(); }

} // namespace

ClotheslinePanelController::ClotheslinePanelController(Dependencies dependencies, ClotheslinePanelCallbacks callbacks,
                                                       QObject* parent)
    : HistoryPanelCommands(dependencies, callbacks.history, parent),
      extras_(std::move(callbacks)),
      scheduler_(dependencies.services.scheduler),
      dragState_(new ClotheslineDragState(this)),
      slotActions_(new ClotheslineSlotActions(*this)) {
    connectRows();
}

ClotheslinePanelController::~ClotheslinePanelController() {
    collapseTask_.reset();
    introTask_.reset();
    if (dragState_->isDragging()) {
        dragState_->end();
        if (extras_.onDragWindowStateChange) {
            extras_.onDragWindowStateChange(false);
        }
    }
    // The shared part lets the panel hide by itself again.
}

// The clothesline's own rows of the change table; the shared forwarding, connected
// first, has already run its own by the time these run.
void ClotheslinePanelController::connectRows() {
    connect(&appState(), &AppState::historyPresentationIDChanged, this,
            &ClotheslinePanelController::presentationChanged);
    connect(model(), &HistoryPanelViewModel::inspectorModeChanged, this, [this] {
        if (model()->inspectorMode()) {
            setToolbarExpanded(true, true);
        }
    });
    connect(model(), &HistoryPanelViewModel::isMultiSelectingChanged, this, [this] {
        const bool started = model()->isMultiSelecting() && !wasMultiSelecting_;
        wasMultiSelecting_ = model()->isMultiSelecting();
        if (started) {
            setToolbarExpanded(true, true);
        }
    });
    connect(&PanelThemeController::shared(), &PanelThemeController::accessibilityChanged, this,
            &ClotheslinePanelController::playsIntroChanged);
}

void ClotheslinePanelController::presentationChanged() {
    collapseTask_.reset();
    setToolbarExpanded(false, false);
    Q_EMIT playsIntroChanged();
    scheduleIntroEnd();
}

// ---- Intro

bool ClotheslinePanelController::playsIntro() const {
    return !reduceMotion() && introEndedPresentation_ != appState().historyPresentationID();
}

void ClotheslinePanelController::scheduleIntroEnd() {
    introTask_.reset();
    // Captured now: a timer that outlives this showing cannot end the next one's intro.
    const std::int64_t presentation = appState().historyPresentationID();
    introTask_ = scheduler_->schedule(introSeconds, [this, presentation] {
        introTask_.reset();
        setIntroEndedPresentation(presentation);
    });
}

void ClotheslinePanelController::endIntroNow() {
    introTask_.reset();
    setIntroEndedPresentation(appState().historyPresentationID());
}

void ClotheslinePanelController::setIntroEndedPresentation(std::int64_t presentation) {
    if (presentation == introEndedPresentation_) {
        return;
    }
    introEndedPresentation_ = presentation;
    Q_EMIT playsIntroChanged();
}

// ---- Toolbar

void ClotheslinePanelController::setToolbarExpanded(bool expanded, bool animated) {
    collapseTask_.reset();
    if (expanded == isToolbarExpanded_) {
        return;
    }
    const bool animates = animated && !reduceMotion();
    if (animates != toolbarAnimates_) {
        toolbarAnimates_ = animates;
        Q_EMIT toolbarAnimatesChanged();
    }
    isToolbarExpanded_ = expanded;
    Q_EMIT isToolbarExpandedChanged();
}

bool ClotheslinePanelController::canAutoCollapseToolbar() const {
    return !model()->inspectorMode() && !model()->deleteConfirmation() && !model()->isMultiSelecting();
}

void ClotheslinePanelController::handleToolbarHover(bool isHovering) {
    collapseTask_.reset();
    if (isHovering) {
        setToolbarExpanded(true, true);
        return;
    }
    if (!isToolbarExpanded_ || !canAutoCollapseToolbar()) {
        return;
    }
    collapseTask_ = scheduler_->schedule(collapseDelaySeconds, [this] {
        // Taken first: collapsing drops the pending task, which is this job.
        const std::unique_ptr<ScheduledTask> running = std::move(collapseTask_);
        if (canAutoCollapseToolbar()) {
            setToolbarExpanded(false, true);
        }
    });
}

// ---- Paging

void ClotheslinePanelController::requestMoreHistory() {
    if (!appState().historyHasMore() || isLoadingMore_) {
        return;
    }
    isLoadingMore_ = true;
    (void)awaitPage(QPointer<ClotheslinePanelController>(this), appState().loadMoreHistoryPage());
}

QCoro::Task<> ClotheslinePanelController::awaitPage(QPointer<ClotheslinePanelController> self, QCoro::Task<> page) {
    co_await std::move(page);
    if (self) {
        self->isLoadingMore_ = false;
    }
}

// ---- Lifting a card

bool ClotheslinePanelController::isAutoHideSuspended() const {
    return dragState_->isDragging() || HistoryPanelCommands::isAutoHideSuspended();
}

void ClotheslinePanelController::beginLift(const HistoryPanelItem& item, Point origin) {
    dragState_->begin(item.id(), origin);
    updateAutoHideSuspension();
    if (extras_.onDragWindowStateChange) {
        extras_.onDragWindowStateChange(true);
    }
    if (extras_.onRegisterDragRecovery) {
        // Run by the panel when it hides; after a lift that ended normally it finds the
        // state at rest and changes nothing.
        extras_.onRegisterDragRecovery([self = QPointer<ClotheslinePanelController>(this)] {
            if (self && self->dragState_->isDragging()) {
                self->dragState_->end();
                self->updateAutoHideSuspension();
            }
        });
    }
}

// ---- Keys

bool ClotheslinePanelController::handleKey(const KeyEvent& event, HistoryKeyMap::FocusContext focus) {
    const HistoryKeyMap::Hooks hooks{[this] { pinSelectedRecord(); }, [this] { close(); },
                                     [this] { return dragState_->isDragging(); }};
    return HistoryKeyMap::handleKey(*model(), event, focus, hooks);
}

// ---- From the view

void ClotheslinePanelController::viewAppeared() {
    if (hasAppeared_) {
        return;
    }
    hasAppeared_ = true;
    forwarding().viewAppeared();
    requestSearchFocusLater();
    scheduleIntroEnd();
}

void ClotheslinePanelController::requestSearchFocusLater() {
    // A later turn of the event loop: the search field exists by then.
    QMetaObject::invokeMethod(
        this, [this] { model()->requestSearchFocus(); }, Qt::QueuedConnection);
}

} // namespace tavrilune

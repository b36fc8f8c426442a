#include "app/panels/clothesline/ClotheslinePanelController.h"

#include <utility>

#include <cmath>

#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/clothesline/ClotheslineDragPayload.h"
#include "app/panels/clothesline/ClotheslineSlotActions.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/history/HistoryPanelStoreForwarding.h"
#include "app/state/AppState.h"

namespace tavrilune {

namespace {

bool reduceMotion() { return PanelThemeController::shared().reduceMotion(); }

} // namespace

ClotheslinePanelController::ClotheslinePanelController(Dependencies dependencies, ClotheslinePanelCallbacks callbacks,
                                                       DropServices drop, QObject* parent)
    : HistoryPanelCommands(dependencies, callbacks.history, parent),
      extras_(std::move(callbacks)),
      drop_(std::move(drop)),
      clipboard_(dependencies.services.clipboard),
      fileSystem_(dependencies.services.fileSystem),
      scheduler_(dependencies.services.scheduler),
      dragState_(new ClotheslineDragState(this)),
      slotActions_(new ClotheslineSlotActions(*this)) {
    if (drop_.windowList && drop_.windowServer) {
        resolver_.emplace(*drop_.windowList, *drop_.windowServer, drop_.ownProcess, drop_.ownIdentifier);
    }
    setFolderTileDrag({[this](const HistoryPanelItem& item) { prepareDrag(item); },
                       [this](const HistoryPanelItem& item, QPointF position, double surfaceHeight) {
                           slotActions_->dragTile(item, position, surfaceHeight);
                       }});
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

void ClotheslinePanelController::endLift(const HistoryPanelItem& item, PanelPoint point, bool accepted,
                                         ClotheslineDropPolicy::EndReason reason) {
    const Point origin = dragState_->dragOrigin();
    if (const std::optional<ClipboardRecord> record = item.pasteRecord()) {
        const double distance = std::hypot(point.x - origin.x, point.y - origin.y);
        switch (ClotheslineDropPolicy::outcome(accepted, distance, reason)) {
        case ClotheslineDropPolicy::Outcome::acceptedNatively:
            model()->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::dragAcceptedNatively));
            break;
        case ClotheslineDropPolicy::Outcome::cancelled:
            model()->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::dragCancelled));
            break;
        case ClotheslineDropPolicy::Outcome::needsSynthesizedPaste: pasteAtDrop(*record, point); break;
        }
    }
    finishLift();
}

void ClotheslinePanelController::pasteAtDrop(const ClipboardRecord& record, PanelPoint point) {
    std::optional<RunningApplication> target = resolver_ ? resolver_->application(point) : std::nullopt;
    if (!target && extras_.onResolveFallbackPasteTarget) {
        target = extras_.onResolveFallbackPasteTarget();
    }
    if (!target || !drop_.pasteController) {
        const bool written = clipboard_.writeRecord(record, ClipboardWritePolicy::ignore());
        model()->showFeedback(HistoryFeedback::of(written ? HistoryFeedback::Case::dragCopiedToClipboardOnly
                                                          : HistoryFeedback::Case::dragCopyFailed));
        return;
    }
    PasteController& paste = *drop_.pasteController;
    paste.paste(record, std::move(target), std::string(dropPasteSource), paste.currentInputEventTime(),
                [self = QPointer<ClotheslinePanelController>(this)](PasteController::Result result) {
                    if (!self) {
                        return;
                    }
                    using Case = PasteController::Result::Case;
                    switch (result.resultCase) {
                    case Case::pasted:
                        self->model()->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::dragPastedToTarget));
                        self->close();
                        return;
                    case Case::copiedNoTarget:
                    case Case::activationFailed:
                    case Case::copiedNoPasteKey:
                        self->model()->showFeedback(
                            HistoryFeedback::of(HistoryFeedback::Case::dragCopiedToClipboardOnly));
                        return;
                    case Case::writeFailed:
                        self->model()->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::dragCopyFailed));
                        return;
                    case Case::copiedNeedsPermission:
                        self->model()->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::dragNeedsPermission));
                        return;
                    }
                });
}

void ClotheslinePanelController::finishLift() {
    dragState_->end();
    if (extras_.onDragWindowStateChange) {
        extras_.onDragWindowStateChange(false);
    }
    updateAutoHideSuspension();
}

// ---- Dragging

void ClotheslinePanelController::prepareDrag(const HistoryPanelItem& item) {
    const std::optional<ClipboardRecord> record = item.pasteRecord();
    ImagePreviewCache* cache = ImagePreviewCache::shared();
    if (!record || record->kind != ClipboardKind::image || !record->imagePath || cache == nullptr) {
        return;
    }
    // Decoded off the main thread from the press on, so that the drag finds it cached.
    cache->loadPreview(QString::fromStdString(*record->imagePath), ClotheslineDragPayload::imagePreviewPixels,
                       std::stop_token(), [](const QImage&) {});
}

QImage ClotheslinePanelController::dragImage(const ClipboardRecord& record, std::stop_token stop,
                                             std::function<void(QImage)> decoded) const {
    ClotheslineDragPayload::ImageSources sources{{}, drop_.pinImage};
    if (ImagePreviewCache* cache = ImagePreviewCache::shared()) {
        sources.cachedPreview = [cache](const std::string& path) {
            return cache->cachedPreview(QString::fromStdString(path), ClotheslineDragPayload::imagePreviewPixels);
        };
        sources.decodePreview = [cache, stop = std::move(stop), decoded = std::move(decoded)](const std::string& path) {
            cache->loadPreview(QString::fromStdString(path), ClotheslineDragPayload::imagePreviewPixels, stop,
                               [stop, decoded](QImage image) {
                                   if (!stop.stop_requested() && decoded) {
                                       decoded(std::move(image));
                                   }
                               });
        };
    }
    return ClotheslineDragPayload::dragImage(record, sources,
                                             PanelDesign::toQColor(PanelTheme::current().palette.textSecondary));
}

// ---- Keys

bool ClotheslinePanelController::handleKey(const KeyEvent& event, HistoryKeyMap::FocusContext focus) {
    const HistoryKeyMap::Hooks hooks{[this] { pinSelectedRecord(); }, [this] { close(); },
                                     [this] { return dragState_->isDragging(); }};
    return HistoryKeyMap::handleKey(*model(), event, focus, hooks);
}

// ---- From the view

void ClotheslinePanelController::didAppear() {
    requestSearchFocusLater();
    scheduleIntroEnd();
}

void ClotheslinePanelController::requestSearchFocusLater() {
    // A later turn of the event loop: the search field exists by then.
    QMetaObject::invokeMethod(
        this, [this] { model()->requestSearchFocus(); }, Qt::QueuedConnection);
}

} // namespace tavrilune

#include "app/panels/history/HistoryPanelCommands.h"

#include <algorithm>
#include <utility>

#include <QQmlEngine>
#include <QQuickItem>

#include "app/panels/history/HistoryPanelStoreForwarding.h"
#include "app/platform/QtKeyTranslator.h"
#include "app/state/AppState.h"

namespace tavrilune {

namespace {

HistoryPanelViewModel::Callbacks modelCallbacks(const HistoryPanelCallbacks& callbacks) {
    return HistoryPanelViewModel::Callbacks{callbacks.onPaste, callbacks.onPasteDerived, callbacks.onViewTodos,
                                            callbacks.onClose, callbacks.onAutoHideSuspensionChange};
}

} // namespace

HistoryPanelCommands::HistoryPanelCommands(Dependencies dependencies, Callbacks callbacks, QObject* parent)
    : QObject(parent),
      appState_(dependencies.appState),
      callbacks_(std::move(callbacks)),
      pinRecord_(std::move(dependencies.pinRecord)),
      showMenu_(std::move(dependencies.showMenu)),
      model_(new HistoryPanelViewModel(dependencies.appState, std::move(dependencies.services),
                                       modelCallbacks(callbacks_), this)),
      forwarding_(new HistoryPanelStoreForwarding(dependencies.appState, *model_, this)),
      folderPopoverServices_(std::move(dependencies.folderPopover)) {
    if (!showMenu_) {
        showMenu_ = [](const std::vector<HistoryMenuEntry>& entries, HistoryMenuPresenter::Style style) {
            HistoryMenuPresenter::show(entries, style);
        };
    }
    connectAutoHideRows();
    connect(&appState_, &AppState::settingsChanged, this, &HistoryPanelCommands::folderArrowEdgeChanged);
    connect(model_, &HistoryPanelViewModel::resultsRevisionChanged, this, &HistoryPanelCommands::resultsChanged);
    connect(model_, &HistoryPanelViewModel::selectedItemIDChanged, this, &HistoryPanelCommands::selectionChanged);
    // Connected after the forwarding's own row, so the model has been reset for the
    // showing by the time the rail is placed.
    connect(&appState_, &AppState::historyPresentationIDChanged, this, &HistoryPanelCommands::presented);
}

HistoryPanelCommands::~HistoryPanelCommands() {
    forwarding_->viewDisappeared();
    if (callbacks_.onAutoHideSuspensionChange) {
        callbacks_.onAutoHideSuspensionChange(false);
    }
}

void HistoryPanelCommands::connectAutoHideRows() {
    connect(model_, &HistoryPanelViewModel::inspectorModeChanged, this,
            &HistoryPanelCommands::updateAutoHideSuspension);
    connect(model_, &HistoryPanelViewModel::deleteConfirmationChanged, this, [this] {
        const bool present = model_->deleteConfirmation().has_value();
        if (present != hadDeleteConfirmation_) {
            hadDeleteConfirmation_ = present;
            updateAutoHideSuspension();
        }
    });
    connect(model_, &HistoryPanelViewModel::folderGridChanged, this, [this] {
        const std::optional<Uuid>& open = model_->folderGrid().openFolderID();
        if (open != seenOpenFolderID_) {
            seenOpenFolderID_ = open;
            updateAutoHideSuspension();
        }
    });
}

QString HistoryPanelCommands::folderArrowEdge() const {
    return appState_.settings().historyPanelPlacement == HistoryPanelPlacement::top ? QStringLiteral("bottom")
                                                                                    : QStringLiteral("top");
}

std::optional<int> HistoryPanelCommands::displayedIndex(const HistoryPanelItemID& id) const {
    const auto& items = model_->displayedItems();
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const HistoryPanelItem& item) { return item.id() == id; });
    if (found == items.end()) {
        return std::nullopt;
    }
    return static_cast<int>(found - items.begin());
}

std::optional<HistoryPanelItem> HistoryPanelCommands::displayedItem(const QString& key) const {
    const std::optional<HistoryPanelItemID> id = itemIDForKey(key);
    if (!id) {
        return std::nullopt;
    }
    const std::optional<int> index = displayedIndex(*id);
    if (!index) {
        return std::nullopt;
    }
    return model_->displayedItems()[static_cast<std::size_t>(*index)];
}

std::optional<HistoryPanelItem> HistoryPanelCommands::displayedItemAt(int index) const {
    const auto& items = model_->displayedItems();
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
        return std::nullopt;
    }
    return items[static_cast<std::size_t>(index)];
}

// ---- Rail scrolling

void HistoryPanelCommands::resultsChanged() {
    resultsScrollPending_ = false;
    if (!hasAppeared_ || model_->displayedItems().empty()) {
        return;
    }
    resultsScrollPending_ = true;
    Q_EMIT railScrollRequested(0, true);
}

void HistoryPanelCommands::selectionChanged() {
    const bool firstCardOfNewResults = std::exchange(resultsScrollPending_, false);
    const std::optional<HistoryPanelItemID> clicked = std::exchange(pointerSelection_, std::nullopt);
    const std::optional<HistoryPanelItemID>& selected = model_->selectedItemID();
    // A click selects the card under the pointer, which is in view already.
    if (!hasAppeared_ || !selected || selected == clicked) {
        return;
    }
    const std::optional<int> index = displayedIndex(*selected);
    if (!index || (firstCardOfNewResults && *index == 0)) {
        return;
    }
    Q_EMIT railScrollRequested(*index, false);
}

void HistoryPanelCommands::presented() {
    // The scrolls the reset asked for are replaced by standing at the selection at once.
    resultsScrollPending_ = false;
    if (!hasAppeared_) {
        return;
    }
    const std::optional<HistoryPanelItemID>& selected = model_->selectedItemID();
    const std::optional<int> index = selected ? displayedIndex(*selected) : std::nullopt;
    Q_EMIT railPlaceRequested(index.value_or(0));
}

// ---- Automatic hiding

bool HistoryPanelCommands::isAutoHideSuspended() const {
    return model_->inspectorMode() || model_->deleteConfirmation() || model_->folderGrid().openFolderID();
}

void HistoryPanelCommands::updateAutoHideSuspension() {
    if (callbacks_.onAutoHideSuspensionChange) {
        callbacks_.onAutoHideSuspensionChange(isAutoHideSuspended());
    }
}

bool HistoryPanelCommands::folderPresented(const HistoryPanelItemID& id) const {
    return model_->folderGrid().isAnchor(FolderGridState::Anchor(id));
}

void HistoryPanelCommands::dismissFolder() { model_->folderGrid().close(); }

void HistoryPanelCommands::presentFolder(QQuickItem* card, const QString& arrowEdge, bool clearOfWindow) {
    QQmlEngine* engine = card != nullptr ? qmlEngine(card) : nullptr;
    if (!folderPopover_ && engine != nullptr) {
        folderPopover_ =
            std::make_unique<FolderPopoverWindow>(*engine, model_->folderGrid(), appState_, folderPopoverServices_);
    }
    if (folderPopover_) {
        folderPopover_->presentAt(card, arrowEdge, clearOfWindow);
    }
}

void HistoryPanelCommands::withdrawFolder(QQuickItem* card) {
    if (folderPopover_) {
        folderPopover_->withdraw(card);
    }
}

void HistoryPanelCommands::followFolder(QQuickItem* card) {
    if (folderPopover_) {
        folderPopover_->follow(card);
    }
}

// ---- From the view

void HistoryPanelCommands::viewAppeared() {
    if (hasAppeared_) {
        return;
    }
    forwarding_->viewAppeared();
    hasAppeared_ = true;
    didAppear();
}

void HistoryPanelCommands::panelVisibilityChanged(bool isVisible) { forwarding_->panelVisibilityChanged(isVisible); }

void HistoryPanelCommands::click(int index, int modifiers) {
    const std::optional<HistoryPanelItem> item = displayedItemAt(index);
    clickedItem_ = item ? std::optional(item->id()) : std::nullopt;
    if (item) {
        model_->handleClick(*item, QtKeyTranslator::modifierFlags(Qt::KeyboardModifiers(modifiers)));
    }
}

void HistoryPanelCommands::doubleClick(int index, int modifiers) {
    // The first click's selection scrolls the rail towards its card, so the second press
    // can land on a neighbour that moved under the resting pointer: the user double-clicked
    // the card the first press chose.
    const std::optional<HistoryPanelItemID> clicked = std::exchange(clickedItem_, std::nullopt);
    if (model_->isMultiSelecting()) {
        // While checking, quick presses check one card each: the second checks the card the
        // rail brought under the pointer, and leaves the one the first press checked as it is.
        const std::optional<HistoryPanelItem> under = displayedItemAt(index);
        if (under && under->id() != clicked) {
            click(index, modifiers);
        }
        return;
    }
    const std::optional<int> first = clicked ? displayedIndex(*clicked) : std::nullopt;
    const std::optional<HistoryPanelItem> item = displayedItemAt(first.value_or(index));
    if (!item) {
        return;
    }
    model_->setSelectedItemID(item->id());
    model_->activate(*item);
}

void HistoryPanelCommands::showContextMenu(int index) {
    if (model_->isMultiSelecting()) {
        return;
    }
    if (const std::optional<HistoryPanelItem> item = displayedItemAt(index)) {
        showMenu(model_->menuEntries(*item), HistoryMenuPresenter::Style::view);
    }
}

void HistoryPanelCommands::submitSearch() { model_->submitSearch(); }

void HistoryPanelCommands::stopCollecting() {
    const std::optional<Uuid> collecting = appState_.collectingGroupID();
    const std::optional<ClipboardGroup> folder = collecting ? appState_.group(*collecting) : std::nullopt;
    appState_.setCollectingGroupID(std::nullopt);
    if (folder) {
        model_->showFeedback(HistoryFeedback::groupCollectingStopped(folder->name));
    }
}

void HistoryPanelCommands::toggleSelectedFavorite() {
    if (const std::optional<ClipboardRecord> record = model_->selectedRecord()) {
        model_->toggleFavorite(*record);
    }
}

void HistoryPanelCommands::pinSelectedRecord() {
    const std::optional<ClipboardRecord> record = model_->selectedRecord();
    if (record && pinRecord_ && pinRecord_(*record)) {
        close();
        return;
    }
    model_->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::pinFailed));
}

void HistoryPanelCommands::showFolderMenu() {
    if (const std::optional<ClipboardRecord> record = model_->selectedRecord()) {
        showMenu(model_->addToGroupEntries({record->id}), HistoryMenuPresenter::Style::native);
    }
}

void HistoryPanelCommands::showMultiSelectionFolderMenu() {
    if (model_->multiSelection().empty()) {
        return;
    }
    showMenu(model_->addToGroupEntries(model_->multiSelection()), HistoryMenuPresenter::Style::native);
}

void HistoryPanelCommands::showMenu(const std::vector<HistoryMenuEntry>& entries, HistoryMenuPresenter::Style style) {
    showMenu_(entries, style);
}

void HistoryPanelCommands::openCollage() {
    if (callbacks_.onOpenCollage) {
        callbacks_.onOpenCollage();
    }
}

void HistoryPanelCommands::openSettings() {
    if (callbacks_.onOpenSettings) {
        callbacks_.onOpenSettings();
    }
}

void HistoryPanelCommands::close() {
    if (callbacks_.onClose) {
        callbacks_.onClose();
    }
}

} // namespace tavrilune

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/panels/history/FolderPopoverWindow.h"
#include "app/panels/history/HistoryKeyMap.h"
#include "app/panels/history/HistoryMenuPresenter.h"
#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/platform/HistoryPanelCallbacks.h"

namespace tavrilune {

class HistoryPanelStoreForwarding;

// What both history layouts' controllers share: the panel's model with the shared
// forwarding of the store's changes, the auto-hide rows (a form, the delete dialog or a
// folder keeps the panel from hiding by itself), and the commands of the tool row and
// the cards. Each layout derives its own controller and adds only what it does on top.
// Main thread only.
class HistoryPanelCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a history panel's content factory")
    Q_PROPERTY(tavrilune::HistoryPanelViewModel* model READ model CONSTANT FINAL)
    // The card edge a folder popover's arrow points from: "bottom" for a panel at the
    // top of the screen, else "top".
    Q_PROPERTY(QString folderArrowEdge READ folderArrowEdge NOTIFY folderArrowEdgeChanged FINAL)

public:
    using Callbacks = HistoryPanelCallbacks;

    struct Dependencies {
        AppState& appState;
        HistoryPanelViewModel::Services services;
        // Pins a record on screen as a floating picture; false when it cannot.
        std::function<bool(const ClipboardRecord&)> pinRecord;
        // Pops a menu up at the pointer; HistoryMenuPresenter::show unless given.
        std::function<void(const std::vector<HistoryMenuEntry>&, HistoryMenuPresenter::Style)> showMenu;
        // What the folder popover's window watches and asks of the window system.
        FolderPopoverWindow::Services folderPopover;
    };

    // The view is going: the pending search stops and the panel may hide by itself again.
    ~HistoryPanelCommands() override;

    HistoryPanelViewModel* model() { return model_; }
    const HistoryPanelViewModel* model() const { return model_; }
    AppState& appState() const { return appState_; }
    QString folderArrowEdge() const;

    // Whether the panel must stay while the pointer leaves it.
    virtual bool isAutoHideSuspended() const;
    // Whether the folder popover hangs from the card `id`.
    bool folderPresented(const HistoryPanelItemID& id) const;
    // The displayed card of `key` and its place; none once it is no longer displayed.
    std::optional<HistoryPanelItem> displayedItem(const QString& key) const;
    // The card the list holds at `index` now; none outside the list.
    std::optional<HistoryPanelItem> displayedItemAt(int index) const;
    std::optional<int> displayedIndex(const HistoryPanelItemID& id) const;

    virtual bool handleKey(const KeyEvent& event, HistoryKeyMap::FocusContext focus) = 0;

    // The slot that a click selected last; read and forgotten by the next change of the
    // selection, so that only a selection made otherwise scrolls the rail.
    void notePointerSelection(const HistoryPanelItemID& id) { pointerSelection_ = id; }

    // ---- From the view

    // The view came on screen; only the first call counts.
    Q_INVOKABLE void viewAppeared();
    Q_INVOKABLE void panelVisibilityChanged(bool isVisible);

    // A click on the card at `index` of the list with the Qt keyboard modifiers of the
    // event; the second press of a double click comes as doubleClick instead. Each acts
    // on the item the list holds at that place when it is called, whatever the slot
    // clicked showed before; a double click acts on the item its first click acted on.
    Q_INVOKABLE void click(int index, int modifiers);
    Q_INVOKABLE void doubleClick(int index, int modifiers = 0);
    Q_INVOKABLE void showContextMenu(int index);
    // The folder popover was dismissed.
    Q_INVOKABLE void dismissFolder();
    // The open folder's popover hangs from `card` with its arrow on `arrowEdge` ("top"
    // or "bottom"), outside the card's window when `clearOfWindow`, until the slot at
    // that card goes; it follows the card as it moves.
    Q_INVOKABLE void presentFolder(QQuickItem* card, const QString& arrowEdge, bool clearOfWindow = false);
    Q_INVOKABLE void withdrawFolder(QQuickItem* card);
    Q_INVOKABLE void followFolder(QQuickItem* card);
    // Made the first time a folder is presented.
    FolderPopoverWindow* folderPopover() const { return folderPopover_.get(); }

    // Return in the search field.
    Q_INVOKABLE void submitSearch();
    Q_INVOKABLE void stopCollecting();
    // The tool row's star: the selected record's favourite flag flips.
    Q_INVOKABLE void toggleSelectedFavorite();
    Q_INVOKABLE void pinSelectedRecord();
    // The tool row's folder button and the multi-select bar's "收藏到".
    Q_INVOKABLE void showFolderMenu();
    Q_INVOKABLE void showMultiSelectionFolderMenu();
    Q_INVOKABLE void openCollage();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void folderArrowEdgeChanged();
    // The rail centres the card at `index`: in the standard panel animation for a new
    // result list, else in the selection's short scroll.
    void railScrollRequested(int index, bool isNewResults);
    // A new showing: the rail stands at the card at `index` (the selection) at once,
    // before the panel's first frame, so what Return and a double click act on shows.
    void railPlaceRequested(int index);

protected:
    HistoryPanelCommands(Dependencies dependencies, Callbacks callbacks, QObject* parent);

    const Callbacks& callbacks() const { return callbacks_; }
    bool hasAppeared() const { return hasAppeared_; }
    // After the first appearance, once the model shows its list.
    virtual void didAppear() {}
    HistoryPanelStoreForwarding& forwarding() { return *forwarding_; }
    void updateAutoHideSuspension();
    void showMenu(const std::vector<HistoryMenuEntry>& entries, HistoryMenuPresenter::Style style);
    // Where a folder's tiles are dragged out; before the first folder opens.
    void setFolderTileDrag(HistoryTileDrag drag) { folderPopoverServices_.tileDrag = std::move(drag); }

private:
    void connectAutoHideRows();
    void resultsChanged();
    void selectionChanged();
    void presented();

    AppState& appState_;
    Callbacks callbacks_;
    std::function<bool(const ClipboardRecord&)> pinRecord_;
    std::function<void(const std::vector<HistoryMenuEntry>&, HistoryMenuPresenter::Style)> showMenu_;
    HistoryPanelViewModel* model_;
    HistoryPanelStoreForwarding* forwarding_;
    // What the auto-hide rows last saw: they run on a change of presence only.
    bool hadDeleteConfirmation_ = false;
    std::optional<Uuid> seenOpenFolderID_;
    FolderPopoverWindow::Services folderPopoverServices_;
    std::unique_ptr<FolderPopoverWindow> folderPopover_;
    bool hasAppeared_ = false;
    // A new result list scrolls to the first card itself; the selection of that card
    // that follows it must not replace its animation.
    bool resultsScrollPending_ = false;
    std::optional<HistoryPanelItemID> pointerSelection_;
    // The item the last click acted on: the double click it begins is on that card.
    std::optional<HistoryPanelItemID> clickedItem_;
};

} // namespace tavrilune

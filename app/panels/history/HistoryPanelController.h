#pragma once

#include <cstdint>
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
#include "app/panels/history/HistoryPanelCallbacks.h"
#include "app/panels/history/HistoryPanelViewModel.h"

namespace tavrilune {

class HistoryPanelStoreForwarding;

// The card panel's own part, owned by its view: it holds the panel's model and the
// shared forwarding of the store's changes, and adds only what the card layout does on
// top: scrolling the rail to new results and to the selection, suspending the drawer's
// automatic hiding while a form, the delete dialog or a folder is open, the key map,
// pinning and the menus of the header and the cards. Main thread only.
class HistoryPanelController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card panel's content factory")
    Q_PROPERTY(tavrilune::HistoryPanelViewModel* model READ model CONSTANT)
    // The card edge a folder popover's arrow points from: "bottom" for a drawer at the
    // top of the screen, else "top".
    Q_PROPERTY(QString folderArrowEdge READ folderArrowEdge NOTIFY folderArrowEdgeChanged)
    Q_PROPERTY(int selectionScrollMilliseconds READ selectionScrollMilliseconds CONSTANT)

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

    // The seconds of the scroll that centres a newly selected card.
    static constexpr double selectionScrollSeconds = 0.12;

    HistoryPanelController(Dependencies dependencies, Callbacks callbacks, QObject* parent = nullptr);
    // The view is going: the pending search stops and the drawer may hide by itself again.
    ~HistoryPanelController() override;

    HistoryPanelViewModel* model() { return model_; }
    QString folderArrowEdge() const;
    static int selectionScrollMilliseconds() { return static_cast<int>(selectionScrollSeconds * 1000); }

    // Whether the drawer must stay while the pointer leaves it: a form, the delete
    // dialog or a folder is open.
    bool isAutoHideSuspended() const;
    // Whether the folder popover hangs from the card `id`.
    bool folderPresented(const HistoryPanelItemID& id) const;

    bool handleKey(const KeyEvent& event, HistoryKeyMap::FocusContext focus);

    // ---- From the view

    // The view came on screen; only the first call counts.
    Q_INVOKABLE void viewAppeared();
    Q_INVOKABLE void panelVisibilityChanged(bool isVisible);

    // A click on the card `key` with the Qt keyboard modifiers of the event; the second
    // press of a double click comes as doubleClick instead.
    Q_INVOKABLE void click(const QString& key, int modifiers);
    Q_INVOKABLE void doubleClick(const QString& key);
    Q_INVOKABLE void showContextMenu(const QString& key);
    // The card `key` came into the rail's viewport: the last one asks for more history.
    Q_INVOKABLE void cardEnteredView(const QString& key);
    // The folder popover was dismissed.
    Q_INVOKABLE void dismissFolder();
    // The open folder's popover hangs from `card` with its arrow on `arrowEdge` ("top"
    // or "bottom"), until the slot at that card goes; it follows the card as it moves.
    Q_INVOKABLE void presentFolder(QQuickItem* card, const QString& arrowEdge);
    Q_INVOKABLE void withdrawFolder(QQuickItem* card);
    Q_INVOKABLE void followFolder(QQuickItem* card);
    // Made the first time a folder is presented.
    FolderPopoverWindow* folderPopover() const { return folderPopover_.get(); }

    // Return in the search field.
    Q_INVOKABLE void submitSearch();
    Q_INVOKABLE void stopCollecting();
    // The header's star: the selected record's favourite flag flips.
    Q_INVOKABLE void toggleSelectedFavorite();
    Q_INVOKABLE void pinSelectedRecord();
    // The header's folder button and the multi-select bar's "收藏到".
    Q_INVOKABLE void showFolderMenu();
    Q_INVOKABLE void showMultiSelectionFolderMenu();
    Q_INVOKABLE void showMoreMenu();
    Q_INVOKABLE void openCollage();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void close();

Q_SIGNALS:
    // The rail centres the card at `index`: in the standard panel animation for a new
    // result list, else in the selection's short scroll.
    void railScrollRequested(int index, bool isNewResults);
    void folderArrowEdgeChanged();

private:
    void connectModel();
    void resultsChanged();
    void selectionChanged();
    void updateAutoHideSuspension();
    void showMenu(const std::vector<HistoryMenuEntry>& entries, HistoryMenuPresenter::Style style);
    std::optional<HistoryPanelItem> displayedItem(const QString& key) const;
    std::optional<int> displayedIndex(const HistoryPanelItemID& id) const;

    AppState& appState_;
    Callbacks callbacks_;
    std::function<bool(const ClipboardRecord&)> pinRecord_;
    std::function<void(const std::vector<HistoryMenuEntry>&, HistoryMenuPresenter::Style)> showMenu_;
    HistoryPanelViewModel* model_;
    HistoryPanelStoreForwarding* forwarding_;
    bool hasAppeared_ = false;
    // What the auto-hide rows last saw: they run on a change of presence only.
    bool hadDeleteConfirmation_ = false;
    std::optional<Uuid> seenOpenFolderID_;
    // A new result list scrolls to the first card itself; the selection of that card
    // that follows it must not replace its animation.
    bool resultsScrollPending_ = false;
    FolderPopoverWindow::Services folderPopoverServices_;
    std::unique_ptr<FolderPopoverWindow> folderPopover_;
};

} // namespace tavrilune

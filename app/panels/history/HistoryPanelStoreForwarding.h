#pragma once

#include <QObject>

#include "core/model/HistoryQuery.h"

namespace tavrilune {

class AppState;
class HistoryPanelViewModel;

// The changes of the store and of the model that a history panel forwards to its
// model, in one place that both history layouts own: each layout keeps only its own
// rows (scrolling the rail on resultsRevision, auto-hide, the clothesline's intro and
// toolbar). The store announces every assignment, equal or not, so the handlers
// compare values themselves.
class HistoryPanelStoreForwarding final : public QObject {
    Q_OBJECT

public:
    // Connects at once; both must outlive this object (the model usually owns it).
    HistoryPanelStoreForwarding(AppState& appState, HistoryPanelViewModel& model, QObject* parent = nullptr);

    // The panel's view came on screen.
    void viewAppeared();
    // The panel's view went away: the pending search stops.
    void viewDisappeared();
    // The panel was shown or hidden.
    void panelVisibilityChanged(bool isVisible);

private:
    void connectStore();
    void connectModel();
    void loadedQueryChanged();
    void recordsChanged();
    void listsChanged();

    AppState& appState_;
    HistoryPanelViewModel& model_;
    // The loaded query last seen: a refresh of the same query (after every capture) is
    // no new result list.
    HistoryQuery seenQuery_;
};

} // namespace tavrilune

#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>

#include "app/panels/history/HistoryPanelCommands.h"

namespace tavrilune {

// The base is named with its namespace: the QML type registrar finds a base only by its
// full name, and tools that read the module would otherwise miss what it inherits.
// The card panel's own part, owned by its view: on top of the commands both layouts
// share, it scrolls the rail to new results and to the selection, runs the key map and
// pops the tool row's menu of more actions. Main thread only.
class HistoryPanelController final : public tavrilune::HistoryPanelCommands {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card panel's content factory")
    Q_PROPERTY(int selectionScrollMilliseconds READ selectionScrollMilliseconds CONSTANT FINAL)

public:
    // The seconds of the scroll that centres a newly selected card.
    static constexpr double selectionScrollSeconds = 0.12;

    HistoryPanelController(Dependencies dependencies, Callbacks callbacks, QObject* parent = nullptr);

    static int selectionScrollMilliseconds() { return static_cast<int>(selectionScrollSeconds * 1000); }

    bool handleKey(const KeyEvent& event, HistoryKeyMap::FocusContext focus) override;

    // ---- From the view

    // The card `key` came into the rail's viewport: the cards read their ages anew, and
    // the last one asks for more history.
    Q_INVOKABLE void cardEnteredView(const QString& key);
    Q_INVOKABLE void showMoreMenu();
};

} // namespace tavrilune

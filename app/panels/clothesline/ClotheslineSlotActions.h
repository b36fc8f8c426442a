#pragma once

#include <cstdint>
#include <vector>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/panels/history/HistoryDragSource.h"
#include "app/panels/history/HistoryMenuEntry.h"
#include "app/panels/history/HistoryMenuSource.h"
#include "app/platform/Scheduler.h"
#include "core/history/HistoryPanelItem.h"
#include "core/model/ClotheslinePolicy.h"
#include "core/model/PanelPlacement.h"
#include "core/support/Geometry.h"

namespace tavrilune {

class ClotheslinePanelController;

// How the rail's cards reach their panel: one object for the whole rail, made once with
// the panel, so that no card is rebuilt for a new set of actions. The QML side names
// cards by their key; a card no longer displayed is ignored. It is the cards' menu and
// drag source too. Main thread only.
class ClotheslineSlotActions final : public QObject, public HistoryMenuSource, public HistoryDragSource {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the clothesline panel")
    Q_PROPERTY(QString folderArrowEdge READ folderArrowEdge NOTIFY folderArrowEdgeChanged FINAL)

public:
    explicit ClotheslineSlotActions(ClotheslinePanelController& panel);

    // A left press on a card (stored modifier flags): the intro ends at once, then the
    // click selects or checks.
    void select(const HistoryPanelItem& item, std::uint32_t modifiers);
    void activate(const HistoryPanelItem& item);
    void closeFolder();
    QString folderArrowEdge() const;
    void dragBegan(const HistoryPanelItem& item, Point origin);
    // With the reason reported last.
    void dragEnded(const HistoryPanelItem& item, PanelPoint point, bool accepted);
    // A drag could not start: the data is gone.
    void dragFailed();
    void dragEndReason(ClotheslineDropPolicy::EndReason reason);
    // None while records are being checked.
    std::vector<HistoryMenuEntry> contextMenuItems(const HistoryPanelItem& item);
    // A card near the end of the rail came into view.
    Q_INVOKABLE void loadMore();
    // The seed of the card's tilt, swing and delay; none for a card no longer displayed.
    std::optional<std::uint32_t> tiltSeed(const QString& key) const;
    // Where the cards' intros wait.
    Scheduler& scheduler() const;

    // ---- By card key, for the rail's QML

    Q_INVOKABLE void selectKey(const QString& key, quint32 modifiers);
    Q_INVOKABLE void activateKey(const QString& key);
    std::vector<HistoryMenuEntry> contextMenuItems(const QString& key) override;
    void dragMayStart(const QString& key) override;
    void dragItem(const QString& key, QPointF position, double surfaceHeight) override;
    // A tile of the open folder dragged out the same way; the folder closes after it.
    void dragTile(const HistoryPanelItem& item, QPointF position, double surfaceHeight);

Q_SIGNALS:
    void folderArrowEdgeChanged();

private:
    ClotheslinePanelController& panel_;
};

} // namespace tavrilune

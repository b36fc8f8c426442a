#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/panels/history/FolderGridState.h"
#include "app/panels/history/HistoryDragSource.h"
#include "app/panels/history/HistoryItemListModel.h"
#include "app/panels/history/HistoryMenuSource.h"
#include "core/history/ClipboardGroup.h"

namespace tavrilune {

class AppState;

// What a folder popover shows, read from the grid state of its host and the store: the
// folder as the store lists it now (the host's summary once the store has lost it), its
// members as tiles, the box they fill and the header's actions. It keeps no state of its
// own beyond what it last published. Main thread only.
class FolderGridPopoverModel final : public QObject, public HistoryMenuSource, public HistoryDragSource {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A folder popover makes its model.")
    Q_PROPERTY(QString name READ name NOTIFY folderChanged FINAL)
    Q_PROPERTY(QColor tint READ tint NOTIFY folderChanged FINAL)
    Q_PROPERTY(bool isCollecting READ isCollecting NOTIFY folderChanged FINAL)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY layoutChanged FINAL)
    Q_PROPERTY(QString countText READ countText NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int columns READ columns NOTIFY layoutChanged FINAL)
    // Visible rows of the box, 1 to 3; further rows scroll.
    Q_PROPERTY(int rows READ rows NOTIFY layoutChanged FINAL)
    Q_PROPERTY(double gridWidth READ gridWidth NOTIFY layoutChanged FINAL)
    Q_PROPERTY(double gridHeight READ gridHeight NOTIFY layoutChanged FINAL)
    Q_PROPERTY(tavrilune::HistoryItemListModel* members READ members CONSTANT FINAL)
    // The card key of the selected tile; empty when none.
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY selectionChanged FINAL)
    // The tiles' drag source: this model when its host drags tiles out, else none.
    Q_PROPERTY(QObject* tileDragSource READ tileDragSource CONSTANT FINAL)

public:
    static constexpr double tileWidth = 108;
    static constexpr double tileHeight = 112;
    static constexpr double tileSpacing = 8;
    static constexpr int maximumVisibleRows = 3;

    FolderGridPopoverModel(FolderGridState& grid, AppState& appState, ClipboardGroupSummary summary,
                           QObject* parent = nullptr);

    // The store's folder of the summary's id, else the summary's own.
    ClipboardGroup displayedFolder() const;
    QString name() const;
    QColor tint() const;
    bool isCollecting() const;
    bool isLoaded() const;
    // The loaded members' number, the summary's until they arrive.
    int memberCount() const;
    QString countText() const;
    int columns() const;
    int rows() const;
    double gridWidth() const;
    double gridHeight() const;
    HistoryItemListModel* members() { return members_; }
    QString selectedKey() const;
    // The tiles' ages: the system's clock and calendar by default.
    void setCardTime(std::shared_ptr<const Clock> clock, Calendar calendar);

    // The grid's key map, with this box's columns; false for a key it leaves alone.
    bool handleKey(const KeyEvent& event);

    // Header buttons. Collecting leaves the popover open; edit closes it, then hands over
    // the folder as the store has it now.
    Q_INVOKABLE void toggleCollecting();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void close();
    // A press on the tile at `index`, and the release that completed a double click on
    // it: the popover closes, then the member is pasted.
    Q_INVOKABLE void select(int index);
    Q_INVOKABLE void doubleTap(int index);

    // HistoryMenuSource: the menu of the tile whose card key is `key`.
    std::vector<HistoryMenuEntry> contextMenuItems(const QString& key) override;

    // Before the popover's view is made.
    void setTileDrag(HistoryTileDrag drag) { tileDrag_ = std::move(drag); }
    QObject* tileDragSource() { return tileDrag_.drag ? this : nullptr; }
    // HistoryDragSource, by the tile's card key.
    void dragMayStart(const QString& key) override;
    void dragItem(const QString& key, QPointF position, double surfaceHeight) override;

Q_SIGNALS:
    void folderChanged();
    void layoutChanged();
    void selectionChanged();
    // The selection moved to the tile at `index` after the popover showed: bring it into
    // view.
    void scrollToTileRequested(int index);

private:
    void gridChanged();
    std::optional<ClipboardRecord> member(int index) const;
    std::optional<ClipboardRecord> memberWithKey(const QString& key) const;

    QPointer<FolderGridState> grid_;
    AppState& appState_;
    ClipboardGroupSummary summary_;
    HistoryItemListModel* members_;
    std::vector<ClipboardRecord> shownMembers_;
    bool wasLoaded_ = false;
    std::optional<Uuid> shownSelection_;
    HistoryTileDrag tileDrag_;
};

} // namespace tavrilune

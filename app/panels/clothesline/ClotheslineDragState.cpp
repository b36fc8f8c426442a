#include "app/panels/clothesline/ClotheslineDragState.h"

#include <utility>

#include "app/panels/history/HistoryItemListModel.h"

namespace tavrilune {

QString ClotheslineDragState::liftedKey() const { return liftedItemID_ ? itemKey(*liftedItemID_) : QString(); }

void ClotheslineDragState::begin(const HistoryPanelItemID& itemID, Point origin) {
    setLiftedItemID(itemID);
    setLiftedRotation(liftRotation);
    dragOrigin_ = origin;
    setDragging(true);
}

void ClotheslineDragState::end() {
    setLiftedItemID(std::nullopt);
    setLiftedRotation(0);
    setDragging(false);
}

void ClotheslineDragState::setLiftedItemID(std::optional<HistoryPanelItemID> id) {
    if (id == liftedItemID_) {
        return;
    }
    liftedItemID_ = std::move(id);
    Q_EMIT liftedItemIDChanged();
}

void ClotheslineDragState::setLiftedRotation(double rotation) {
    if (rotation == liftedRotation_) {
        return;
    }
    liftedRotation_ = rotation;
    Q_EMIT liftedRotationChanged();
}

void ClotheslineDragState::setDragging(bool dragging) {
    if (dragging == isDragging_) {
        return;
    }
    isDragging_ = dragging;
    Q_EMIT isDraggingChanged();
}

} // namespace tavrilune

#include "app/panels/clothesline/ClotheslineDragSession.h"

#include <memory>

#include <QMimeData>
#include <QPointer>

#include "app/panels/clothesline/ClotheslineDragPayload.h"
#include "app/panels/clothesline/ClotheslinePanelController.h"
#include "app/panels/clothesline/ClotheslineSlotActions.h"

namespace tavrilune::ClotheslineDragSession {

QPointF imageCorner(double imageWidth, double surfaceHeight) { return QPointF(-imageWidth / 2, surfaceHeight - 24); }

bool run(ClotheslinePanelController& panel, const HistoryPanelItem& item, QPointF position, double surfaceHeight) {
    const std::optional<ClipboardRecord> record = item.pasteRecord();
    const std::shared_ptr<DragOut> dragOut = panel.dropServices().dragOut;
    if (!record || !dragOut) {
        return true;
    }
    std::unique_ptr<QMimeData> data = ClotheslineDragPayload::mimeData(*record, panel.fileSystem());
    if (!data) {
        panel.slotActions()->dragFailed();
        return true;
    }
    const QImage picture = panel.dragImage(*record);
    const QSizeF size = ClotheslineDragPayload::displaySize(picture);
    const QImage image = picture.scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPoint hotSpot = (position - imageCorner(size.width(), surfaceHeight)).toPoint();

    const QPointer<ClotheslinePanelController> alive(&panel);
    const PanelPoint origin =
        panel.dropServices().pointerLocation ? panel.dropServices().pointerLocation() : PanelPoint{};
    panel.slotActions()->dragBegan(item, Point{origin.x, origin.y});
    const DragOut::Result result = dragOut->run(std::move(data), image, hotSpot);
    if (!alive) {
        return false;
    }
    ClotheslineSlotActions& actions = *alive->slotActions();
    actions.dragEndReason(result.cancelledByUser ? ClotheslineDropPolicy::EndReason::cancelledByUser
                                                 : ClotheslineDropPolicy::EndReason::rejectedByTarget);
    actions.dragEnded(item, result.endPoint, result.accepted);
    return alive;
}

} // namespace tavrilune::ClotheslineDragSession

#include "app/panels/clothesline/ClotheslineDragSession.h"

#include <memory>
#include <stop_token>

#include <QMimeData>
#include <QPointer>

#include "app/panels/clothesline/ClotheslineDragPayload.h"
#include "app/panels/clothesline/ClotheslinePanelController.h"
#include "app/panels/clothesline/ClotheslineSlotActions.h"

namespace tavrilune::ClotheslineDragSession {

QPointF imageCorner(double imageWidth, double surfaceHeight) { return QPointF(-imageWidth / 2, surfaceHeight - 24); }

namespace {

// A picture as the drag shows it: at its display size, hanging from the surface's left
// edge, `position` being the pointer in the surface.
struct Shown {
    QImage image;
    QPoint hotSpot;
};

Shown shown(const QImage& picture, QPointF position, double surfaceHeight) {
    const QSizeF size = ClotheslineDragPayload::displaySize(picture);
    return {picture.scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
            (position - imageCorner(size.width(), surfaceHeight)).toPoint()};
}

} // namespace

bool run(ClotheslinePanelController& panel, const HistoryPanelItem& item, QPointF position, double surfaceHeight) {
    const std::optional<ClipboardRecord> record = item.pasteRecord();
    const std::shared_ptr<DragOut> dragOut = panel.dropServices().dragOut;
    if (!record || !dragOut) {
        return false;
    }
    std::unique_ptr<QMimeData> data = ClotheslineDragPayload::mimeData(*record, panel.fileSystem());
    if (!data) {
        panel.slotActions()->dragFailed();
        return false;
    }
    // A picture still being decoded takes the stand-in's place when it comes, if the
    // drag still runs by then.
    std::stop_source dragging;
    const Shown first =
        shown(panel.dragImage(*record, dragging.get_token(),
                              [dragOut, stop = dragging.get_token(), position, surfaceHeight](const QImage& decoded) {
                                  if (!stop.stop_requested() && !decoded.isNull()) {
                                      const Shown later = shown(decoded, position, surfaceHeight);
                                      dragOut->replaceImage(later.image, later.hotSpot);
                                  }
                              }),
              position, surfaceHeight);

    const QPointer<ClotheslinePanelController> alive(&panel);
    const PanelPoint origin =
        panel.dropServices().pointerLocation ? panel.dropServices().pointerLocation() : PanelPoint{};
    panel.slotActions()->dragBegan(item, Point{origin.x, origin.y});
    const DragOut::Result result = dragOut->run(std::move(data), first.image, first.hotSpot);
    dragging.request_stop();
    if (!alive) {
        return false;
    }
    ClotheslineSlotActions& actions = *alive->slotActions();
    actions.dragEndReason(result.cancelledByUser ? ClotheslineDropPolicy::EndReason::cancelledByUser
                                                 : ClotheslineDropPolicy::EndReason::rejectedByTarget);
    actions.dragEnded(item, result.endPoint, result.accepted);
    return true;
}

} // namespace tavrilune::ClotheslineDragSession

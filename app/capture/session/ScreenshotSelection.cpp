#include "app/capture/session/ScreenshotSelection.h"

#include <QRectF>

namespace tavrilune {

namespace {

// Sets `field` and signals only a change.
template <class Emit>
void assign(ScreenshotSelection::Rect& field, ScreenshotSelection::Rect value, Emit emitChanged) {
    if (field != value) {
        field = value;
        emitChanged();
    }
}

} // namespace

void ScreenshotSelection::setRect(Rect value) {
    assign(rect_, value, [this] { Q_EMIT rectChanged(); });
}

void ScreenshotSelection::setDraft(Rect value) {
    assign(draft_, value, [this] { Q_EMIT draftChanged(); });
}

void ScreenshotSelection::setHoverWindow(Rect value) {
    assign(hoverWindow_, value, [this] { Q_EMIT hoverWindowChanged(); });
}

void ScreenshotSelection::setHoverUIElement(Rect value) {
    assign(hoverUIElement_, value, [this] { Q_EMIT hoverUIElementChanged(); });
}

QVariant ScreenshotSelection::variant(const Rect& rect) {
    return rect ? QVariant(QRectF(rect->x, rect->y, rect->width, rect->height)) : QVariant();
}

} // namespace tavrilune

// The collage panel's canvas: where the preview sits, its viewport, the slot commands
// of the floating bars and drops on a slot.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "app/panels/collage/CollagePanelModel.h"
#include "core/collage/CollageCanvasGeometry.h"

namespace tavrilune {

namespace {

constexpr std::string_view kSlotReferencePrefix = "collage-slot:";
constexpr std::string_view kFilesOnly = "只能拖入图片文件";
constexpr std::string_view kCleared = "已清空拼图";

// The slot id of a swap handle's text, for "collage-slot:" and a decimal number with an
// optional sign; nothing for any other text.
std::optional<int> slotReference(const std::string& text) {
    if (!text.starts_with(kSlotReferencePrefix)) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(text).substr(kSlotReferencePrefix.size());
    if (rest.starts_with('+')) {
        rest.remove_prefix(1);
    }
    int slot = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), slot);
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size()) {
        return std::nullopt;
    }
    return slot;
}

} // namespace

// MARK: Canvas geometry

void CollagePanelModel::setCanvasColumnSize(const QSizeF& size) {
    if (size == canvasColumnSize_) {
        return;
    }
    canvasColumnSize_ = size;
    Q_EMIT canvasLayoutChanged();
}

QRectF CollagePanelModel::canvasRect() const {
    const CollageAspectRatio aspect = currentTemplate().aspect;
    const Rect area = CollageCanvasGeometry::availableArea(canvasColumnSize_.width(), canvasColumnSize_.height());
    const Rect canvas = CollageCanvasGeometry::letterboxedRect(area, aspect.value());
    return QRectF(canvas.origin.x, canvas.origin.y, canvas.size.width, canvas.size.height);
}

double CollagePanelModel::previewScale() const { return CollageCanvasGeometry::previewScale(canvasRect().height()); }

std::vector<CollageLaidOutSlot> CollagePanelModel::laidOutSlots() const {
    const QRectF canvas = canvasRect();
    return CollageStyleLayout::layoutSlots(currentTemplate(), canvas.width(), canvas.height(), collageStyle_,
                                           previewScale());
}

QVariantList CollagePanelModel::laidOutSlotsValue() const {
    QVariantList slots;
    for (const CollageLaidOutSlot& slot : laidOutSlots()) {
        slots.append(QVariantMap{{QStringLiteral("id"), slot.id},
                                 {QStringLiteral("x"), slot.x},
                                 {QStringLiteral("y"), slot.y},
                                 {QStringLiteral("width"), slot.width},
                                 {QStringLiteral("height"), slot.height}});
    }
    return slots;
}

// MARK: Viewport

int CollagePanelModel::viewportZoomPercent() const { return static_cast<int>(std::round(viewportZoom_ * 100)); }

void CollagePanelModel::panViewport(QPointF translation) {
    if (!viewportPanBase_) {
        viewportPanBase_ = viewportOffset_;
    }
    setViewport(viewportZoom_, *viewportPanBase_ + translation, false);
}

void CollagePanelModel::endViewportPan() { viewportPanBase_.reset(); }

void CollagePanelModel::pinchViewport(double magnification) {
    if (!viewportPinchBase_) {
        viewportPinchBase_ = viewportZoom_;
    }
    setViewport(std::clamp(magnification * *viewportPinchBase_, minViewportZoom, maxViewportZoom), viewportOffset_,
                false);
}

void CollagePanelModel::endViewportPinch() { viewportPinchBase_.reset(); }

// MARK: Slot commands

void CollagePanelModel::setSlotPlacement(int slot, double zoom, double offsetX, double offsetY) {
    std::map<int, CollageImagePlacement> placements = slotPlacements_;
    placements.insert_or_assign(slot, CollageImagePlacement(zoom, offsetX, offsetY));
    setSlotPlacements(std::move(placements));
}

void CollagePanelModel::fitSelectedSlot() {
    if (!selectedSlotID_) {
        return;
    }
    const int slot = *selectedSlotID_;
    const auto image = slotImages_.find(slot);
    if (image == slotImages_.end() || !dependencies_.images.pixelSize) {
        return;
    }
    const std::optional<ImagePixelSize> pixels =
        dependencies_.images.pixelSize(QString::fromStdString(image->second.path));
    if (!pixels) {
        return;
    }
    // The fit of the export at scale 1, where the style's lengths are what they say.
    const CollageTemplate collageTemplate = currentTemplate();
    const CollageExportSize::PixelSize canvas =
        CollageExportSize::pixelSize(collageTemplate.aspect, CollageExportScale::x1);
    for (const CollageLaidOutSlot& laidOut :
         CollageStyleLayout::layoutSlots(collageTemplate, static_cast<double>(canvas.width),
                                         static_cast<double>(canvas.height), collageStyle_, CollageExportScale::x1)) {
        if (laidOut.id == slot) {
            const double zoom = CollagePlacementMath::fitZoom(
                static_cast<double>(pixels->width), static_cast<double>(pixels->height), laidOut.width, laidOut.height);
            setSlotPlacement(slot, zoom, 0, 0);
            return;
        }
    }
}

void CollagePanelModel::fillSelectedSlot() {
    if (selectedSlotID_) {
        const CollageImagePlacement identity = CollageImagePlacement::identity();
        setSlotPlacement(*selectedSlotID_, identity.zoom, identity.offsetX, identity.offsetY);
    }
}

void CollagePanelModel::clearSlots() {
    setSlotImages({});
    setSlotPlacements({});
    setSelectedSlotID(std::nullopt);
    showStatus(std::string(kCleared));
}

// MARK: Drops

void CollagePanelModel::setDragTarget(int slot, bool isTarget) {
    if (isTarget) {
        setDragOverSlotID(slot);
    } else if (dragOverSlotID_ == slot) {
        setDragOverSlotID(std::nullopt);
    }
}

void CollagePanelModel::dropOnSlot(const QList<QUrl>& urls, const QString& text, int slot) {
    const std::vector<CollageDropPayload> payloads = CollageDropLoader::load(urls, text);
    if (!payloads.empty()) {
        handleDrop(payloads, slot);
    }
}

void CollagePanelModel::handleDrop(const std::vector<CollageDropPayload>& payloads, int slot) {
    setDragOverSlotID(std::nullopt);
    std::vector<std::string> images;
    bool hadFile = false;
    for (const CollageDropPayload& payload : payloads) {
        if (payload.kind == CollageDropPayload::Kind::file) {
            hadFile = true;
            if (CollageDropLoader::isImageFile(payload.value)) {
                images.push_back(payload.value);
            }
            continue;
        }
        // The first slot reference or listed record ends the drop.
        if (const std::optional<int> from = slotReference(payload.value); from && swapFromDrop(*from, slot)) {
            return;
        }
        if (const std::optional<Uuid> id = Uuid::fromString(payload.value); id && fillFromDroppedRecord(*id, slot)) {
            return;
        }
    }
    if (images.empty()) {
        if (hadFile) {
            showStatus(std::string(kFilesOnly));
        }
        return;
    }
    fillFromDroppedFiles(images, slot);
}

bool CollagePanelModel::swapFromDrop(int from, int to) {
    // A number that names no slot of this template would move the image out of sight.
    if (from < 0 || from >= slotCount()) {
        return false;
    }
    swapSlots(from, to);
    return true;
}

bool CollagePanelModel::fillFromDroppedRecord(const Uuid& id, int slot) {
    for (const ClipboardRecord& record : pagedImageRecords_) {
        if (record.id == id && record.imagePath) {
            assign(CollageSlotImage{record.id, *record.imagePath}, slot);
            return true;
        }
    }
    return false;
}

void CollagePanelModel::fillFromDroppedFiles(const std::vector<std::string>& paths, int slot) {
    assign(CollageSlotImage{std::nullopt, paths.front()}, slot);
    std::map<int, CollageSlotImage> images = slotImages_;
    std::map<int, CollageImagePlacement> placements = slotPlacements_;
    auto next = paths.begin() + 1;
    for (const CollageSlot& candidate : currentTemplate().slots) {
        if (next == paths.end()) {
            break;
        }
        if (images.contains(candidate.id)) {
            continue;
        }
        images.emplace(candidate.id, CollageSlotImage{std::nullopt, *next++});
        placements.insert_or_assign(candidate.id, CollageImagePlacement::identity());
    }
    setSlotImages(std::move(images));
    setSlotPlacements(std::move(placements));
}

} // namespace tavrilune

#include "app/panels/framework/ClotheslineHitRegion.h"

#include <cmath>
#include <mutex>
#include <utility>

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace tavrilune {

std::string_view rawValue(ClotheslineHitRegionKind kind) {
    switch (kind) {
    case ClotheslineHitRegionKind::content: return "content";
    case ClotheslineHitRegionKind::control: return "control";
    case ClotheslineHitRegionKind::panel: return "panel";
    }
    return "content";
}

template <>
std::optional<ClotheslineHitRegionKind> fromRawValue<ClotheslineHitRegionKind>(std::string_view raw) {
    for (const auto kind :
         {ClotheslineHitRegionKind::content, ClotheslineHitRegionKind::control, ClotheslineHitRegionKind::panel}) {
        if (rawValue(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

namespace ClotheslineHitRegions {

namespace {

// The wheel counts as sideways from this movement on; smaller values are noise.
constexpr double sidewaysThreshold = 0.01;

void collectInto(const QQuickItem& root, const QQuickItem& item, std::vector<ClotheslineHitRegion>& regions) {
    if (!item.isVisible()) {
        return;
    }
    // The engine's own record of the item's attached objects: searching the children of
    // every item after every frame took most of the collection's time.
    if (const auto* attached =
            qobject_cast<const HitRegionAttached*>(qmlAttachedPropertiesObject<HitRegion>(&item, false))) {
        const QRectF frame = item.mapRectToItem(&root, QRectF(0, 0, item.width(), item.height()));
        regions.push_back(ClotheslineHitRegion{frame, attached->regionKind()});
    }
    for (const QQuickItem* child : item.childItems()) {
        collectInto(root, *child, regions);
    }
}

} // namespace

bool contains(const QRectF& rect, QPointF point) {
    const QRectF r = rect.normalized();
    return r.left() <= point.x() && point.x() < r.right() && r.top() <= point.y() && point.y() < r.bottom();
}

std::optional<ClotheslineHitRegionKind> kindAt(const std::vector<ClotheslineHitRegion>& regions, QPointF point) {
    std::optional<ClotheslineHitRegionKind> result;
    for (const auto& region : regions) {
        if (!contains(region.rect, point)) {
            continue;
        }
        switch (region.kind) {
        case ClotheslineHitRegionKind::panel: return ClotheslineHitRegionKind::panel;
        case ClotheslineHitRegionKind::control: result = ClotheslineHitRegionKind::control; break;
        case ClotheslineHitRegionKind::content:
            if (!result) {
                result = ClotheslineHitRegionKind::content;
            }
            break;
        }
    }
    return result;
}

bool forwardsWheel(const std::vector<ClotheslineHitRegion>& regions, QPointF point, double deltaX) {
    for (const auto& region : regions) {
        if (!contains(region.rect, point)) {
            continue;
        }
        switch (region.kind) {
        case ClotheslineHitRegionKind::content: return std::abs(deltaX) < sidewaysThreshold;
        case ClotheslineHitRegionKind::control: return true;
        case ClotheslineHitRegionKind::panel: return false;
        }
    }
    return false;
}

std::vector<ClotheslineHitRegion> collect(const QQuickItem& root) {
    std::vector<ClotheslineHitRegion> regions;
    collectInto(root, root, regions);
    return regions;
}

std::vector<QRectF> popupFrames(const QQuickItem& root) {
    std::vector<QRectF> frames;
    const QQuickWindow* window = root.window();
    if (window == nullptr) {
        return frames;
    }
    // Popups live in the window's overlay, a child of its root item beside the content.
    for (const QQuickItem* layer : window->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay")) {
            continue;
        }
        for (const QQuickItem* popup : layer->childItems()) {
            if (popup->isVisible() && popup->opacity() > 0) {
                frames.push_back(popup->mapRectToItem(&root, QRectF(0, 0, popup->width(), popup->height())));
            }
        }
    }
    return frames;
}

void registerQmlTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterUncreatableType<HitRegion>("Tavrilune.Panels", 1, 0, "HitRegion",
                                              QStringLiteral("HitRegion is used through its attached kind"));
    });
}

} // namespace ClotheslineHitRegions

ClotheslineHitRegionStore::ClotheslineHitRegionStore(QObject* parent) : QObject(parent) {}

void ClotheslineHitRegionStore::update(std::vector<ClotheslineHitRegion> regions) {
    if (regions == regions_) {
        return;
    }
    regions_ = std::move(regions);
    Q_EMIT regionsChanged();
    if (onRegionsChange) {
        onRegionsChange();
    }
}

void ClotheslineHitRegionStore::updateDecorations(std::vector<QRectF> decorations) {
    if (decorations == decorations_) {
        return;
    }
    decorations_ = std::move(decorations);
    if (onRegionsChange) {
        onRegionsChange();
    }
}

HitRegionAttached* HitRegion::qmlAttachedProperties(QObject* object) { return new HitRegionAttached(object); }

void HitRegionAttached::setKind(HitRegion::Kind kind) {
    if (kind == kind_) {
        return;
    }
    kind_ = kind;
    Q_EMIT kindChanged();
}

ClotheslineHitRegionKind HitRegionAttached::regionKind() const {
    switch (kind_) {
    case HitRegion::Control: return ClotheslineHitRegionKind::control;
    case HitRegion::Panel: return ClotheslineHitRegionKind::panel;
    case HitRegion::Content: break;
    }
    return ClotheslineHitRegionKind::content;
}

HitRegionPublisher::HitRegionPublisher(QQuickItem& root, ClotheslineHitRegionStore& store)
    : QObject(&root), root_(&root), store_(&store) {
    connect(&root, &QQuickItem::windowChanged, this, &HitRegionPublisher::watch);
    watch(root.window());
    publish();
}

void HitRegionPublisher::publish() {
    if (root_ && store_) {
        store_->update(ClotheslineHitRegions::collect(*root_));
        store_->updateDecorations(ClotheslineHitRegions::popupFrames(*root_));
    }
}

void HitRegionPublisher::watch(QQuickWindow* window) {
    disconnect(frameConnection_);
    if (window != nullptr) {
        frameConnection_ = connect(window, &QQuickWindow::afterAnimating, this, &HitRegionPublisher::publish);
    }
}

} // namespace tavrilune

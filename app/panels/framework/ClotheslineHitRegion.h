#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include "core/support/RawValue.h"

class QQuickWindow;

namespace tavrilune {

// What a hit region of click-through content holds: a card or other content, a
// control, or a panel surface such as a dialog or banner.
enum class ClotheslineHitRegionKind { content, control, panel };

std::string_view rawValue(ClotheslineHitRegionKind kind);
template <>
std::optional<ClotheslineHitRegionKind> fromRawValue<ClotheslineHitRegionKind>(std::string_view raw);

// One interactive rectangle of click-through content, in the coordinates of the
// content's root item (origin at its top left, y down).
struct ClotheslineHitRegion {
    QRectF rect;
    ClotheslineHitRegionKind kind = ClotheslineHitRegionKind::content;

    friend bool operator==(const ClotheslineHitRegion&, const ClotheslineHitRegion&) = default;
};

namespace ClotheslineHitRegions {

// Half-open like every rectangle test of the program: the left and top borders belong
// to the rectangle, the right and bottom ones do not.
bool contains(const QRectF& rect, QPointF point);

// The kind under `point`: a panel surface wins over a control, which wins over content;
// nothing outside every region.
std::optional<ClotheslineHitRegionKind> kindAt(const std::vector<ClotheslineHitRegion>& regions, QPointF point);

// Whether a wheel movement at `point` scrolls the rail sideways: the first region
// holding the point decides. Over content only a purely vertical movement does (a
// sideways swipe belongs to the rail itself), over a control any movement, over a
// panel surface none; outside every region none.
bool forwardsWheel(const std::vector<ClotheslineHitRegion>& regions, QPointF point, double deltaX);

// The regions declared under `root` with the attached HitRegion.kind, in the order of
// the item tree (an item before its children), in `root`'s coordinates. Hidden items
// declare nothing.
std::vector<ClotheslineHitRegion> collect(const QQuickItem& root);

// The frames of the popups open in `root`'s window (tool tips above all), in `root`'s
// coordinates: drawn over the content, though no region declares them.
std::vector<QRectF> popupFrames(const QQuickItem& root);

// Makes `import Tavrilune.Panels` offer HitRegion to QML; once per process, before the
// first content is loaded.
void registerQmlTypes();

} // namespace ClotheslineHitRegions

// The published hit regions of one click-through content. Main thread.
class ClotheslineHitRegionStore final : public QObject {
    Q_OBJECT

public:
    explicit ClotheslineHitRegionStore(QObject* parent = nullptr);

    const std::vector<ClotheslineHitRegion>& regions() const { return regions_; }
    // What the content draws besides its regions and that takes no pointer (open tool
    // tips); a window that cannot be translucent must still show it.
    const std::vector<QRectF>& decorations() const { return decorations_; }

    // Stores a list that differs from the current one and then tells `onRegionsChange`;
    // an equal list changes nothing, so steady layouts cost nothing downstream.
    void update(std::vector<ClotheslineHitRegion> regions);
    // The same for the decorations.
    void updateDecorations(std::vector<QRectF> decorations);

    std::function<void()> onRegionsChange;

Q_SIGNALS:
    void regionsChanged();

private:
    std::vector<ClotheslineHitRegion> regions_;
    std::vector<QRectF> decorations_;
};

class HitRegionAttached;

// QML: `HitRegion.kind: HitRegion.Content` (or Control, Panel) on any item makes its
// frame a hit region of the click-through content it lives in.
class HitRegion final : public QObject {
    Q_OBJECT
    QML_ATTACHED(HitRegionAttached)

public:
    enum Kind { Content, Control, Panel };
    Q_ENUM(Kind)

    static HitRegionAttached* qmlAttachedProperties(QObject* object);
};

class HitRegionAttached final : public QObject {
    Q_OBJECT
    Q_PROPERTY(tavrilune::HitRegion::Kind kind READ kind WRITE setKind NOTIFY kindChanged FINAL)

public:
    explicit HitRegionAttached(QObject* parent) : QObject(parent) {}

    HitRegion::Kind kind() const { return kind_; }
    void setKind(HitRegion::Kind kind);
    ClotheslineHitRegionKind regionKind() const;

Q_SIGNALS:
    void kindChanged();

private:
    HitRegion::Kind kind_ = HitRegion::Content;
};

// Keeps a store current with the regions declared under a root item: after every frame
// its window animates (layout and scrolling only change with frames) and once at once.
class HitRegionPublisher final : public QObject {
    Q_OBJECT

public:
    HitRegionPublisher(QQuickItem& root, ClotheslineHitRegionStore& store);

    void publish();

private:
    void watch(QQuickWindow* window);

    QPointer<QQuickItem> root_;
    QPointer<ClotheslineHitRegionStore> store_;
    QMetaObject::Connection frameConnection_;
};

} // namespace tavrilune

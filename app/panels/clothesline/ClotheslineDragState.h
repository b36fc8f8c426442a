#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/history/HistoryPanelItem.h"
#include "core/support/Geometry.h"

namespace tavrilune {

// Whether a clothesline card is lifted off the rail for a drag out of the panel, which
// one, how it tilts and where the pointer was when it lifted. Main thread only.
class ClotheslineDragState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the clothesline panel")
    Q_PROPERTY(bool isDragging READ isDragging NOTIFY isDraggingChanged FINAL)
    // The lifted card's key ("" when none).
    Q_PROPERTY(QString liftedKey READ liftedKey NOTIFY liftedItemIDChanged FINAL)
    Q_PROPERTY(double liftedRotation READ liftedRotation NOTIFY liftedRotationChanged FINAL)

public:
    // Degrees a lifted card tilts.
    static constexpr double liftRotation = -4;

    explicit ClotheslineDragState(QObject* parent) : QObject(parent) {}

    bool isDragging() const { return isDragging_; }
    const std::optional<HistoryPanelItemID>& liftedItemID() const { return liftedItemID_; }
    QString liftedKey() const;
    double liftedRotation() const { return liftedRotation_; }
    // In the desktop space; kept after the lift ends.
    Point dragOrigin() const { return dragOrigin_; }

    // Lifts the card: the id, the tilt and the origin are in place before isDragging
    // turns true.
    void begin(const HistoryPanelItemID& itemID, Point origin);
    // Puts the card back; the origin stays. On a state at rest it changes nothing.
    void end();

Q_SIGNALS:
    void isDraggingChanged();
    void liftedItemIDChanged();
    void liftedRotationChanged();

private:
    void setLiftedItemID(std::optional<HistoryPanelItemID> id);
    void setLiftedRotation(double rotation);
    void setDragging(bool dragging);

    bool isDragging_ = false;
    std::optional<HistoryPanelItemID> liftedItemID_;
    double liftedRotation_ = 0;
    Point dragOrigin_;
};

} // namespace tavrilune

#pragma once

#include <cstdint>

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// The transparent mouse surface laid over a history tile or card: a left press selects,
// its release completes a double click, a right press opens the item's context menu at
// the pointer, and moving 6 points or more with the button down drags the item out
// (once per press) when it can be dragged. Double clicks pair by `clickID` over one
// memory of the last press shared by every surface of the program, so a tile rebuilt
// between the two presses still pairs; Ctrl or Shift presses never pair and clear that
// memory. It draws nothing.
class ClotheslineDragSourceView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Pairs presses into double clicks (a record's id); empty never pairs.
    Q_PROPERTY(QString clickID READ clickID WRITE setClickID NOTIFY clickIDChanged FINAL)
    // A HistoryMenuSource asked with menuKey on every right press.
    Q_PROPERTY(QObject* menuSource READ menuSource WRITE setMenuSource NOTIFY menuSourceChanged FINAL)
    Q_PROPERTY(QString menuKey READ menuKey WRITE setMenuKey NOTIFY menuKeyChanged FINAL)
    // A HistoryDragSource given the item of dragKey; none, or dragEnabled false, and the
    // surface never drags.
    Q_PROPERTY(QObject* dragSource READ dragSource WRITE setDragSource NOTIFY dragSourceChanged FINAL)
    Q_PROPERTY(QString dragKey READ dragKey WRITE setDragKey NOTIFY dragKeyChanged FINAL)
    Q_PROPERTY(bool dragEnabled READ dragEnabled WRITE setDragEnabled NOTIFY dragEnabledChanged FINAL)

public:
    // Presses with either modifier never complete a double click (Ctrl is command).
    static constexpr std::uint32_t pairingBreakFlags = 0x120000;
    static constexpr std::uint32_t deviceIndependentFlags = 0xFFFF0000;
    // Points the pointer moves with the button down before the item is dragged.
    static constexpr double dragThreshold = 6;

    explicit ClotheslineDragSourceView(QQuickItem* parent = nullptr);

    QString clickID() const { return clickID_; }
    void setClickID(const QString& id);
    QObject* menuSource() const { return menuSource_; }
    void setMenuSource(QObject* source);
    QString menuKey() const { return menuKey_; }
    void setMenuKey(const QString& key);
    QObject* dragSource() const { return dragSource_; }
    void setDragSource(QObject* source);
    QString dragKey() const { return dragKey_; }
    void setDragKey(const QString& key);
    bool dragEnabled() const { return dragEnabled_; }
    void setDragEnabled(bool enabled);

Q_SIGNALS:
    void clickIDChanged();
    void menuSourceChanged();
    void menuKeyChanged();
    void dragSourceChanged();
    void dragKeyChanged();
    void dragEnabledChanged();
    // Press feedback on at a left press, off at its release.
    void pressChange(bool pressed);
    // Every left press, with the stored modifier flags of the event (device-independent
    // part only).
    void select(quint32 modifiers);
    // The release of a press that completed a double click.
    void doubleTap();
    // A drag of the item has ended; the pointer no longer counts as over the surface.
    void dragFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void updateDoubleClickState(const QMouseEvent& event, std::uint32_t modifiers);
    void showContextMenu();
    void startDrag(QPointF position);
    void finishDrag();

    QString clickID_;
    QPointer<QObject> menuSource_;
    QString menuKey_;
    bool isDoubleClickPress_ = false;
    bool isPressed_ = false;
    QPointer<QObject> dragSource_;
    QString dragKey_;
    bool dragEnabled_ = true;
    // Where the current press began, in the surface; whether it has become a drag.
    QPointF pressedAt_;
    bool hasExceededThreshold_ = false;
};

} // namespace tavrilune

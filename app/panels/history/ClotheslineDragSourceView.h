#pragma once

#include <cstdint>

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// The transparent mouse surface laid over a history tile or card: a left press selects,
// its release completes a double click, a right press opens the item's context menu at
// the pointer. Double clicks pair by `clickID` over one memory of the last press shared
// by every surface of the program, so a tile rebuilt between the two presses still
// pairs; Ctrl or Shift presses never pair and clear that memory. It draws nothing.
class ClotheslineDragSourceView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Pairs presses into double clicks (a record's id); empty never pairs.
    Q_PROPERTY(QString clickID READ clickID WRITE setClickID NOTIFY clickIDChanged)
    // A HistoryMenuSource asked with menuKey on every right press.
    Q_PROPERTY(QObject* menuSource READ menuSource WRITE setMenuSource NOTIFY menuSourceChanged)
    Q_PROPERTY(QString menuKey READ menuKey WRITE setMenuKey NOTIFY menuKeyChanged)

public:
    // Presses with either modifier never complete a double click (Ctrl is command).
    static constexpr std::uint32_t pairingBreakFlags = 0x120000;
    static constexpr std::uint32_t deviceIndependentFlags = 0xFFFF0000;

    explicit ClotheslineDragSourceView(QQuickItem* parent = nullptr);

    QString clickID() const { return clickID_; }
    void setClickID(const QString& id);
    QObject* menuSource() const { return menuSource_; }
    void setMenuSource(QObject* source);
    QString menuKey() const { return menuKey_; }
    void setMenuKey(const QString& key);

Q_SIGNALS:
    void clickIDChanged();
    void menuSourceChanged();
    void menuKeyChanged();
    // Press feedback on at a left press, off at its release.
    void pressChange(bool pressed);
    // Every left press, with the stored modifier flags of the event (device-independent
    // part only).
    void select(quint32 modifiers);
    // The release of a press that completed a double click.
    void doubleTap();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void updateDoubleClickState(const QMouseEvent& event, std::uint32_t modifiers);
    void showContextMenu();

    QString clickID_;
    QPointer<QObject> menuSource_;
    QString menuKey_;
    bool isDoubleClickPress_ = false;
    bool isPressed_ = false;
};

} // namespace tavrilune

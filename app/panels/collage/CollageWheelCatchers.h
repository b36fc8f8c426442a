#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QWheelEvent;

namespace tavrilune {

// An invisible item that takes the vertical wheel movement over its bounds from its
// window's CollageWheelDispatcher. It takes no pointer events and filters nothing
// itself: it registers with the dispatcher of whatever window it is in.
class CollageWheelCatcher : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS

public:
    // The dispatcher asks the catchers of the lower rank first.
    enum class Rank { viewport, slot };

    explicit CollageWheelCatcher(Rank rank, QQuickItem* parent = nullptr);
    ~CollageWheelCatcher() override;

    Rank rank() const { return rank_; }
    // Offered a wheel movement of `delta` notches (positive away from the user) over the
    // item; true when it used it up.
    virtual bool takeWheel(double delta, Qt::KeyboardModifiers modifiers) = 0;

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void moveTo(QWindow* window);

    Rank rank_;
    // Of the base type: compared while the window is being torn down.
    QPointer<QWindow> window_;
};

// The base is named with its namespace: the QML type registrar finds a base only by its
// full name, and tools that read the module would otherwise miss what it inherits.
// Behind the collage canvas: reports the wheel while Space is held or Ctrl or Alt is
// down, as `zoom(delta)`.
class ViewportScrollZoomCatcher : public tavrilune::CollageWheelCatcher {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isSpacePressed READ isSpacePressed WRITE setSpacePressed NOTIFY isSpacePressedChanged FINAL)

public:
    explicit ViewportScrollZoomCatcher(QQuickItem* parent = nullptr);

    bool isSpacePressed() const { return isSpacePressed_; }
    void setSpacePressed(bool pressed);
    bool takeWheel(double delta, Qt::KeyboardModifiers modifiers) override;

Q_SIGNALS:
    void isSpacePressedChanged();
    void zoom(double delta);

private:
    bool isSpacePressed_ = false;
};

// Behind a collage slot: reports every wheel movement over it, as `scroll(delta)`.
class ScrollWheelZoomCatcher : public tavrilune::CollageWheelCatcher {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ScrollWheelZoomCatcher(QQuickItem* parent = nullptr);

    bool takeWheel(double delta, Qt::KeyboardModifiers modifiers) override;

Q_SIGNALS:
    void scroll(double delta);
};

} // namespace tavrilune

#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QWindow>

class QQuickWindow;

namespace tavrilune {

// Whether the space bar is held over a panel window: pressing it there (not as a
// repeat, and not while a text field has the keyboard) holds it, releasing it lets go.
// It lets go too when the window loses the keyboard or hides, and when the tracker
// goes. Each change is reported once. The presses and releases it uses go no further.
// Lives as long as the window (it is the window's child) unless deleted sooner.
class SpaceKeyTracker final : public QObject {
    Q_OBJECT

public:
    SpaceKeyTracker(QQuickWindow& window, std::function<void(bool isPressed)> onChange);
    ~SpaceKeyTracker() override;

    bool isDown() const { return isDown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPressed(const QEvent& event);
    bool keyReleased(const QEvent& event);
    void setDown(bool down);

    // A window pointer of the base type: it is read while the window is being torn down.
    QPointer<QWindow> window_;
    std::function<void(bool)> onChange_;
    bool isDown_ = false;
};

} // namespace tavrilune

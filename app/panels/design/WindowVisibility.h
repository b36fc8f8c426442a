#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickWindow>
#include <functional>

namespace tavrilune {

// Whether the window an item is in is shown, for items that hold a picture only while
// it is: an item in no window counts as shown. The item hands on its scene changes;
// `changed` runs each time the window it is in shows or hides.
class WindowVisibility {
public:
    WindowVisibility(QObject& owner, std::function<void()> changed) : owner_(owner), changed_(std::move(changed)) {}
    ~WindowVisibility() { QObject::disconnect(connection_); }
    WindowVisibility(const WindowVisibility&) = delete;
    WindowVisibility& operator=(const WindowVisibility&) = delete;

    // From the item's ItemSceneChange.
    void follow(QQuickWindow* window) {
        QObject::disconnect(connection_);
        window_ = window;
        if (window != nullptr) {
            connection_ = QObject::connect(window, &QWindow::visibleChanged, &owner_, [this] { changed_(); });
        }
    }

    bool shown() const { return window_.isNull() || window_->isVisible(); }

private:
    QObject& owner_;
    std::function<void()> changed_;
    QPointer<QWindow> window_;
    QMetaObject::Connection connection_;
};

} // namespace tavrilune

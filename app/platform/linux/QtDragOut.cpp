#include "app/platform/linux/QtDragOut.h"

#include <xcb/xcb.h>

#include <optional>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPixmap>

#include "app/platform/KeyAdapter.h"
#include "app/platform/QtScreens.h"

namespace tavrilune {

namespace {

// Notes an Escape press while it is installed; lets every event through.
class EscapeWatch final : public QAbstractNativeEventFilter {
public:
    EscapeWatch() : keycode_(KeyAdapter::xKeycode(escapeKeyCode)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~EscapeWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    EscapeWatch(const EscapeWatch&) = delete;
    EscapeWatch& operator=(const EscapeWatch&) = delete;

    bool pressed() const { return pressed_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || !keycode_) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_KEY_PRESS &&
            static_cast<const xcb_key_press_event_t*>(message)->detail == static_cast<std::uint8_t>(*keycode_)) {
            pressed_ = true;
        }
        return false;
    }

private:
    // Escape's key code in the stored form.
    static constexpr std::uint32_t escapeKeyCode = 53;

    std::optional<KeyAdapter::XKeycode> keycode_;
    bool pressed_ = false;
};

} // namespace

DragOut::Result QtDragOut::run(std::unique_ptr<QMimeData> data, const QImage& image, QPoint hotSpot) {
    // Owned by the application, not by whatever started it: a target asks for the data
    // after the drop, and Qt lets go of the drag only once that transfer is over.
    auto* drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(data.release());
    QPixmap pixmap = QPixmap::fromImage(image);
    drag->setPixmap(pixmap);
    drag->setHotSpot(hotSpot * pixmap.devicePixelRatio());
    const EscapeWatch escape;
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    if (action != Qt::CopyAction) {
        // Nothing will ask for the data.
        drag->deleteLater();
    }
    const Point end =
        QtScreens::geometry().pointerToDesktop(Point{double(QCursor::pos().x()), double(QCursor::pos().y())});
    return Result{action == Qt::CopyAction, escape.pressed(), PanelPoint{end.x, end.y}};
}

} // namespace tavrilune

#include "app/platform/linux/QtDragOut.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cmath>
#include <functional>
#include <optional>

#include <QAbstractNativeEventFilter>
#include <QBitmap>
#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QRegion>

#include "app/platform/KeyAdapter.h"
#include "app/platform/QtScreens.h"
#include "app/platform/linux/XcbSupport.h"

namespace tavrilune {

// The picture under the pointer: a window that takes no input, so that the drop target
// search looks through it, and is cut to the picture's opaque pixels. It has the screen's
// own depth: without a compositing manager a window with an alpha channel shows no
// blending anyway, and the server's screen contents leave out windows of another depth.
class QtDragOut::Picture final : public QRasterWindow {
public:
    Picture() {
        setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowTransparentForInput |
                 Qt::WindowDoesNotAcceptFocus);
    }

    void show(const QImage& image, QPoint hotSpot) {
        image_ = image;
        hotSpot_ = hotSpot;
        resize(image.deviceIndependentSize().toSize());
        setMask(image.hasAlphaChannel() ? QRegion(QBitmap::fromImage(image.createAlphaMask())) : QRegion());
        follow(pointer_);
        setVisible(true);
        update();
    }

    // `pointer` in Qt's logical pixels.
    void follow(QPoint pointer) {
        pointer_ = pointer;
        setPosition(pointer - hotSpot_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(QPoint(), size()), image_);
    }

private:
    QImage image_;
    QPoint hotSpot_;
    QPoint pointer_ = QCursor::pos();
};

namespace {

// Notes an Escape press and hands on every move of the pointer (in root pixels) while
// it is installed; lets every event through.
class DragEventWatch final : public QAbstractNativeEventFilter {
public:
    explicit DragEventWatch(std::function<void(Point)> onMove)
        : keycode_(KeyAdapter::xKeycode(escapeKeyCode)), onMove_(std::move(onMove)) {
        if (xcb_connection_t* connection = XcbSupport::applicationConnection()) {
            // Qt has set up XInput 2 on its connection, and takes the pointer through it.
            if (const auto* input = xcb_get_extension_data(connection, &xcb_input_id); input && input->present) {
                inputOpcode_ = input->major_opcode;
            }
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~DragEventWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    DragEventWatch(const DragEventWatch&) = delete;
    DragEventWatch& operator=(const DragEventWatch&) = delete;

    bool pressed() const { return pressed_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_KEY_PRESS:
            if (keycode_ &&
                static_cast<const xcb_key_press_event_t*>(message)->detail == static_cast<std::uint8_t>(*keycode_)) {
                pressed_ = true;
            }
            break;
        case XCB_MOTION_NOTIFY: {
            const auto* motion = static_cast<const xcb_motion_notify_event_t*>(message);
            onMove_(Point{double(motion->root_x), double(motion->root_y)});
            break;
        }
        case XCB_GE_GENERIC: {
            const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
            if (inputOpcode_ != 0 && generic->extension == inputOpcode_ && generic->event_type == XCB_INPUT_MOTION) {
                const auto* motion = static_cast<const xcb_input_motion_event_t*>(message);
                onMove_(Point{motion->root_x / 65536.0, motion->root_y / 65536.0});
            }
            break;
        }
        default: break;
        }
        return false;
    }

private:
    // Escape's key code in the stored form.
    static constexpr std::uint32_t escapeKeyCode = 53;

    std::optional<KeyAdapter::XKeycode> keycode_;
    std::function<void(Point)> onMove_;
    std::uint8_t inputOpcode_ = 0;
    bool pressed_ = false;
};

// How far from the pointer Qt's own drag picture is kept: out of sight, yet inside the
// 16-bit range of X window positions.
constexpr int kOutOfSight = 16000;

} // namespace

QtDragOut::QtDragOut() = default;

QtDragOut::~QtDragOut() = default;

DragOut::Result QtDragOut::run(std::unique_ptr<QMimeData> data, const QImage& image, QPoint hotSpot) {
    // Owned by the application, not by whatever started it: a target asks for the data
    // after the drop, and Qt lets go of the drag only once that transfer is over.
    auto* drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(data.release());
    // Qt's own picture cannot change during the drag: it shows one clear pixel far from
    // the pointer, and ours shows instead.
    QPixmap nothing(1, 1);
    nothing.fill(Qt::transparent);
    drag->setPixmap(nothing);
    drag->setHotSpot(QPoint(-kOutOfSight, -kOutOfSight));

    Picture picture;
    picture.show(image, hotSpot);
    picture_ = &picture;
    const std::vector<NativeScreen> screens = QtScreens::nativeScreens();
    const NativeScreen primary = QtScreens::primaryNativeScreen();
    DragEventWatch watch([&picture, &screens, &primary](Point rootPixel) {
        const Point logical = NativePixels::toLogical(rootPixel, NativePixels::screenAt(rootPixel, screens, primary));
        picture.follow(QPoint(int(std::lround(logical.x)), int(std::lround(logical.y))));
    });
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    picture_ = nullptr;
    if (action != Qt::CopyAction) {
        // Nothing will ask for the data.
        drag->deleteLater();
    }
    const Point end =
        QtScreens::geometry().pointerToDesktop(Point{double(QCursor::pos().x()), double(QCursor::pos().y())});
    return Result{action == Qt::CopyAction, watch.pressed(), PanelPoint{end.x, end.y}};
}

void QtDragOut::replaceImage(const QImage& image, QPoint hotSpot) {
    if (picture_ != nullptr) {
        picture_->show(image, hotSpot);
    }
}

} // namespace tavrilune

#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QImage>
#include <QRegion>
#include <QVariantAnimation>
#include <QWidget>

#include "app/capture/pins/PinWindow.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/platform/PanelWindowSystem.h"

namespace tavrilune {

class ClipboardCoordinator;

// The round close button in the image's top-right corner: hidden until the pointer rests
// on the pin, then faded in.
class PinCloseButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int fadeMilliseconds = 100;

    explicit PinCloseButton(QWidget* parent);

    double alpha() const { return alpha_; }
    // Shown at once, opaque after 0.1 s.
    void fadeIn();
    // Transparent and hidden at once.
    void hideAtOnce();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double alpha_ = 0;
    QVariantAnimation fade_;
};

// The floating window of one pin: the picture with no frame, inside a clear margin that
// holds a shadow in the theme's accent. Resting on it shows an accent border and the
// close button; the left button drags it, a double click returns it to 100 %, the wheel
// zooms it while it holds the keyboard, the right button opens "关闭图钉" and "复制图片",
// Escape closes it. Clicks on the margin reach whatever lies beneath. Without a
// compositing manager the margin is cut away, shadow and all, since it would show black.
class PinnedScreenshotWindow final : public QWidget {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<PanelDesktop> desktop;
        std::shared_ptr<PanelWindowSystem> windowSystem;
        std::shared_ptr<ClipboardCoordinator> clipboard;
    };

    PinnedScreenshotWindow(PinWindow::Content content, Services services);
    ~PinnedScreenshotWindow() override;

    // The board's windows. Each is let go of once control is back in the event loop, so
    // the board may release a pin from inside the pin's own callbacks.
    static PinWindowFactory factory(Services services);

    void setOnActivated(std::function<void()> callback) { onActivated_ = std::move(callback); }
    void setOnClose(std::function<void()> callback) { onClose_ = std::move(callback); }
    // Ends a drag under way without moving the window further.
    void stopDrag();

    // The close button and the "关闭图钉" item.
    void closeClicked();
    // The "复制图片" item: the pinned pixels onto the clipboard, kept out of the history.
    void copyImage();

    const QImage& image() const { return image_; }
    double zoomScale() const { return zoomScale_; }
    bool isDragging() const { return dragStart_.has_value(); }
    bool isEmphasized() const { return emphasized_; }
    // Where the picture is drawn, in the window's own coordinates.
    QRectF imageRect() const;
    PinCloseButton& closeButton() { return *closeButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct DragStart {
        QPointF pointer;
        QPoint origin;
    };
    struct ShadowMask {
        QSize pixels;
        QImage mask;
    };

    void runCallback(const std::function<void()>& callback);
    void bringForward();
    void beginDrag(QPointF globalPointer);
    void endDrag(QPointF localPointer);
    void showContextMenu(QPoint globalPointer);
    void notePointer(bool inside);
    void setHovering(bool hovering);
    // Sized for the zoom around `center` (desktop space), then kept 40 points on screen.
    void applyZoomLayout(PanelPoint center);
    void layoutContent();
    void applyShape();
    std::optional<PanelScreen> currentScreen(PanelPoint center) const;
    void paintShadow(QPainter& painter);
    void paintBorder(QPainter& painter) const;

    Services services_;
    QImage image_;
    QSizeF baseContentSize_;
    double zoomScale_ = 1;
    bool hovering_ = false;
    bool pointerInside_ = false;
    bool emphasized_ = false;
    bool elevated_ = false;
    bool compositing_ = true;
    // Some pixel of the picture is clear (rounded corners, a clear background): without a
    // compositing manager the window is cut to the picture's shape.
    bool hasClearPixels_ = false;
    // The picture drawn in that case: opaque everywhere, since the cut alone decides
    // which pixels show. Made on first need.
    QImage opaqueImage_;
    // The picture's shape at `shapeTarget_`, made again only when the zoom changes it.
    QRegion pictureShape_;
    QRect shapeTarget_;
    std::optional<DragStart> dragStart_;
    PinCloseButton* closeButton_ = nullptr;
    // Resting and elevated, each for the window's size when it was last drawn.
    std::array<ShadowMask, 2> shadows_;
    std::function<void()> onActivated_;
    std::function<void()> onClose_;
};

} // namespace tavrilune

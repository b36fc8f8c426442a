#include "app/capture/pins/PinnedScreenshotWindow.h"

#include <cmath>
#include <utility>
#include <vector>

#include <QBitmap>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>

#include "app/capture/pins/HistoryPinSupport.h"
#include "app/clipboard/ClipboardCoordinator.h"
#include "app/panels/design/AppSymbols.h"
#include "app/panels/design/ChromePainter.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/ThemedMenu.h"
#include "core/capture/ScreenshotPinPolicy.h"

namespace tavrilune {

namespace Policy = ScreenshotPinPolicy;

namespace {

constexpr double kCloseGlyphSize = 8;
constexpr double kShadowCorner = 4;

struct ShadowLook {
    double opacity;
    double radius;
    double drop;
};

constexpr ShadowLook kRestingShadow{0.4, 5, 1};
constexpr ShadowLook kElevatedShadow{0.55, 7, 1.5};

QColor accent(double opacity = 1) {
    return PanelDesign::toQColor(PanelTheme::current().palette.accent.opacity(opacity));
}

int devicePixels(double logical, double ratio) { return static_cast<int>(std::lround(logical * ratio)); }

bool hasClearPixel(const QImage& image) {
    if (!image.hasAlphaChannel()) {
        return false;
    }
    const bool readable =
        image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage argb = readable ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) < 255) {
                return true;
            }
        }
    }
    return false;
}

constexpr int kHalfOpaque = 128;
// How far in from the picture's edge the hover border reaches.
constexpr int kBorderBand = 2;

// Where the picture drawn over `target` shows: its pixels at least half opaque. Without
// a compositing manager a clear pixel of the window would show black, so the window is
// cut to this.
QRegion pictureShape(const QImage& image, const QRect& target) {
    const QImage scaled = image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    QImage shape(scaled.size(), QImage::Format_ARGB32);
    for (int y = 0; y < scaled.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(shape.scanLine(y));
        for (int x = 0; x < scaled.width(); ++x) {
            to[x] = qAlpha(from[x]) >= kHalfOpaque ? 0xFF000000 : 0;
        }
    }
    return QRegion(QBitmap::fromImage(shape.createAlphaMask())).translated(target.topLeft());
}

// The picture with every pixel opaque, for a window cut to its shape: without a
// compositing manager a partly clear pixel would be drawn over black, a grey rim along
// the shape. The pixels inside the shape keep their own colour; those outside take an
// opaque neighbour's, a few pixels deep, so that scaling blends no dark fringe into the
// edge (their own colour, divided out of a small alpha, is too coarse for that).
QImage opaquePicture(const QImage& image) {
    constexpr int kFillDepth = 4;
    QImage picture = image.convertToFormat(QImage::Format_ARGB32);
    const int width = picture.width();
    const int height = picture.height();
    std::vector<bool> known(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto index = [width](int x, int y) { return static_cast<std::size_t>(y) * width + x; };
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            known[index(x, y)] = qAlpha(row[x]) >= kHalfOpaque;
            row[x] |= 0xFF000000;
        }
    }
    for (int pass = 0; pass < kFillDepth; ++pass) {
        std::vector<bool> filled = known;
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x) {
                if (known[index(x, y)]) {
                    continue;
                }
                for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && nx < width && ny >= 0 && ny < height && known[index(nx, ny)]) {
                        row[x] = reinterpret_cast<const QRgb*>(picture.constScanLine(ny))[nx];
                        filled[index(x, y)] = true;
                        break;
                    }
                }
            }
        }
        known = std::move(filled);
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

// The board's handle on one window. Releasing it hides the window at once and deletes it
// from the event loop, so that a window whose own callback released it is still there
// when the callback returns.
class PinnedScreenshotPin final : public PinWindow {
public:
    PinnedScreenshotPin(Content content, PinnedScreenshotWindow::Services services)
        : window_(new PinnedScreenshotWindow(std::move(content), std::move(services))) {}

    ~PinnedScreenshotPin() override {
        if (window_.isNull()) {
            return;
        }
        window_->setOnActivated({});
        window_->setOnClose({});
        close();
        window_->deleteLater();
    }
    PinnedScreenshotPin(const PinnedScreenshotPin&) = delete;
    PinnedScreenshotPin& operator=(const PinnedScreenshotPin&) = delete;

    void setCallbacks(std::function<void()> onActivated, std::function<void()> onClose) override {
        if (window_) {
            window_->setOnActivated(std::move(onActivated));
            window_->setOnClose(std::move(onClose));
        }
    }
    void show() override {
        if (window_) {
            window_->show();
        }
    }
    void raise() override {
        if (window_) {
            window_->raise();
        }
    }
    void close() override {
        if (window_) {
            window_->stopDrag();
            window_->hide();
        }
    }
    PanelWindowSystem::NativeWindow nativeWindow() const override { return window_ ? window_->winId() : 0; }
    const QWindow* toolkitWindow() const override { return window_ ? window_->windowHandle() : nullptr; }

private:
    QPointer<PinnedScreenshotWindow> window_;
};

} // namespace

PinCloseButton::PinCloseButton(QWidget* parent) : QAbstractButton(parent), fade_(this) {
    setAccessibleName(QStringLiteral("关闭"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    fade_.setDuration(fadeMilliseconds);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        alpha_ = value.toDouble();
        update();
    });
    hide();
}

void PinCloseButton::fadeIn() {
    show();
    fade_.stop();
    fade_.setStartValue(alpha_);
    fade_.setEndValue(1.0);
    fade_.start();
}

void PinCloseButton::hideAtOnce() {
    fade_.stop();
    alpha_ = 0;
    hide();
}

void PinCloseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(alpha_);
    const QRectF bounds(QPointF(0, 0), size());
    painter.setPen(QPen(QColor(255, 255, 255, 64), 1));
    painter.setBrush(QColor(0, 0, 0, 158));
    painter.drawEllipse(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    const double ratio = devicePixelRatioF();
    const QImage glyph = AppSymbols::tinted(AppSymbols::image("xmark", kCloseGlyphSize, ratio), Qt::white);
    const QSizeF glyphSize(kCloseGlyphSize, kCloseGlyphSize);
    painter.drawImage(QRectF(bounds.center() - QPointF(kCloseGlyphSize / 2, kCloseGlyphSize / 2), glyphSize), glyph);
}

PinnedScreenshotWindow::PinnedScreenshotWindow(PinWindow::Content content, Services services)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      services_(std::move(services)),
      image_(std::move(content.image)),
      hasClearPixels_(hasClearPixel(image_)) {
    const Policy::PinSize base = Policy::displaySize(content.contentSize.width(), content.contentSize.height());
    baseContentSize_ = QSizeF(base.width, base.height);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Tavrilune 贴图"));
    closeButton_ = new PinCloseButton(this);
    connect(closeButton_, &QAbstractButton::clicked, this, &PinnedScreenshotWindow::closeClicked);

    setGeometry(QtDesktopSpace::windowSystemRect(Policy::windowFrame(content.origin, base)));
    services_.windowSystem->prepareDrawer(winId());
    layoutContent();
}

PinnedScreenshotWindow::~PinnedScreenshotWindow() = default;

PinWindowFactory PinnedScreenshotWindow::factory(Services services) {
    return [services](PinWindow::Content content) -> std::unique_ptr<PinWindow> {
        return std::make_unique<PinnedScreenshotPin>(std::move(content), services);
    };
}

QRectF PinnedScreenshotWindow::imageRect() const {
    const double pad = Policy::shadowPad;
    return QRectF(pad, pad, width() - 2 * pad, height() - 2 * pad);
}

void PinnedScreenshotWindow::runCallback(const std::function<void()>& callback) {
    // A copy: the callback may clear the one this window holds.
    const std::function<void()> running = callback;
    if (running) {
        running();
    }
}

void PinnedScreenshotWindow::stopDrag() {
    if (!dragStart_) {
        return;
    }
    dragStart_.reset();
    setHovering(pointerInside_);
}

void PinnedScreenshotWindow::closeClicked() {
    stopDrag();
    runCallback(onClose_);
}

void PinnedScreenshotWindow::copyImage() {
    if (image_.isNull() || !services_.clipboard) {
        return;
    }
    (void)services_.clipboard->writeImage(image_, ClipboardWritePolicy::ignore());
}

void PinnedScreenshotWindow::bringForward() {
    runCallback(onActivated_);
    raise();
    if (!services_.windowSystem->activate(winId())) {
        activateWindow();
    }
}

void PinnedScreenshotWindow::mousePressEvent(QMouseEvent* event) {
    if (!imageRect().contains(event->position())) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::RightButton) {
        showContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || dragStart_) {
        return;
    }
    bringForward();
    beginDrag(event->globalPosition());
}

void PinnedScreenshotWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || dragStart_ || !imageRect().contains(event->position())) {
        event->ignore();
        return;
    }
    bringForward();
    zoomScale_ = 1;
    const PanelScreenFrame frame = QtDesktopSpace::frame(geometry());
    applyZoomLayout({frame.midX(), frame.minY() + frame.height / 2});
}

void PinnedScreenshotWindow::beginDrag(QPointF globalPointer) {
    dragStart_ = DragStart{globalPointer, pos()};
    emphasized_ = true;
    applyShape();
    closeButton_->hideAtOnce();
    setCursor(Qt::ClosedHandCursor);
    update();
}

void PinnedScreenshotWindow::mouseMoveEvent(QMouseEvent* event) {
    notePointer(imageRect().contains(event->position()));
    if (!dragStart_) {
        return;
    }
    // The pointer grab of the press brings every move here, outside the window too.
    const QPointF travel = event->globalPosition() - dragStart_->pointer;
    move(dragStart_->origin + travel.toPoint());
}

void PinnedScreenshotWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragStart_) {
        endDrag(event->position());
    }
}

void PinnedScreenshotWindow::endDrag(QPointF localPointer) {
    pointerInside_ = imageRect().contains(localPointer);
    stopDrag();
}

void PinnedScreenshotWindow::showContextMenu(QPoint globalPointer) {
    runCallback(onActivated_);
    QMenu* menu = ThemedMenu::create(this).release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("关闭图钉"), this, &PinnedScreenshotWindow::closeClicked);
    menu->addAction(QStringLiteral("复制图片"), this, &PinnedScreenshotWindow::copyImage);
    menu->popup(globalPointer);
}

void PinnedScreenshotWindow::wheelEvent(QWheelEvent* event) {
    if (!isActiveWindow() || dragStart_) {
        event->ignore();
        return;
    }
    const double dy = Policy::scrollDelta(event->pixelDelta().y(), event->angleDelta().y());
    const std::optional<double> zoom = Policy::zoomAfterScroll(zoomScale_, dy, event->inverted());
    if (!zoom) {
        event->ignore();
        return;
    }
    if (*zoom != zoomScale_) {
        zoomScale_ = *zoom;
        const PanelScreenFrame frame = QtDesktopSpace::frame(geometry());
        applyZoomLayout({frame.midX(), frame.minY() + frame.height / 2});
    }
    event->accept();
}

void PinnedScreenshotWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    closeClicked();
}

void PinnedScreenshotWindow::enterEvent(QEnterEvent* event) { notePointer(imageRect().contains(event->position())); }

void PinnedScreenshotWindow::leaveEvent(QEvent*) { notePointer(false); }

void PinnedScreenshotWindow::notePointer(bool inside) {
    if (inside == pointerInside_) {
        return;
    }
    pointerInside_ = inside;
    setHovering(inside);
}

void PinnedScreenshotWindow::setHovering(bool hovering) {
    if (dragStart_) {
        return;
    }
    hovering_ = hovering;
    emphasized_ = hovering;
    elevated_ = hovering;
    applyShape();
    setCursor(hovering ? Qt::OpenHandCursor : Qt::ArrowCursor);
    if (hovering) {
        closeButton_->fadeIn();
    } else {
        closeButton_->hideAtOnce();
    }
    update();
}

std::optional<PanelScreen> PinnedScreenshotWindow::currentScreen(PanelPoint center) const {
    if (const QWindow* window = windowHandle(); window != nullptr && window->screen() != nullptr) {
        const std::uintptr_t id = QtPanelDesktop::screenId(window->screen());
        for (const PanelScreen& screen : services_.desktop->screens()) {
            if (screen.id == id) {
                return screen;
            }
        }
    }
    return HistoryPinSupport::screenUnder(*services_.desktop, center);
}

void PinnedScreenshotWindow::applyZoomLayout(PanelPoint center) {
    const double pad = 2 * Policy::shadowPad;
    const Policy::PinSize size{baseContentSize_.width() * zoomScale_ + pad,
                               baseContentSize_.height() * zoomScale_ + pad};
    const std::optional<PanelScreen> screen = currentScreen(center);
    const PanelPoint origin =
        Policy::zoomLayoutOrigin(center, size, screen ? std::optional(screen->visibleFrame) : std::nullopt);
    setGeometry(QtDesktopSpace::windowSystemRect({origin.x, origin.y, size.width, size.height}));
    elevated_ = emphasized_;
    layoutContent();
}

void PinnedScreenshotWindow::layoutContent() {
    const QRectF image = imageRect();
    const double inset = Policy::closeInset + Policy::closeSize;
    closeButton_->setGeometry(
        QRectF(image.right() - inset, image.top() + Policy::closeInset, Policy::closeSize, Policy::closeSize).toRect());
    const double ratio = devicePixelRatioF();
    services_.windowSystem->setInputRegion(
        winId(), std::vector<PanelWindowSystem::PixelRect>{
                     {devicePixels(image.x(), ratio), devicePixels(image.y(), ratio),
                      devicePixels(image.width(), ratio), devicePixels(image.height(), ratio)}});
    compositing_ = services_.windowSystem->hasCompositingManager();
    applyShape();
    update();
}

// Without a compositing manager the window shows only what its shape keeps: the
// picture, and while the border shows the border's band too, so that a picture with
// clear edges or corners does not cut pieces out of it.
void PinnedScreenshotWindow::applyShape() {
    if (compositing_) {
        clearMask();
        return;
    }
    const QRect image = imageRect().toAlignedRect();
    if (!hasClearPixels_) {
        setMask(image);
        return;
    }
    if (opaqueImage_.isNull()) {
        opaqueImage_ = opaquePicture(image_);
    }
    if (shapeTarget_ != image) {
        pictureShape_ = pictureShape(image_, image);
        shapeTarget_ = image;
    }
    if (!emphasized_) {
        setMask(pictureShape_);
        return;
    }
    const int band = kBorderBand;
    setMask(pictureShape_.united(QRegion(image).subtracted(QRegion(image.adjusted(band, band, -band, -band)))));
}

void PinnedScreenshotWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (compositing_) {
        paintShadow(painter);
    }
    const QRectF target = imageRect();
    const double ratio = devicePixelRatioF();
    if (QSizeF(image_.size()) != target.size() * ratio) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    const bool cutToShape = !compositing_ && hasClearPixels_;
    painter.drawImage(target, cutToShape ? opaqueImage_ : image_);
    if (emphasized_) {
        paintBorder(painter);
    }
}

void PinnedScreenshotWindow::paintShadow(QPainter& painter) {
    const ShadowLook look = elevated_ ? kElevatedShadow : kRestingShadow;
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    ShadowMask& shadow = shadows_[elevated_ ? 1 : 0];
    if (shadow.mask.isNull() || shadow.pixels != pixels) {
        QPainterPath shape;
        shape.addRoundedRect(imageRect().translated(0, look.drop), kShadowCorner, kShadowCorner);
        shadow = ShadowMask{pixels, ChromePainter::blurredMask(shape, pixels, ratio, look.radius)};
    }
    // The mask keeps the coverage; the theme's accent, read now, gives the colour.
    QImage tinted(shadow.mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter tint(&tinted);
        tint.drawImage(0, 0, shadow.mask);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), accent(look.opacity));
    }
    tinted.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(0, 0), tinted);
}

// The border's band runs out to the picture's square edge: the corners outside its
// rounding are filled, or the picture (and without a compositing manager the window's
// cut) would show through there and break the border at each corner.
void PinnedScreenshotWindow::paintBorder(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = imageRect();
    QPainterPath band;
    band.addRect(bounds);
    QPainterPath inside;
    inside.addRoundedRect(bounds.adjusted(kBorderBand, kBorderBand, -kBorderBand, -kBorderBand), 2, 2);
    painter.fillPath(band.subtracted(inside), accent());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent(0.28), 3));
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.restore();
}

} // namespace tavrilune

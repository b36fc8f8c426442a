#include "app/panels/framework/PanelWindow.h"

#include <cmath>
#include <utility>

#include <QEasingCurve>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QSGRectangleNode>
#include <QScreen>
#include <QSurfaceFormat>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "app/panels/design/PanelTheme.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/panels/framework/PanelFocusKeeper.h"
#include "app/panels/framework/StandardEditKeys.h"
#include "app/platform/QtKeyTranslator.h"

namespace tavrilune {

namespace {

QEasingCurve easingCurve(const PanelAnimationCurve& curve) {
    QEasingCurve easing(QEasingCurve::BezierSpline);
    easing.addCubicBezierSegment(QPointF(curve.x1, curve.y1), QPointF(curve.x2, curve.y2), QPointF(1, 1));
    return easing;
}

QColor opaque(const ThemeColor& color) { return QColor::fromRgbF(color.red, color.green, color.blue, 1.0); }

PanelContentState interpolate(const PanelContentState& from, const PanelContentState& to, double progress) {
    return PanelContentState{to.edge, from.offset + (to.offset - from.offset) * progress,
                             from.opacity + (to.opacity - from.opacity) * progress};
}

} // namespace

// A clear item over the whole window whose only use is to make the next frame repaint all
// of it.
class PanelWindow::WholeFrame final : public QQuickItem {
public:
    explicit WholeFrame(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

    void repaintAll() {
        pending_ = true;
        update();
    }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* /*data*/) override {
        auto* node = static_cast<QSGRectangleNode*>(old);
        if (node == nullptr) {
            node = window()->createRectangleNode();
            node->setColor(Qt::transparent);
        }
        node->setRect(boundingRect());
        if (std::exchange(pending_, false)) {
            node->markDirty(QSGNode::DirtyMaterial);
        }
        return node;
    }

private:
    bool pending_ = false;
};

PanelWindow::PanelWindow(Kind kind, const QString& title, QSize size, std::shared_ptr<PanelWindowSystem> windowSystem)
    : kind_(kind), windowSystem_(std::move(windowSystem)) {
    if (kind_ == Kind::drawer) {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // A clear drawer needs a visual with alpha to show what lies beneath.
        QSurfaceFormat surfaceFormat = format();
        surfaceFormat.setAlphaBufferSize(8);
        setFormat(surfaceFormat);
    } else {
        setFlags(Qt::Window);
    }
    setTitle(title);
    resize(size);

    wholeFrame_ = new WholeFrame(contentItem()); // owned by the root item
    host_ = new QQuickItem(contentItem());       // owned by the root item
    new PanelFocusKeeper(*this);                 // owned by the window
    connect(this, &QWindow::widthChanged, this, &PanelWindow::layoutContent);
    connect(this, &QWindow::heightChanged, this, &PanelWindow::layoutContent);
    connect(this, &QWindow::activeChanged, this, [this] {
        if (isActive()) {
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (onResignKey_) {
                    onResignKey_();
                }
            },
            Qt::QueuedConnection);
    });
    layoutContent();
    applyBackground();
}

PanelWindow::~PanelWindow() {
    if (animation_) {
        animation_->disconnect();
        animation_->stop();
    }
}

std::string PanelWindow::panelTitle() const { return title().toStdString(); }

bool PanelWindow::isShown() const { return QQuickWindow::isVisible(); }

PanelScreenFrame PanelWindow::frame() const { return QtDesktopSpace::frame(frameGeometry()); }

void PanelWindow::setFrame(const PanelScreenFrame& frame) { setGeometry(QtDesktopSpace::windowSystemRect(frame)); }

std::optional<PanelScreenFrame> PanelWindow::screenVisibleFrame() const {
    const QScreen* target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (target == nullptr) {
        return std::nullopt;
    }
    return QtDesktopSpace::frame(target->availableGeometry());
}

void PanelWindow::center() {
    const QScreen* target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (target == nullptr) {
        return;
    }
    QRect centred(QPoint(), size());
    centred.moveCenter(target->availableGeometry().center());
    setPosition(centred.topLeft());
}

void PanelWindow::orderFrontAndActivate() {
    applyBackground();
    if (!QQuickWindow::isVisible()) {
        // Qt still takes a window hidden before for exposed and draws its first frame
        // before the server has shown it, flushing only what changed meanwhile: the rest
        // of a window shown again stayed black until the next frame.
        wholeFrame_->repaintAll();
        if (kind_ == Kind::drawer) {
            windowSystem_->prepareDrawer(winId());
        }
    }
    show();
    raise();
    if (!windowSystem_->activate(winId())) {
        requestActivate();
    }
}

void PanelWindow::orderOut() { hide(); }

void PanelWindow::setContentState(const PanelContentState& state) {
    stopAnimation();
    showContentState(state);
}

void PanelWindow::animateContent(const PanelContentState& target, double seconds, const PanelAnimationCurve& curve,
                                 std::function<void()> completion) {
    stopAnimation();
    const PanelContentState from = state_;
    animation_ = std::make_unique<QVariantAnimation>();
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(static_cast<int>(std::lround(seconds * 1000)));
    animation_->setEasingCurve(easingCurve(curve));
    connect(animation_.get(), &QVariantAnimation::valueChanged, this, [this, from, target](const QVariant& value) {
        showContentState(interpolate(from, target, value.toDouble()));
    });
    connect(animation_.get(), &QVariantAnimation::finished, this, [this, target, completion = std::move(completion)] {
        showContentState(target);
        if (completion) {
            completion();
        }
    });
    animation_->start();
}

void PanelWindow::stopAnimation() {
    if (animation_) {
        // Disconnected first, so that stopping never reports a finish.
        animation_->disconnect();
        animation_->stop();
        // The animation may be finishing right now; it goes once control returns.
        animation_.release()->deleteLater();
    }
}

void PanelWindow::showContentState(const PanelContentState& state) {
    state_ = state;
    const double dx = width() * state.offset;
    const double dy = height() * state.offset;
    // Window coordinates grow downward: beyond the bottom edge is a larger y.
    switch (state.edge) {
    case PanelEdge::bottom: host_->setPosition(QPointF(0, dy)); break;
    case PanelEdge::top: host_->setPosition(QPointF(0, -dy)); break;
    case PanelEdge::right: host_->setPosition(QPointF(dx, 0)); break;
    case PanelEdge::left: host_->setPosition(QPointF(-dx, 0)); break;
    }
    host_->setOpacity(state.opacity);
}

void PanelWindow::layoutContent() {
    wholeFrame_->setSize(QSizeF(width(), height()));
    host_->setSize(QSizeF(width(), height()));
    if (content_) {
        content_->setSize(host_->size());
    }
    showContentState(state_);
}

void PanelWindow::setBackgroundStyle(PanelBackgroundStyle style) {
    backgroundStyle_ = style;
    applyBackground();
}

void PanelWindow::applyTheme() {
    applyBackground();
    update();
}

void PanelWindow::applyBackground() {
    const bool opaqueBackground =
        backgroundStyle_ == PanelBackgroundStyle::settings || !windowSystem_->hasCompositingManager();
    // Without a compositing manager a clear window shows black, so a clear panel falls
    // back to the theme's opaque base there.
    setColor(opaqueBackground ? opaque(PanelTheme::current().palette.nsBgBase) : QColor(Qt::transparent));
}

void PanelWindow::hostContent(QQuickItem* content) {
    if (content_ && content_ != content) {
        content_->setParentItem(nullptr);
        content_->deleteLater();
    }
    content_ = content;
    if (content != nullptr) {
        content->setParent(host_);
        content->setParentItem(host_);
        content->setPosition(QPointF());
    }
    layoutContent();
}

std::optional<std::vector<PanelWindowSystem::PixelRect>> PanelWindow::devicePixels(
    const std::optional<std::vector<QRectF>>& region) const {
    if (!region) {
        return std::nullopt;
    }
    const double ratio = devicePixelRatio();
    std::vector<PanelWindowSystem::PixelRect> pixels;
    for (const QRectF& rect : *region) {
        // Rounded outward: an interactive or drawn edge pixel must never fall through.
        const QRectF scaled = rect.normalized();
        const int left = static_cast<int>(std::floor(scaled.left() * ratio));
        const int top = static_cast<int>(std::floor(scaled.top() * ratio));
        const int right = static_cast<int>(std::ceil(scaled.right() * ratio));
        const int bottom = static_cast<int>(std::ceil(scaled.bottom() * ratio));
        if (right > left && bottom > top) {
            pixels.push_back(PanelWindowSystem::PixelRect{left, top, right - left, bottom - top});
        }
    }
    return pixels;
}

void PanelWindow::setInputRegion(const std::optional<std::vector<QRectF>>& region) {
    windowSystem_->setInputRegion(winId(), devicePixels(region));
}

void PanelWindow::setVisibleRegion(const std::optional<std::vector<QRectF>>& region) {
    windowSystem_->setVisibleRegion(winId(), devicePixels(region));
}

bool PanelWindow::event(QEvent* event) {
    if (event->type() == QEvent::Wheel && wheelForwarder_) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheelForwarder_(wheel->position(), HorizontalWheelScrolling::delta(*wheel))) {
            wheel->accept();
            return true;
        }
    }
    const bool handled = QQuickWindow::event(event);
    if (event->type() == QEvent::Close && event->isAccepted()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (onClose_) {
                    onClose_();
                }
            },
            Qt::QueuedConnection);
    }
    return handled;
}

void PanelWindow::keyPressEvent(QKeyEvent* event) {
    // Unhandled unless an item takes it; with no focused item nothing would say so.
    event->ignore();
    QQuickWindow::keyPressEvent(event);
    if (event->isAccepted()) {
        return;
    }
    const auto key = QtKeyTranslator::translate(*event);
    const auto action = key ? StandardEditKeys::action(*key) : std::nullopt;
    if (!action) {
        return;
    }
    if (*action == StandardEditKeys::Action::close) {
        // Only a window with a close button closes by key; a drawer leaves the key on.
        if (kind_ == Kind::plain) {
            event->accept();
            close();
        }
        return;
    }
    if (StandardEditKeys::perform(*this, *action)) {
        event->accept();
    }
}

} // namespace tavrilune

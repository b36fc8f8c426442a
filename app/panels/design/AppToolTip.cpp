#include "app/panels/design/AppToolTip.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/WidgetPalette.h"

namespace tavrilune {

namespace ToolTipPlacement {

QRect frame(const QRect& control, const QSize& size, const QRect& screen) {
    const int left = screen.left() + kScreenMargin;
    const int top = screen.top() + kScreenMargin;
    const int right = screen.left() + screen.width() - kScreenMargin;
    const int bottom = screen.top() + screen.height() - kScreenMargin;
    const int below = control.top() + control.height() + kGap;
    const int above = control.top() - kGap - size.height();
    int y = below;
    if (below + size.height() > bottom) {
        if (above >= top) {
            y = above;
        } else {
            // No room either side: the roomier one, kept on the screen.
            y = bottom - below >= above - top ? std::max(top, bottom - size.height()) : top;
        }
    }
    const int centred = control.left() + (control.width() - size.width()) / 2;
    const int x = std::max(left, std::min(centred, right - size.width()));
    return {QPoint(x, y), size};
}

} // namespace ToolTipPlacement

namespace {

constexpr int kHorizontalPadding = 8;
constexpr int kVerticalPadding = 5;
constexpr int kMaxTextWidth = 360;

struct ToolTipColours {
    QColor background;
    QColor text;
    QColor border;
};

ToolTipColours colours() {
    const QPalette palette = WidgetPalette::of(PanelTheme::current());
    return {palette.color(QPalette::ToolTipBase), palette.color(QPalette::ToolTipText), palette.color(QPalette::Mid)};
}

QFont toolTipFont() { return QGuiApplication::font(); }

// Room for the whole text, wrapped no wider than the screen allows.
QSize sizeFor(const QString& text, const QRect& screen) {
    const int widest = std::max(
        40, std::min(kMaxTextWidth, screen.width() - 2 * ToolTipPlacement::kScreenMargin - 2 * kHorizontalPadding));
    const QRect bounds = QFontMetrics(toolTipFont()).boundingRect(QRect(0, 0, widest, 100000), Qt::TextWordWrap, text);
    return {bounds.width() + 2 * kHorizontalPadding + 1, bounds.height() + 2 * kVerticalPadding};
}

} // namespace

ToolTipWindow::ToolTipWindow() {
    setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    setTitle(QStringLiteral("Tavrilune"));
}

namespace {

ToolTipWindow* sharedWindow = nullptr;

} // namespace

ToolTipWindow& ToolTipWindow::shared() {
    if (sharedWindow == nullptr) {
        sharedWindow = new ToolTipWindow();
        // Process-wide like the pointer it follows; it goes while the application can
        // still take a window down.
        qAddPostRoutine([] {
            delete sharedWindow;
            sharedWindow = nullptr;
        });
    }
    return *sharedWindow;
}

ToolTipWindow* ToolTipWindow::existing() { return sharedWindow; }

void ToolTipWindow::showFor(AppToolTipAttached& owner, const QString& text, const QRect& control, QScreen* screen) {
    if (owner_ && owner_ != &owner) {
        owner_->setShown(false);
    }
    owner_ = &owner;
    text_ = text;
    control_ = control;
    const QRect room =
        screen != nullptr ? screen->availableGeometry() : QRect(control.center() - QPoint(400, 300), QSize(800, 600));
    if (screen != nullptr) {
        setScreen(screen);
    }
    setGeometry(ToolTipPlacement::frame(control, sizeFor(text, room), room));
    show();
    update();
}

void ToolTipWindow::hideFor(const AppToolTipAttached& owner) {
    if (owner_ != &owner) {
        return;
    }
    owner_.clear();
    hide();
}

void ToolTipWindow::paintOn(QPainter& painter) const {
    const ToolTipColours look = colours();
    const QRect bounds(QPoint(0, 0), size());
    painter.fillRect(bounds, look.background);
    painter.setPen(look.border);
    painter.drawRect(bounds.adjusted(0, 0, -1, -1));
    painter.setPen(look.text);
    painter.setFont(toolTipFont());
    painter.drawText(bounds.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text_);
}

QImage ToolTipWindow::picture() const {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintOn(painter);
    return image;
}

void ToolTipWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintOn(painter);
}

AppToolTipAttached::AppToolTipAttached(QObject* owner)
    : QObject(owner), item_(qobject_cast<QQuickItem*>(owner)), timer_(this) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &AppToolTipAttached::showNow);
    if (QQuickItem* item = item_.data()) {
        connect(item, &QQuickItem::visibleChanged, this, [this] {
            if (!item_->isVisible()) {
                hideNow();
            }
        });
        connect(item, &QQuickItem::windowChanged, this, [this] {
            hideNow();
            watchWindow();
        });
    }
}

AppToolTipAttached::~AppToolTipAttached() {
    if (ToolTipWindow* window = ToolTipWindow::existing()) {
        window->hideFor(*this);
    }
    if (window_) {
        window_->removeEventFilter(this);
    }
}

void AppToolTipAttached::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    Q_EMIT textChanged();
    if (shown_) {
        text_.isEmpty() ? hideNow() : showNow();
    } else {
        schedule();
    }
}

void AppToolTipAttached::setVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    Q_EMIT visibleChanged();
    if (!visible_) {
        // The pointer has left: the next hover may show the tip again.
        dismissed_ = false;
        hideNow();
    } else {
        schedule();
    }
    watchWindow();
}

void AppToolTipAttached::setDelay(int delay) {
    if (delay == delay_) {
        return;
    }
    delay_ = delay;
    Q_EMIT delayChanged();
}

void AppToolTipAttached::schedule() {
    if (!visible_ || dismissed_ || text_.isEmpty() || shown_ || timer_.isActive()) {
        return;
    }
    if (delay_ <= 0) {
        showNow();
        return;
    }
    timer_.start(delay_);
}

void AppToolTipAttached::showNow() {
    timer_.stop();
    QQuickWindow* window = item_ ? item_->window() : nullptr;
    if (!visible_ || dismissed_ || text_.isEmpty() || window == nullptr || !window->isVisible() ||
        !item_->isVisible()) {
        return;
    }
    const QRectF scene = item_->mapRectToScene(QRectF(0, 0, item_->width(), item_->height()));
    const QRect control(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    ToolTipWindow::shared().showFor(*this, text_, control, window->screen());
    setShown(true);
}

void AppToolTipAttached::hideNow() {
    timer_.stop();
    if (ToolTipWindow* window = ToolTipWindow::existing()) {
        window->hideFor(*this);
    }
    setShown(false);
}

void AppToolTipAttached::dismiss() {
    dismissed_ = true;
    hideNow();
}

void AppToolTipAttached::setShown(bool shown) {
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    Q_EMIT shownChanged();
}

// Only a control that wants its tip watches its window: a view holds many tips.
void AppToolTipAttached::watchWindow() {
    QWindow* wanted = visible_ && item_ ? item_->window() : nullptr;
    if (wanted == window_) {
        return;
    }
    if (window_) {
        window_->removeEventFilter(this);
        disconnect(windowVisibility_);
    }
    window_ = wanted;
    if (window_) {
        window_->installEventFilter(this);
        windowVisibility_ = connect(window_.data(), &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible) {
                dismiss();
            }
        });
    }
}

bool AppToolTipAttached::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::Close: dismiss(); break;
    default: break;
    }
    return false;
}

} // namespace tavrilune

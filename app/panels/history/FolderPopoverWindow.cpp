#include "app/panels/history/FolderPopoverWindow.h"

#include <algorithm>
#include <utility>

#include <QGuiApplication>
#include <QPolygon>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegion>
#include <QScreen>
#include <QSurfaceFormat>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/framework/MenuTrackingMonitor.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/panels/framework/PanelKeyEventFilter.h"
#include "app/panels/history/FolderGridPopoverModel.h"
#include "app/panels/history/HistoryModule.h"

namespace tavrilune {

namespace {

// The arrow's height and the least room it keeps from the popover's side edges, so that
// it never sits on a rounded corner.
constexpr double arrowHeight = 8;
constexpr double arrowMargin = 18;

QColor opaque(const ThemeColor& color) { return QColor::fromRgbF(color.red, color.green, color.blue, 1.0); }

QString edgeName(FolderPopoverArrowEdge edge) {
    switch (edge) {
    case FolderPopoverArrowEdge::top: return QStringLiteral("top");
    case FolderPopoverArrowEdge::bottom: return QStringLiteral("bottom");
    case FolderPopoverArrowEdge::leading: return QStringLiteral("leading");
    case FolderPopoverArrowEdge::trailing: return QStringLiteral("trailing");
    }
    return QStringLiteral("top");
}

FolderPopoverArrowEdge edgeNamed(const QString& name) {
    for (const FolderPopoverArrowEdge edge :
         {FolderPopoverArrowEdge::bottom, FolderPopoverArrowEdge::leading, FolderPopoverArrowEdge::trailing}) {
        if (name == edgeName(edge)) {
            return edge;
        }
    }
    return FolderPopoverArrowEdge::top;
}

} // namespace

FolderPopoverPlacement folderPopoverPlacement(const QRectF& card, const QSizeF& size, FolderPopoverArrowEdge edge,
                                              const QRectF& visibleFrame, const std::optional<QRectF>& clearOf) {
    const auto clampX = [&](double x) {
        return std::clamp(x, visibleFrame.left(), std::max(visibleFrame.left(), visibleFrame.right() - size.width()));
    };
    const auto clampY = [&](double y) {
        return std::clamp(y, visibleFrame.top(), std::max(visibleFrame.top(), visibleFrame.bottom() - size.height()));
    };
    if (edge == FolderPopoverArrowEdge::leading || edge == FolderPopoverArrowEdge::trailing) {
        // A side that has no room sends the popover to the other side.
        if (edge == FolderPopoverArrowEdge::trailing && card.right() + size.width() > visibleFrame.right()) {
            edge = FolderPopoverArrowEdge::leading;
        } else if (edge == FolderPopoverArrowEdge::leading && card.left() - size.width() < visibleFrame.left()) {
            edge = FolderPopoverArrowEdge::trailing;
        }
        const double x = clampX(edge == FolderPopoverArrowEdge::trailing ? card.right() : card.left() - size.width());
        const double y = clampY(card.center().y() - size.height() / 2);
        const double arrowY = std::clamp(card.center().y() - y, std::min(arrowMargin, size.height() / 2),
                                         std::max(size.height() - arrowMargin, size.height() / 2));
        return FolderPopoverPlacement{QRectF(QPointF(x, y), size), 0, arrowY, edge};
    }
    const double x = clampX(card.center().x() - size.width() / 2);
    const double above = clearOf ? std::min(card.top(), clearOf->top()) : card.top();
    const double below = clearOf ? std::max(card.bottom(), clearOf->bottom()) : card.bottom();
    const double y = clampY(edge == FolderPopoverArrowEdge::top ? above - size.height() : below);
    const double arrowX = std::clamp(card.center().x() - x, std::min(arrowMargin, size.width() / 2),
                                     std::max(size.width() - arrowMargin, size.width() / 2));
    return FolderPopoverPlacement{QRectF(QPointF(x, y), size), arrowX, 0, edge};
}

FolderPopoverWindow::FolderPopoverWindow(QQmlEngine& engine, FolderGridState& grid, AppState& appState,
                                         Services services)
    : engine_(engine), grid_(&grid), appState_(appState), services_(std::move(services)) {
    if (!services_.desktop) {
        services_.desktop = std::make_shared<QtPanelDesktop>();
    }
    if (!services_.clock) {
        services_.clock = std::make_shared<SystemClock>();
    }
    HistoryModule::install(engine_);
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setTitle(QStringLiteral("收藏夹"));
    QSurfaceFormat surfaceFormat = format();
    surfaceFormat.setAlphaBufferSize(8);
    setFormat(surfaceFormat);

    keyFilter_ = new PanelKeyEventFilter(
        *this, [this](const KeyEvent& event) { return model_ && model_->handleKey(event); }); // owned by the window
    connect(&grid, &FolderGridState::changed, this, &FolderPopoverWindow::followGrid);
    connect(this, &QWindow::activeChanged, this, [this] {
        if (!isActive()) {
            // Focus moves in steps (a menu opening, a click elsewhere): judged once the
            // step is over.
            QMetaObject::invokeMethod(this, &FolderPopoverWindow::resignedKey, Qt::QueuedConnection);
        }
    });
    auto& menus = MenuTrackingMonitor::shared();
    connect(&menus, &MenuTrackingMonitor::trackingBegan, this, [this] { isMenuTracking_ = isVisible(); });
    connect(&menus, &MenuTrackingMonitor::trackingEnded, this, [this] { isMenuTracking_ = false; });
}

FolderPopoverWindow::~FolderPopoverWindow() {
    outsidePresses_.reset();
    if (frame_ && model_) {
        model_->setParent(frame_);
    }
    delete frame_.data();
}

FolderGridPopoverModel* FolderPopoverWindow::popoverModel() const { return model_; }

QQuickItem* FolderPopoverWindow::frameItem() const { return frame_; }

void FolderPopoverWindow::presentAt(QQuickItem* card, const QString& arrowEdge, bool clearOfWindow) {
    if (card == nullptr || card->window() == nullptr) {
        return;
    }
    presentingCard_ = card;
    const QRectF rect(card->mapToGlobal(QPointF(0, 0)), card->size());
    present(card->window(), rect, edgeNamed(arrowEdge), clearOfWindow);
}

void FolderPopoverWindow::withdraw(QQuickItem* card) {
    if (card != nullptr && presentingCard_ == card) {
        dismiss();
    }
}

void FolderPopoverWindow::follow(QQuickItem* card) {
    if (card == nullptr || card != presentingCard_ || !isVisible()) {
        return;
    }
    cardRect_ = QRectF(card->mapToGlobal(QPointF(0, 0)), card->size());
    place();
}

void FolderPopoverWindow::present(QWindow* parent, const QRectF& card, FolderPopoverArrowEdge edge,
                                  bool clearOfParent) {
    if (!grid_ || !grid_->openFolderID() || !buildContent(edge)) {
        return;
    }
    anchor_ = grid_->anchor();
    cardRect_ = card;
    edge_ = edge;
    clearOfParent_ = clearOfParent;
    // The box grows or shrinks once the members arrive.
    connect(frame_.data(), &QQuickItem::implicitWidthChanged, this, &FolderPopoverWindow::place);
    connect(frame_.data(), &QQuickItem::implicitHeightChanged, this, &FolderPopoverWindow::place);
    setTransientParent(parent);
    place();
    show();
    raise();
    if (!services_.windowSystem || !services_.windowSystem->activate(winId())) {
        requestActivate();
    }
    presentedAt_ = services_.clock->monotonicSeconds();
    if (services_.windowSystem && !outsidePresses_) {
        outsidePresses_ = services_.windowSystem->watchPointerPresses([this](PanelWindowSystem::PixelPoint position) {
            pointerPressed(services_.desktop->pointerLocation(position));
        });
    }
}

void FolderPopoverWindow::place() {
    if (!frame_) {
        return;
    }
    const QSizeF size(frame_->implicitWidth(), frame_->implicitHeight());
    const QScreen* screen = QGuiApplication::screenAt(cardRect_.center().toPoint());
    if (screen == nullptr) {
        const QWindow* parent = transientParent();
        screen = parent != nullptr && parent->screen() != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    }
    const QRectF visible = screen != nullptr ? QRectF(screen->availableGeometry()) : QRectF(QPointF(), size);
    const QWindow* parent = transientParent();
    const std::optional<QRectF> clearOf =
        clearOfParent_ && parent != nullptr ? std::optional<QRectF>(parent->geometry()) : std::nullopt;
    const FolderPopoverPlacement placement = folderPopoverPlacement(cardRect_, size, edge_, visible, clearOf);
    arrowX_ = placement.arrowX;
    arrowY_ = placement.arrowY;
    frame_->setSize(size);
    frame_->setProperty("arrowEdge", edgeName(placement.edge));
    frame_->setProperty("arrowX", arrowX_);
    frame_->setProperty("arrowY", arrowY_);
    setGeometry(placement.frame.toAlignedRect());
    applyShape();
}

bool FolderPopoverWindow::buildContent(FolderPopoverArrowEdge edge) {
    const std::optional<ClipboardGroupSummary> summary = grid_->summary();
    if (!summary) {
        dismiss();
        return false;
    }
    dropContent();
    model_ = new FolderGridPopoverModel(*grid_, appState_, *summary, this);
    model_->setTileDrag(services_.tileDrag);
    QQmlComponent component(&engine_, QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/History/FolderPopoverFrame.qml")));
    QObject* object =
        component.createWithInitialProperties({{QStringLiteral("popover"), QVariant::fromValue(model_.data())},
                                               {QStringLiteral("arrowEdge"), edgeName(edge)}});
    frame_ = qobject_cast<QQuickItem*>(object);
    if (!frame_) {
        DiagnosticLogger::log(DiagnosticLogLevel::error, DiagnosticLogCategory::panel,
                              "folder popover failed: " + component.errorString().toStdString());
        delete object;
        delete model_.data();
        return false;
    }
    frame_->setParentItem(contentItem());
    return true;
}

// The content may be mid-call (a header button closing the grid): it goes once control
// returns to the event loop.
void FolderPopoverWindow::dropContent() {
    if (frame_) {
        frame_->disconnect(this);
        frame_->setVisible(false);
        // The model goes with the frame, after the views that read it.
        if (model_) {
            model_->setParent(frame_);
        }
        frame_->deleteLater();
    } else if (model_) {
        model_->deleteLater();
    }
    frame_ = nullptr;
    model_ = nullptr;
}

void FolderPopoverWindow::dismiss() {
    outsidePresses_.reset();
    presentedAt_.reset();
    anchor_.reset();
    presentingCard_ = nullptr;
    isMenuTracking_ = false;
    dropContent();
    if (!isVisible()) {
        return;
    }
    // The panel asks for the keyboard back itself once this step is over (a paste goes
    // on to hide it and hands the keyboard to its target); asking here would race with
    // that paste.
    hide();
}

void FolderPopoverWindow::followGrid() {
    if (!model_) {
        return;
    }
    if (!grid_ || !grid_->openFolderID() || grid_->anchor() != anchor_) {
        dismiss();
    }
}

void FolderPopoverWindow::pointerPressed(PanelPoint point) {
    if (!grid_ || !isVisible() || isMenuTracking_ || MenuTrackingMonitor::shared().isTracking()) {
        return;
    }
    if (presentedAt_ && services_.clock->monotonicSeconds() - *presentedAt_ < ignoredPressSeconds) {
        return;
    }
    if (QtDesktopSpace::frame(geometry()).contains(point)) {
        return;
    }
    grid_->close();
}

void FolderPopoverWindow::resignedKey() {
    if (!grid_ || !isVisible() || isActive() || isMenuTracking_ || MenuTrackingMonitor::shared().isTracking() ||
        QGuiApplication::modalWindow() != nullptr) {
        return;
    }
    const QWindow* focus = QGuiApplication::focusWindow();
    if (focus != nullptr && (focus->type() == Qt::Popup || focus->transientParent() == this)) {
        return;
    }
    grid_->close();
}

// Without a compositing manager a clear pixel is black: the window is cut to the body
// and the arrow instead.
void FolderPopoverWindow::applyShape() {
    const bool compositing = services_.windowSystem && services_.windowSystem->hasCompositingManager();
    setColor(compositing ? QColor(Qt::transparent) : opaque(PanelTheme::current().palette.bgElevated));
    if (compositing || !frame_) {
        setMask(QRegion());
        return;
    }
    const int width = static_cast<int>(frame_->width());
    const int height = static_cast<int>(frame_->height());
    const int arrow = static_cast<int>(arrowHeight);
    const FolderPopoverArrowEdge edge = edgeNamed(frame_->property("arrowEdge").toString());
    const int tipX = static_cast<int>(arrowX_);
    const int tipY = static_cast<int>(arrowY_);
    QRegion region;
    QPolygon triangle;
    switch (edge) {
    case FolderPopoverArrowEdge::bottom:
        region = QRegion(0, arrow, width, height - arrow);
        triangle << QPoint(tipX - arrow, arrow) << QPoint(tipX, 0) << QPoint(tipX + arrow, arrow);
        break;
    case FolderPopoverArrowEdge::top:
        region = QRegion(0, 0, width, height - arrow);
        triangle << QPoint(tipX - arrow, height - arrow) << QPoint(tipX, height)
                 << QPoint(tipX + arrow, height - arrow);
        break;
    case FolderPopoverArrowEdge::trailing:
        region = QRegion(arrow, 0, width - arrow, height);
        triangle << QPoint(arrow, tipY - arrow) << QPoint(0, tipY) << QPoint(arrow, tipY + arrow);
        break;
    case FolderPopoverArrowEdge::leading:
        region = QRegion(0, 0, width - arrow, height);
        triangle << QPoint(width - arrow, tipY - arrow) << QPoint(width, tipY) << QPoint(width - arrow, tipY + arrow);
        break;
    }
    setMask(region.united(QRegion(triangle)));
}

} // namespace tavrilune

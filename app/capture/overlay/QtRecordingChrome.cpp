#include "app/capture/overlay/QtRecordingChrome.h"

#include <cstdint>

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QSurfaceFormat>

#include "app/capture/overlay/CaptureOverlayContent.h"
#include "app/capture/overlay/RecordChromePainting.h"
#include "app/capture/overlay/RecordHUDPanel.h"
#include "app/capture/overlay/RecordSessionHUDViewModel.h"
#include "app/capture/overlay/RecordSettingsPanelViewModel.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/framework/PanelDesktop.h"

namespace tavrilune {

namespace {

// Unmanaged, so that a focused full-screen window, which window managers stack above
// every managed window, does not hide them.
constexpr Qt::WindowFlags kPassiveChrome = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                                           Qt::X11BypassWindowManagerHint;

// What the recording HUD takes from the keyboard: Space stops, Escape cancels.
constexpr std::uint32_t kSpaceKey = 49;
constexpr std::uint32_t kEscapeKey = 53;

constexpr qreal kPreviewCornerRadius = 12;

QRect windowRect(const ScreenshotRect& frame) {
    const ScreenshotRect s = frame.standardized();
    return QtDesktopSpace::windowSystemRect({s.x, s.y, s.width, s.height});
}

// Shown on every desktop above the others, taking no pointer input at all.
void presentPassively(QWindow& window, PanelWindowSystem& windowSystem) {
    windowSystem.prepareDrawer(window.winId());
    windowSystem.setInputRegion(window.winId(), std::vector<PanelWindowSystem::PixelRect>{});
    window.show();
    window.raise();
}

// The accent ring around the recorded region.
class RegionFrameWindow final : public QRasterWindow {
public:
    RegionFrameWindow() {
        setFlags(kPassiveChrome);
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
        accent_ = PanelDesign::toQColor(PanelTheme::current().palette.accent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        RecordRegionFrameDrawing::paint(painter, QSizeF(size()), accent_);
    }
    void resizeEvent(QResizeEvent*) override { setMask(RecordRegionFrameDrawing::shape(size())); }

private:
    QColor accent_;
};

// The countdown number in the middle of the selection.
class CountdownWindow final : public QQuickWindow {
public:
    explicit CountdownWindow(PanelWindowSystem& windowSystem) : windowSystem_(windowSystem) {
        setFlags(kPassiveChrome);
        setColor(Qt::transparent);
        view_ = new RecordCountdownView(contentItem());
    }

    void show(const QRect& rect, int value) {
        setGeometry(rect);
        view_->setSize(QSizeF(rect.size()));
        view_->setValue(value);
        // Without a compositing manager only the figures and their shadow are shown.
        if (windowSystem_.hasCompositingManager()) {
            setMask(QRegion());
        } else {
            setMask(RecordCountdownView::shape(RecordCountdownView::picture(value, std::min(width(), height())))
                        .translated((width() - std::min(width(), height())) / 2,
                                    (height() - std::min(width(), height())) / 2));
        }
        if (!isVisible()) {
            presentPassively(*this, windowSystem_);
        } else {
            raise();
        }
    }

private:
    PanelWindowSystem& windowSystem_;
    RecordCountdownView* view_ = nullptr; // owned by the content item
};

void polishTree(QQuickItem& item) {
    for (QQuickItem* child : item.childItems()) {
        polishTree(*child);
    }
    item.ensurePolished();
}

} // namespace

QtRecordingChrome::QtRecordingChrome(std::shared_ptr<PanelWindowSystem> windowSystem, std::function<void()> sync,
                                     std::shared_ptr<GlobalHotKeyBackend> hudKeys)
    : windowSystem_(std::move(windowSystem)), sync_(std::move(sync)), hudKeys_(std::move(hudKeys)) {}

QtRecordingChrome::~QtRecordingChrome() {
    // Windows taken down go before the engine of their content.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QQmlComponent& QtRecordingChrome::component(std::unique_ptr<QQmlComponent>& slot, const char* file) {
    if (!engine_) {
        engine_ = std::make_unique<QQmlEngine>();
        CaptureOverlayContent::install(*engine_);
    }
    if (!slot) {
        slot = std::make_unique<QQmlComponent>(
            engine_.get(), QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/Capture/") + QLatin1String(file)),
            QQmlComponent::PreferSynchronous);
        if (slot->isError()) {
            qWarning("%s", qPrintable(slot->errorString()));
        }
    }
    return *slot;
}

std::unique_ptr<QWindow> QtRecordingChrome::showRecordHUD(const ScreenshotRect& frame) {
    if (controller_ == nullptr) {
        return nullptr;
    }
    auto panel = std::make_unique<RecordHUDPanel>(windowSystem_);
    panel->setTitle(QStringLiteral("Tavrilune 录屏"));
    // Focused, the HUD would take the focus from the window being recorded, which a
    // window manager then stacks below the desktop's panels if it is full-screen.
    if (hudKeys_) {
        panel->takeKeysWithoutFocus(hudKeys_, {kSpaceKey, kEscapeKey});
    }
    auto model = std::make_unique<RecordSessionHUDViewModel>(*controller_->recording());
    QQmlComponent& hud = component(hudComponent_, "RecordSessionHUDView.qml");
    QObject* created =
        hud.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject*>(model.get())}});
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(created));
    if (!root) {
        delete created;
        return nullptr;
    }
    model.release()->setParent(root.get());
    return presentHUD(std::move(panel), std::move(root), frame);
}

std::unique_ptr<QWindow> QtRecordingChrome::presentHUD(std::unique_ptr<RecordHUDPanel> panel,
                                                       std::unique_ptr<QQuickItem> content,
                                                       const ScreenshotRect& frame) {
    panel->setContent(std::move(content));
    panel->setKeyHandler([controller = QPointer(controller_), window = panel.get()](const KeyEvent& key) {
        return controller && controller->handleKey(key, window);
    });
    panel->setDesktopFrame(frame);
    panel->present();
    return panel;
}

std::unique_ptr<QQuickItem> QtRecordingChrome::controllerView(std::unique_ptr<QQmlComponent>& slot, const char* file) {
    QObject* created =
        component(slot, file)
            .createWithInitialProperties({{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller_)}});
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(created));
    if (!root) {
        delete created;
    }
    return root;
}

std::unique_ptr<QWindow> QtRecordingChrome::showScrollingHUD(const ScreenshotRect& frame) {
    if (controller_ == nullptr) {
        return nullptr;
    }
    std::unique_ptr<QQuickItem> root = controllerView(scrollingHUDComponent_, "ScrollingCaptureHUDView.qml");
    if (!root) {
        return nullptr;
    }
    auto panel = std::make_unique<RecordHUDPanel>(windowSystem_);
    panel->setTitle(QStringLiteral("Tavrilune 长截图"));
    // The user clicks into the window being scrolled; Return and Escape must still end
    // the capture, and no key may reach that window meanwhile.
    panel->setHoldsKeyboard(true);
    return presentHUD(std::move(panel), std::move(root), frame);
}

std::unique_ptr<QWindow> QtRecordingChrome::showScrollPreview(const ScreenshotRect& frame) {
    auto window = std::make_unique<QQuickWindow>();
    window->setFlags(kPassiveChrome);
    window->setColor(Qt::transparent);
    window->setTitle(QStringLiteral("Tavrilune 拼接预览"));
    window->setGeometry(windowRect(frame));
    // Without a compositing manager the corners outside the rounded panel would be black.
    if (!windowSystem_->hasCompositingManager()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(), QSizeF(window->size())), kPreviewCornerRadius, kPreviewCornerRadius);
        window->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    presentPassively(*window, *windowSystem_);
    return window;
}

std::unique_ptr<QObject> QtRecordingChrome::hostScrollPreview(QWindow& panel) {
    auto* window = qobject_cast<QQuickWindow*>(&panel);
    if (controller_ == nullptr || window == nullptr) {
        return nullptr;
    }
    std::unique_ptr<QQuickItem> root = controllerView(previewComponent_, "ScrollingCapturePreviewView.qml");
    if (!root) {
        return nullptr;
    }
    root->setParentItem(window->contentItem());
    root->setSize(QSizeF(window->size()));
    return root;
}

std::unique_ptr<QWindow> QtRecordingChrome::showRegionFrame(const ScreenshotRect& frame) {
    auto window = std::make_unique<RegionFrameWindow>();
    window->setTitle(QStringLiteral("Tavrilune 录屏区域"));
    window->setGeometry(windowRect(frame));
    presentPassively(*window, *windowSystem_);
    return window;
}

std::unique_ptr<QWindow> QtRecordingChrome::showCountdown(std::unique_ptr<QWindow> window, const ScreenshotRect& frame,
                                                          int value) {
    if (dynamic_cast<CountdownWindow*>(window.get()) == nullptr) {
        window = std::make_unique<CountdownWindow>(*windowSystem_);
        window->setTitle(QStringLiteral("Tavrilune 倒计时"));
    }
    static_cast<CountdownWindow&>(*window).show(windowRect(frame), value);
    return window;
}

std::unique_ptr<QQuickItem> QtRecordingChrome::makeSettingsContent() {
    if (controller_ == nullptr) {
        return nullptr;
    }
    auto model = std::make_unique<RecordSettingsPanelViewModel>(*controller_->recording());
    QQmlComponent& settings = component(settingsComponent_, "RecordSettingsPanelView.qml");
    QObject* created =
        settings.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject*>(model.get())}});
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(created));
    if (!root) {
        delete created;
        return nullptr;
    }
    model.release()->setParent(root.get());
    return root;
}

std::unique_ptr<QWindow> QtRecordingChrome::showRecordSettings(const ScreenshotRect& frame, QWindow* overlay) {
    std::unique_ptr<QQuickItem> content = makeSettingsContent();
    if (!content) {
        return nullptr;
    }
    // Transient for the overlay, so that the window manager keeps it above the overlay.
    auto panel = std::make_unique<RecordHUDPanel>(windowSystem_, overlay);
    panel->setTitle(QStringLiteral("Tavrilune 录制设置"));
    return presentHUD(std::move(panel), std::move(content), frame);
}

double QtRecordingChrome::recordSettingsContentHeight(double width) {
    std::unique_ptr<QQuickItem> content = makeSettingsContent();
    if (!content) {
        return 0;
    }
    content->setWidth(width);
    // Positioners and layouts place their items when polished, which an item outside a
    // shown window never is: polish them here, the innermost first, until nothing moves.
    for (int pass = 0; pass < 3; ++pass) {
        polishTree(*content);
    }
    return content->implicitHeight();
}

void QtRecordingChrome::takeDown(std::unique_ptr<QWindow> window) {
    if (window) {
        window->hide();
        window.release()->deleteLater();
    }
}

void QtRecordingChrome::sync() {
    if (sync_) {
        sync_();
    }
}

} // namespace tavrilune

#include <cmath>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QStyleHints>

#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/capture/session/ScreenshotColorSampler.h"
#include "app/platform/QtKeyTranslator.h"
#include "app/platform/ScreenGeometry.h"

namespace tavrilune {

namespace {

// Pixel corners, not centres: a drag from pixel 100 to pixel 300 spans 200 points.
Point desktopPoint(const QPointF& global) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect bounds = primary ? primary->geometry() : QRect();
    const ScreenGeometry geometry(
        Rect{{double(bounds.x()), double(bounds.y())}, {double(bounds.width()), double(bounds.height())}});
    return geometry.toDesktop(Point{global.x(), global.y()});
}

} // namespace

// The application-wide filter that gives the session its keys before the focused item
// sees them. It watches every window of the program, not only the overlay: the session's
// other windows (the recording settings panel and HUD) hold the keyboard in their turn,
// and the key commands tell from the window a key reached whether it is theirs.
class ScreenshotCaptureController::EventMonitor final : public QObject {
public:
    explicit EventMonitor(ScreenshotCaptureController& controller) : controller_(controller) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EventMonitor() override {
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return key(watched, *static_cast<QKeyEvent*>(event));
        default: return false;
        }
    }

private:
    // Each key event is seen once, where it reaches a window; the window then hands it to
    // its focused item, which this filter leaves alone.
    bool key(QObject* watched, const QKeyEvent& event) {
        // The chrome windows hand their keys to the session themselves.
        if (!controller_.panelOpen_ || !watched->isWindowType() || controller_.isRecordChromeWindow(watched)) {
            return false;
        }
        const auto translated = keys_.translate(event);
        if (!translated) {
            return false;
        }
        if (controller_.handleKey(*translated, watched)) {
            return true;
        }
        if (translated->isFlagsChanged || !controller_.deps_.panel->accepts(watched)) {
            return false;
        }
        const auto action = StandardEditKeys::action(*translated);
        if (!action || *action == StandardEditKeys::Action::close) {
            return false;
        }
        // The focused item has the first say, as a text view over its window's edit
        // keys: the recognised text hands a copy to the session instead of the clipboard.
        if (offerToFocusedItem(watched, event)) {
            return true;
        }
        return controller_.deps_.panel->performStandardEdit(*action);
    }

    static bool offerToFocusedItem(QObject* watched, const QKeyEvent& event) {
        auto* window = qobject_cast<QQuickWindow*>(watched);
        QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
        if (focused == nullptr) {
            return false;
        }
        QKeyEvent offered(event.type(), event.key(), event.modifiers(), event.nativeScanCode(),
                          event.nativeVirtualKey(), event.nativeModifiers(), event.text(), event.isAutoRepeat(),
                          event.count());
        offered.setAccepted(false);
        QCoreApplication::sendEvent(focused, &offered);
        return offered.isAccepted();
    }

    ScreenshotCaptureController& controller_;
    QtKeyTranslator::KeyStream keys_;
};

// The filter the overlay panel puts on its window: the session sees each left-button
// event aimed at the window before the window hands it to the content.
class ScreenshotCaptureController::PointerInput final : public QObject {
public:
    explicit PointerInput(ScreenshotCaptureController& controller) : controller_(controller) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick: return mouse(watched, *static_cast<QMouseEvent*>(event));
        default: return false;
        }
    }

private:
    bool mouse(QObject* watched, const QMouseEvent& event) {
        const bool isMove = event.type() == QEvent::MouseMove;
        if (!isMove && event.button() != Qt::LeftButton) {
            return false;
        }
        if (event.type() == QEvent::MouseButtonDblClick) {
            // Qt sends it after the second press, which has already been routed.
            return doubleClickConsumed_;
        }
        const bool isPress = event.type() == QEvent::MouseButtonPress;
        const int clicks = isPress ? countClick(event) : 0;
        auto& c = controller_;
        if (!c.panelOpen_ || c.hasActiveSavePanel() || c.recording_->popoverShown() ||
            c.deps_.panel->ignoresMouseEvents() || !c.deps_.panel->accepts(watched)) {
            doubleClickConsumed_ = false;
            return false;
        }
        const Point point = desktopPoint(event.globalPosition());
        c.setModifierFlags(QtKeyTranslator::modifierFlags(event.modifiers()));
        const bool overTextInput = c.deps_.panel->isOverTextInput({point.x, point.y});
        if (isPress && clicks >= 2) {
            doubleClickConsumed_ = false;
            if (overTextInput && !c.document_->textDraft()) {
                return false;
            }
            if (c.handleAnnotatingDoubleClick(point)) {
                doubleClickConsumed_ = true;
                return true;
            }
        }
        if (overTextInput) {
            return false;
        }
        if (isPress) {
            const bool picking = c.isPickingColor_;
            c.pointerDown(point);
            doubleClickConsumed_ = picking;
            return picking;
        }
        if (isMove) {
            if (event.buttons() & Qt::LeftButton) {
                if (c.isPickingColor_) {
                    return true;
                }
                c.pointerDragged(point);
                return false;
            }
            c.pointerMoved(point);
            return false;
        }
        if (c.isPickingColor_) {
            return true;
        }
        c.pointerUp(point);
        return false;
    }

    int countClick(const QMouseEvent& event) {
        const QStyleHints* hints = QGuiApplication::styleHints();
        const QPointF position = event.globalPosition();
        const bool repeats = lastPress_ &&
                             event.timestamp() - lastPressTime_ <= ulong(hints->mouseDoubleClickInterval()) &&
                             std::abs(position.x() - lastPress_->x()) <= hints->mouseDoubleClickDistance() &&
                             std::abs(position.y() - lastPress_->y()) <= hints->mouseDoubleClickDistance();
        clickCount_ = repeats ? clickCount_ + 1 : 1;
        lastPress_ = position;
        lastPressTime_ = event.timestamp();
        return clickCount_;
    }

    ScreenshotCaptureController& controller_;
    std::optional<QPointF> lastPress_;
    ulong lastPressTime_ = 0;
    int clickCount_ = 0;
    bool doubleClickConsumed_ = false;
};

ScreenshotCaptureController::ScreenshotCaptureController(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
    export_ = std::make_unique<ScreenshotExport>(ScreenshotExport::Dependencies{deps_.outputs, deps_.desktop,
                                                                                deps_.panel, deps_.runDetached,
                                                                                deps_.mainExecutor, deps_.log, nullptr},
                                                 static_cast<CaptureSessionHost&>(*this));
    connectChromeStatus();
}

// Only the fields go; the controller lives as long as the program.
ScreenshotCaptureController::~ScreenshotCaptureController() {
    *alive_ = false;
    export_.reset();
}

void ScreenshotCaptureController::installMonitors() {
    monitor_ = std::make_unique<EventMonitor>(*this);
    pointerInput_ = std::make_unique<PointerInput>(*this);
    deps_.panel->setPointerFilter(pointerInput_.get());
}

void ScreenshotCaptureController::removeMonitors() {
    if (pointerInput_) {
        deps_.panel->setPointerFilter(nullptr);
    }
    pointerInput_.reset();
    monitor_.reset();
}

void ScreenshotCaptureController::hostOverlay() {
    if (panelOpen_) {
        deps_.panel->open(sessionScreen_);
    }
}

void ScreenshotCaptureController::refreshOverlayContent() {
    if (!panelOpen_ || (screenPreviewImage_.isNull() && !screenImage_)) {
        return;
    }
    if (screenPreviewImage_.isNull()) {
        setScreenPreviewImage(*screenImage_);
    }
    deps_.panel->refreshContent();
}

} // namespace tavrilune

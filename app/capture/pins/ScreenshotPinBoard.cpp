#include "app/capture/pins/ScreenshotPinBoard.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include "app/capture/pins/HistoryPinSupport.h"
#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/framework/PanelEventRouting.h"
#include "app/panels/framework/PanelWindowInput.h"
#include "core/capture/ScreenshotPinPolicy.h"
#include "core/support/SaturatingMath.h"

namespace tavrilune {

namespace Policy = ScreenshotPinPolicy;

// Sees every event of the application before its receiver while pins are open.
class ScreenshotPinBoard::EscapeFilter final : public QObject {
public:
    explicit EscapeFilter(ScreenshotPinBoard& board) : board_(board) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return board_.closesOnEscape(watched, event); }

private:
    ScreenshotPinBoard& board_;
};

ScreenshotPinBoard::ScreenshotPinBoard(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

ScreenshotPinBoard::~ScreenshotPinBoard() {
    stopWatchingEscape();
    pins_.clear();
    // Released windows wait for the event loop, which may have ended already.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool ScreenshotPinBoard::pin(const QImage& image, QSizeF displaySize, PanelPoint anchorCenter,
                             const std::optional<PanelScreen>& preferredScreen) {
    const Policy::PinSize size = Policy::displaySize(displaySize.width(), displaySize.height());
    const std::optional<PanelScreen> screen = chooseScreen(anchorCenter, preferredScreen);
    const double scale = screen ? screen->backingScale : Policy::fallbackBackingScale;
    const std::int64_t target = Policy::targetPixelSize(size.longest(), scale);
    QImage prepared = ImagePreviewCache::downsample(
        image, static_cast<int>(std::min<std::int64_t>(target, std::numeric_limits<int>::max())));
    if (prepared.isNull()) {
        prepared = image;
    }
    const std::int64_t cost = Policy::imageCost(prepared.width(), prepared.height());
    if (!Policy::admits(static_cast<std::int64_t>(pins_.size()), totalImageCost_, cost)) {
        return false;
    }

    const std::optional<PanelScreenFrame> visibleFrame = screen ? std::optional(screen->visibleFrame) : std::nullopt;
    std::unique_ptr<PinWindow> window = dependencies_.makeWindow(
        {std::move(prepared), QSizeF(size.width, size.height), Policy::corner(anchorCenter, size, visibleFrame)});
    PinWindow& added = *window;
    // The window holds these callbacks and the board holds the window, so neither
    // outlives the other.
    added.setCallbacks([this, &added] { bringToFront(added); }, [this, &added] { remove(added); });
    pins_.push_back(Pin{std::move(window), cost});
    totalImageCost_ = SaturatingMath::add(totalImageCost_, cost);
    if (!escapeFilter_) {
        escapeFilter_ = std::make_unique<EscapeFilter>(*this);
        QCoreApplication::instance()->installEventFilter(escapeFilter_.get());
    }

    added.show();
    if (overlay_) {
        dependencies_.windowSystem->setTransientFor(added.nativeWindow(), overlay_);
    }
    raiseInOrder();
    return true;
}

std::optional<PanelScreen> ScreenshotPinBoard::chooseScreen(PanelPoint anchor,
                                                            const std::optional<PanelScreen>& preferred) const {
    if (preferred) {
        return preferred;
    }
    return HistoryPinSupport::screenUnder(*dependencies_.desktop, anchor);
}

void ScreenshotPinBoard::overlayMapped(PanelWindowSystem::NativeWindow overlay) {
    overlay_ = overlay;
    for (const Pin& pin : pins_) {
        dependencies_.windowSystem->setTransientFor(pin.window->nativeWindow(), overlay);
    }
    raiseInOrder();
}

void ScreenshotPinBoard::overlayUnmapped() {
    if (!overlay_) {
        return;
    }
    overlay_.reset();
    for (const Pin& pin : pins_) {
        dependencies_.windowSystem->setTransientFor(pin.window->nativeWindow(), std::nullopt);
    }
    // The window manager restacks a window whose parent changed; the board's order wins.
    raiseInOrder();
}

std::vector<const PinWindow*> ScreenshotPinBoard::pins() const {
    std::vector<const PinWindow*> result;
    for (const Pin& pin : pins_) {
        result.push_back(pin.window.get());
    }
    return result;
}

std::optional<int> ScreenshotPinBoard::level(const PinWindow& window) const {
    for (std::size_t position = 0; position < pins_.size(); ++position) {
        if (pins_[position].window.get() == &window) {
            return Policy::baseLevel + static_cast<int>(position);
        }
    }
    return std::nullopt;
}

std::vector<ScreenshotPinBoard::Pin>::iterator ScreenshotPinBoard::find(const PinWindow& window) {
    return std::find_if(pins_.begin(), pins_.end(), [&](const Pin& pin) { return pin.window.get() == &window; });
}

void ScreenshotPinBoard::bringToFront(const PinWindow& window) {
    const auto found = find(window);
    if (found == pins_.end()) {
        return;
    }
    std::rotate(found, found + 1, pins_.end());
    raiseInOrder();
}

void ScreenshotPinBoard::remove(PinWindow& window) {
    std::unique_ptr<PinWindow> released;
    if (const auto found = find(window); found != pins_.end()) {
        released = std::move(found->window);
        totalImageCost_ = std::max<std::int64_t>(0, totalImageCost_ - found->cost);
        pins_.erase(found);
    }
    window.close();
    raiseInOrder();
    if (pins_.empty()) {
        stopWatchingEscape();
    }
}

// Also right inside the filter's own call, which touches nothing of itself after.
void ScreenshotPinBoard::stopWatchingEscape() {
    if (!escapeFilter_) {
        return;
    }
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(escapeFilter_.get());
    }
    escapeFilter_.reset();
}

void ScreenshotPinBoard::raiseInOrder() {
    for (const Pin& pin : pins_) {
        pin.window->raise();
    }
}

bool ScreenshotPinBoard::closesOnEscape(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
        return false;
    }
    // Keys reach the focus window first, then its content; the window's turn decides.
    const auto* eventWindow = qobject_cast<const QWindow*>(watched);
    QWindow* focus = QGuiApplication::focusWindow();
    if (eventWindow == nullptr || focus == nullptr) {
        return false;
    }
    const auto pin = std::find_if(pins_.begin(), pins_.end(),
                                  [&](const Pin& candidate) { return candidate.window->toolkitWindow() == focus; });
    if (pin == pins_.end()) {
        return false;
    }
    const PanelEventRouting::PanelWindow<QWindow> panel = PanelWindowInput::routingWindow(*focus);
    if (!PanelEventRouting::accepts(eventWindow, panel, QGuiApplication::modalWindow())) {
        return false;
    }
    remove(*pin->window);
    return true;
}

} // namespace tavrilune

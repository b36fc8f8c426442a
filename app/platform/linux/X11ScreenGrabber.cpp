#include "app/platform/linux/X11ScreenGrabber.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>

#include "app/platform/PlatformInfo.h"
#include "app/platform/QtScreens.h"

namespace tavrilune {

namespace {

std::optional<RootRect> rootRectOf(const Rect& pixels) {
    const Rect r = pixels.standardized();
    if (r.isEmpty() || r.minX() < INT16_MIN || r.minY() < INT16_MIN || r.maxX() > INT16_MAX + 1.0 ||
        r.maxY() > INT16_MAX + 1.0 || r.width() > UINT16_MAX || r.height() > UINT16_MAX) {
        return std::nullopt;
    }
    return RootRect{static_cast<std::int16_t>(std::lround(r.minX())), static_cast<std::int16_t>(std::lround(r.minY())),
                    static_cast<std::uint16_t>(std::lround(r.width())),
                    static_cast<std::uint16_t>(std::lround(r.height()))};
}

class ShmPath final : public DisplayGrab::Path {
public:
    explicit ShmPath(ShmImageReader* reader) : reader_(reader) {}
    DisplayGrab::Read read(const CaptureScreen& screen) override {
        const auto rect = rootRectOf(screen.rootPixels);
        if (reader_ == nullptr || !rect) {
            return {};
        }
        return reader_->read(*rect);
    }

private:
    ShmImageReader* reader_;
};

class GetImagePath final : public DisplayGrab::Path {
public:
    GetImagePath(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {}
    DisplayGrab::Read read(const CaptureScreen& screen) override {
        const auto rect = rootRectOf(screen.rootPixels);
        if (connection_ == nullptr || !rect) {
            return {std::nullopt, connection_ == nullptr ? "no display" : "screen outside the root"};
        }
        return readRootWithGetImage(connection_, root_, *rect);
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
};

} // namespace

X11ScreenGrabber::X11ScreenGrabber(std::shared_ptr<MainExecutor> mainExecutor, std::shared_ptr<PlatformInfo> platform,
                                   DisplayGrab::LogSink log)
    : mainExecutor_(std::move(mainExecutor)), platform_(std::move(platform)), log_(std::move(log)) {
    auto own = XcbSupport::OwnConnection::open();
    if (!own.connection) {
        return;
    }
    root_ = own.root;
    connection_ = std::move(own.connection);
    reader_ = std::make_unique<ShmImageReader>(connection_.get(), root_);
}

X11ScreenGrabber::~X11ScreenGrabber() = default;

std::vector<CaptureScreen> X11ScreenGrabber::screens() {
    const std::vector<X11Displays::Monitor> monitors =
        connection_ ? X11Displays::monitors(connection_.get(), root_) : std::vector<X11Displays::Monitor>{};
    const ScreenGeometry geometry = QtScreens::geometry();
    const QList<QScreen*> qtScreens = QGuiApplication::screens();
    std::vector<CaptureScreen> result;
    for (const QScreen* screen : qtScreens) {
        CaptureScreen capture{QtScreens::panelScreen(*screen, geometry), QtScreens::nativeScreen(*screen).pixels,
                              std::nullopt};
        const std::string name = screen->name().toStdString();
        for (const X11Displays::Monitor& monitor : monitors) {
            // A server without RandR is one display, which Qt shows as one screen.
            const bool wholeRoot = monitor.identifier == root_ && monitors.size() == 1 && qtScreens.size() == 1;
            if (monitor.name == name || wholeRoot) {
                capture.rootPixels = monitor.pixels;
                capture.displayIdentifier = monitor.identifier;
                break;
            }
        }
        result.push_back(std::move(capture));
    }
    return result;
}

std::optional<X11Displays::Monitor> X11ScreenGrabber::monitor(std::uint32_t identifier) {
    if (!connection_) {
        return std::nullopt;
    }
    for (X11Displays::Monitor& monitor : X11Displays::monitors(connection_.get(), root_)) {
        if (monitor.identifier == identifier) {
            return std::move(monitor);
        }
    }
    return std::nullopt;
}

std::optional<QImage> X11ScreenGrabber::grabNow(const CaptureScreen& screen) {
    if (!connection_ || !platform_->isScreenCaptureGranted()) {
        return std::nullopt;
    }
    std::lock_guard lock(readerMutex_);
    ShmPath primary(reader_->isOffered() ? reader_.get() : nullptr);
    GetImagePath fallback(connection_.get(), root_);
    const auto profile = [this](const CaptureScreen& captured) -> std::optional<QByteArray> {
        const auto found = monitor(*captured.displayIdentifier);
        return found ? X11Displays::iccProfile(connection_.get(), root_, *found) : std::nullopt;
    };
    return DisplayGrab::captureDisplay(screen, primary, fallback, profile, log_);
}

void X11ScreenGrabber::grab(CaptureScreen screen, Completion completion) {
    queue_.async([this, screen = std::move(screen), completion = std::move(completion)]() mutable {
        auto image = grabNow(screen);
        mainExecutor_->post(
            [image = std::move(image), completion = std::move(completion)]() mutable { completion(std::move(image)); });
    });
}

void X11ScreenGrabber::releaseBuffers() {
    queue_.async([this] {
        std::lock_guard lock(readerMutex_);
        if (reader_) {
            reader_->releaseSegment();
        }
    });
}

std::optional<std::string> X11ScreenGrabber::displayUUID(const CaptureScreen& screen) {
    if (!screen.displayIdentifier) {
        return std::nullopt;
    }
    const auto found = monitor(*screen.displayIdentifier);
    if (!found) {
        return std::nullopt;
    }
    return X11Displays::displayUUID(connection_.get(), *found);
}

} // namespace tavrilune

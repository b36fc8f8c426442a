#include "app/platform/linux/XShmRegionFrameSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "app/platform/QtScreens.h"
#include "app/platform/linux/X11RootImage.h"
#include "app/platform/linux/XcbSupport.h"
#include "core/support/SerialQueue.h"

namespace tavrilune {

namespace {

constexpr const char* kConnectFailed = "无法连接 X 服务器，无法读取屏幕";
constexpr const char* kConnectionLost = "与 X 服务器的连接已断开";
constexpr const char* kReadsFailing = "屏幕读取连续失败（屏幕布局可能已改变）";
constexpr auto kFailureLimit = std::chrono::seconds(1);

using Clock = std::chrono::steady_clock;

double secondsOf(Clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// Frame buffers handed out at most `capacity` at a time and taken back when the last frame
// holding one goes, so a slow consumer makes the source drop frames instead of piling them up.
class BufferPool : public std::enable_shared_from_this<BufferPool> {
public:
    explicit BufferPool(int capacity) : capacity_(std::max(capacity, 1)) {}

    std::shared_ptr<std::vector<std::uint8_t>> take(std::size_t bytes)
    {
        std::unique_ptr<std::vector<std::uint8_t>> buffer;
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                buffer = std::move(free_.back());
                free_.pop_back();
            } else if (alive_ < capacity_) {
                buffer = std::make_unique<std::vector<std::uint8_t>>();
            } else {
                return nullptr;
            }
            ++alive_;
        }
        buffer->resize(bytes);
        std::weak_ptr<BufferPool> pool = weak_from_this();
        return {buffer.release(), [pool](std::vector<std::uint8_t>* returned) {
                    std::unique_ptr<std::vector<std::uint8_t>> owned(returned);
                    if (const auto alive = pool.lock()) {
                        alive->giveBack(std::move(owned));
                    }
                }};
    }

private:
    void giveBack(std::unique_ptr<std::vector<std::uint8_t>> buffer)
    {
        std::lock_guard lock(mutex_);
        --alive_;
        free_.push_back(std::move(buffer));
    }

    std::mutex mutex_;
    int capacity_;
    int alive_ = 0;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> free_;
};

struct ReadArea {
    // The whole requested rectangle in root pixels, and the part of it on the root.
    QRect requested;
    QRect onRoot;
};

} // namespace

// What the grab thread and the delivery jobs share. Deliveries check `open` under the
// mutex and hold it while the handler runs, so stop() waits for a frame in progress and
// no handler runs once it has returned.
struct XShmRegionFrameSource::Stream : std::enable_shared_from_this<Stream> {
    RegionStreamRequest request;
    // Weak: a delivery job must never be the last owner of the queue it runs on.
    std::weak_ptr<SerialQueue> queue;
    FrameHandler onFrame;
    StopHandler onStopped;
    std::uint64_t generation = 0;
    ReadArea area;
    XcbSupport::Connection connection;
    xcb_window_t root = XCB_NONE;
    std::shared_ptr<BufferPool> pool;

    std::mutex deliveryMutex;
    bool open = true;

    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping = false;

    void run();
    std::optional<QImage> readOnce(ShmImageReader& reader);
    std::optional<RegionFrame> frameFrom(const QImage& read);
    void deliver(RegionFrame frame);
    void end(const char* reason);
};

std::optional<QImage> XShmRegionFrameSource::Stream::readOnce(ShmImageReader& reader)
{
    const QRect& r = area.onRoot;
    const RootRect rect{static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                        static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())};
    DisplayGrab::Read read = reader.isOffered() ? reader.read(rect) : DisplayGrab::Read{};
    if (!read.image) {
        read = readRootWithGetImage(connection.get(), root, rect);
    }
    return std::move(read.image);
}

std::optional<RegionFrame> XShmRegionFrameSource::Stream::frameFrom(const QImage& read)
{
    const std::int64_t width = request.captureWidth;
    const std::int64_t height = request.captureHeight;
    auto bytes = pool->take(static_cast<std::size_t>(width * height * 4));
    if (!bytes) {
        return std::nullopt;
    }
    // The fourth byte of a root pixel is padding; 255 there keeps the picture opaque.
    QImage whole(area.requested.size(), QImage::Format_RGB32);
    whole.fill(Qt::black);
    const QImage pixels = read.format() == QImage::Format_RGB32 ? read : read.convertToFormat(QImage::Format_RGB32);
    const QPoint offset = area.onRoot.topLeft() - area.requested.topLeft();
    for (int y = 0; y < pixels.height(); ++y) {
        std::memcpy(whole.scanLine(y + offset.y()) + offset.x() * 4, pixels.constScanLine(y),
                    static_cast<std::size_t>(pixels.width()) * 4);
    }
    const QImage sized = whole.size() == QSize(static_cast<int>(width), static_cast<int>(height))
                             ? whole
                             : whole.scaled(static_cast<int>(width), static_cast<int>(height), Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation);
    for (std::int64_t y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const std::uint32_t*>(sized.constScanLine(static_cast<int>(y)));
        auto* target = reinterpret_cast<std::uint32_t*>(bytes->data() + y * width * 4);
        for (std::int64_t x = 0; x < width; ++x) {
            target[x] = source[x] | 0xFF000000u;
        }
    }
    return RegionFrame{std::move(bytes), width * 4, width, height, generation, secondsOf(Clock::now()), false};
}

void XShmRegionFrameSource::Stream::deliver(RegionFrame frame)
{
    const auto target = queue.lock();
    if (!target) {
        return;
    }
    target->async([self = shared_from_this(), frame = std::move(frame)] {
        std::lock_guard lock(self->deliveryMutex);
        if (self->open) {
            self->onFrame(frame);
        }
    });
}

void XShmRegionFrameSource::Stream::end(const char* reason)
{
    {
        std::lock_guard lock(deliveryMutex);
        if (!open) {
            return;
        }
    }
    onStopped(reason);
}

void XShmRegionFrameSource::Stream::run()
{
    ShmImageReader reader(connection.get(), root);
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::max(request.minInterval, 0.001)));
    std::optional<Clock::time_point> failingSince;
    for (Clock::time_point next = Clock::now();; next += interval) {
        {
            std::unique_lock lock(wakeMutex);
            if (wake.wait_until(lock, next, [this] { return stopping; })) {
                return;
            }
        }
        if (xcb_connection_has_error(connection.get()) != 0) {
            end(kConnectionLost);
            return;
        }
        const Clock::time_point now = Clock::now();
        // A late read starts the next interval from now instead of catching up in a burst.
        next = std::max(next, now - interval);
        const auto image = readOnce(reader);
        if (!image) {
            if (xcb_connection_has_error(connection.get()) != 0) {
                end(kConnectionLost);
                return;
            }
            failingSince = failingSince.value_or(now);
            if (now - *failingSince >= kFailureLimit) {
                end(kReadsFailing);
                return;
            }
            continue;
        }
        failingSince.reset();
        if (auto frame = frameFrom(*image)) {
            deliver(std::move(*frame));
        }
    }
}

XShmRegionFrameSource::XShmRegionFrameSource() = default;

XShmRegionFrameSource::~XShmRegionFrameSource() { stop(); }

std::vector<RegionDisplay> XShmRegionFrameSource::displays()
{
    std::vector<RegionDisplay> result;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const NativeScreen native = QtScreens::nativeScreen(*screens[i]);
        result.push_back({static_cast<std::uint32_t>(i + 1), native.pixels, native.devicePixelRatio});
    }
    return result;
}

std::variant<RegionFrameSource::Started, std::string> XShmRegionFrameSource::start(RegionStreamRequest request,
                                                                                 FrameHandler onFrame,
                                                                                 StopHandler onStopped)
{
    stop();
    const std::vector<RegionDisplay> all = displays();
    auto own = XcbSupport::OwnConnection::open();
    if (!own.connection || all.empty()) {
        return std::string(kConnectFailed);
    }
    const auto chosen = std::find_if(all.begin(), all.end(), [&](const RegionDisplay& d) {
        return d.id == request.displayId;
    });
    const RegionDisplay& display = chosen == all.end() ? all.front() : *chosen;

    const Rect& source = request.sourceRect;
    const QRect requested(static_cast<int>(std::lround(display.devicePixels.minX() + source.minX() * display.scale)),
                          static_cast<int>(std::lround(display.devicePixels.minY() + source.minY() * display.scale)),
                          std::max(1, static_cast<int>(std::lround(source.width() * display.scale))),
                          std::max(1, static_cast<int>(std::lround(source.height() * display.scale))));
    QRect root;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(own.connection.get())); it.rem > 0; xcb_screen_next(&it)) {
        if (it.data->root == own.root) {
            root = QRect(0, 0, it.data->width_in_pixels, it.data->height_in_pixels);
        }
    }
    // A read past the root is a BadMatch; only the part on it is read.
    const QRect onRoot = requested.intersected(root);
    if (onRoot.isEmpty()) {
        return std::string(kConnectFailed);
    }

    auto stream = std::make_shared<Stream>();
    stream->pool = std::make_shared<BufferPool>(request.poolSize);
    stream->queue = request.queue;
    request.queue.reset();
    stream->request = std::move(request);
    stream->onFrame = std::move(onFrame);
    stream->onStopped = std::move(onStopped);
    stream->area = {requested, onRoot};
    stream->connection = std::move(own.connection);
    stream->root = own.root;
    std::lock_guard lock(mutex_);
    stream->generation = ++generation_;
    stream_ = stream;
    grabThread_ = std::thread([stream] { stream->run(); });
    return Started{stream->generation};
}

void XShmRegionFrameSource::stop()
{
    std::shared_ptr<Stream> stream;
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        stream = std::move(stream_);
        thread = std::move(grabThread_);
    }
    if (!stream) {
        return;
    }
    {
        std::lock_guard lock(stream->wakeMutex);
        stream->stopping = true;
    }
    stream->wake.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
    std::lock_guard lock(stream->deliveryMutex);
    stream->open = false;
}

} // namespace tavrilune

#include "app/platform/linux/XShmRegionFrameSource.h"

#include <unistd.h>
#include <xcb/xfixes.h>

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
#include "core/recording/ScreenRecordStageTimes.h"
#include "core/support/SerialQueue.h"
#include "media/module/MediaModuleLoader.h"

namespace tavrilune {

namespace {

using XcbSupport::Pointer;
namespace Timing = ScreenRecordStageTimes;
using Stage = Timing::Stage;

constexpr const char* kConnectFailed = "无法连接 X 服务器，无法读取屏幕";
constexpr const char* kConnectionLost = "与 X 服务器的连接已断开";
constexpr const char* kReadsFailing = "屏幕读取连续失败（屏幕布局可能已改变）";
constexpr auto kFailureLimit = std::chrono::seconds(1);
constexpr double kShortestInterval = 1.0 / 60;
constexpr std::uint32_t kOpaque = 0xFF000000u;

// steady_clock is CLOCK_MONOTONIC here, the clock everything else of a recording reads.
using SteadyClock = std::chrono::steady_clock;

double secondsOf(SteadyClock::time_point time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// The memory of one frame: a shared-memory segment the server reads the screen straight
// into, or plain memory a read is copied (and scaled) into.
struct FrameSlot {
    std::unique_ptr<ShmSegment> segment;
    std::vector<std::uint8_t> plain;
};

// Frame slots handed out at most `capacity` at a time and taken back when the last frame
// holding one goes, so a slow consumer makes the source drop frames instead of piling them up.
class BufferPool {
public:
    explicit BufferPool(int capacity) : capacity_(std::max(capacity, 1)) {}

    // A free slot, or nothing while every slot is in use.
    std::unique_ptr<FrameSlot> take() {
        std::lock_guard lock(mutex_);
        std::unique_ptr<FrameSlot> slot;
        if (!free_.empty()) {
            slot = std::move(free_.back());
            free_.pop_back();
        } else if (alive_ < capacity_) {
            slot = std::make_unique<FrameSlot>();
        } else {
            return nullptr;
        }
        ++alive_;
        return slot;
    }

    void giveBack(std::unique_ptr<FrameSlot> slot) {
        std::lock_guard lock(mutex_);
        --alive_;
        free_.push_back(std::move(slot));
    }

private:
    std::mutex mutex_;
    int capacity_;
    int alive_ = 0;
    std::vector<std::unique_ptr<FrameSlot>> free_;
};

struct ReadArea {
    // The whole requested rectangle in root pixels, and the part of it on the root.
    QRect requested;
    QRect onRoot;
};

// A canvas of 32-bit pixels, rows `stride` bytes apart.
struct Canvas {
    std::uint8_t* bytes = nullptr;
    std::size_t stride = 0;
    int width = 0;
    int height = 0;

    std::uint32_t* row(int y) const { return reinterpret_cast<std::uint32_t*>(bytes + stride * y); }
};

// Premultiplied `source` over an opaque pixel.
std::uint32_t over(std::uint32_t source, std::uint32_t target) {
    const std::uint32_t keep = 255 - (source >> 24);
    std::uint32_t result = kOpaque;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t below = (target >> shift) & 0xFF;
        const std::uint32_t channel =
            std::min<std::uint32_t>(255, ((source >> shift) & 0xFF) + (below * keep + 127) / 255);
        result |= channel << shift;
    }
    return result;
}

// The pointer as the server shows it. Root reads never hold it, so it is drawn into each
// frame: its position asked for with every read, its image read again only when the
// server announces another cursor.
class CursorPainter {
public:
    CursorPainter(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xfixes_id);
        if (extension == nullptr || extension->present == 0) {
            return;
        }
        Pointer<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        if (!version) {
            return;
        }
        notifyEvent_ = extension->first_event + XCB_XFIXES_CURSOR_NOTIFY;
        xcb_xfixes_select_cursor_input(connection, root, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
        available_ = true;
    }

    // Asks where the pointer is; sent before the read so that both answers come in one wait.
    void requestPosition() {
        if (available_) {
            pending_ = xcb_query_pointer(connection_, root_);
        }
    }

    void forgetPosition() {
        if (pending_) {
            xcb_discard_reply(connection_, pending_->sequence);
            pending_.reset();
        }
    }

    // Draws the cursor into `canvas`, whose top-left pixel is root pixel `origin`.
    void paint(const Canvas& canvas, QPoint origin) {
        if (!pending_) {
            return;
        }
        Pointer<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(connection_, *pending_, nullptr));
        pending_.reset();
        if (!pointer || pointer->same_screen == 0) {
            return;
        }
        takeNotifications();
        if (stale_ && !readImage()) {
            return;
        }
        const int left = pointer->root_x - xHot_ - origin.x();
        const int top = pointer->root_y - yHot_ - origin.y();
        for (int y = std::max(0, -top); y < height_ && top + y < canvas.height; ++y) {
            std::uint32_t* target = canvas.row(top + y);
            const std::uint32_t* source = pixels_.data() + static_cast<std::size_t>(y) * width_;
            for (int x = std::max(0, -left); x < width_ && left + x < canvas.width; ++x) {
                if (source[x] != 0) {
                    target[left + x] = over(source[x], target[left + x]);
                }
            }
        }
    }

private:
    void takeNotifications() {
        while (Pointer<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
            if ((event->response_type & 0x7F) != notifyEvent_) {
                continue;
            }
            const auto* notify = reinterpret_cast<const xcb_xfixes_cursor_notify_event_t*>(event.get());
            stale_ = stale_ || notify->cursor_serial != serial_;
        }
    }

    bool readImage() {
        Pointer<xcb_xfixes_get_cursor_image_reply_t> image(
            xcb_xfixes_get_cursor_image_reply(connection_, xcb_xfixes_get_cursor_image(connection_), nullptr));
        if (!image) {
            return false;
        }
        const int length = xcb_xfixes_get_cursor_image_cursor_image_length(image.get());
        if (length < image->width * image->height) {
            return false;
        }
        const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image.get());
        pixels_.assign(pixels, pixels + static_cast<std::ptrdiff_t>(image->width) * image->height);
        width_ = image->width;
        height_ = image->height;
        xHot_ = image->xhot;
        yHot_ = image->yhot;
        serial_ = image->cursor_serial;
        stale_ = false;
        return true;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    bool available_ = false;
    std::uint8_t notifyEvent_ = 0;
    std::optional<xcb_query_pointer_cookie_t> pending_;
    bool stale_ = true;
    std::uint32_t serial_ = 0;
    int width_ = 0;
    int height_ = 0;
    int xHot_ = 0;
    int yHot_ = 0;
    // Premultiplied ARGB, the order of a BGRA pixel in memory on this machine.
    std::vector<std::uint32_t> pixels_;
};

// Reads a byte of every page: the server fills a segment through a mapping of its own,
// and ours gets each page only when it is first read, which on some machines (a virtual
// machine's page tables) costs as much as all the rest of a frame's work.
void touchPages(const std::uint8_t* bytes, std::size_t size) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const volatile std::uint8_t* memory = bytes;
    for (std::size_t offset = 0; offset < size; offset += page) {
        (void)memory[offset];
    }
}

RootRect rootRectOf(const QRect& rect) {
    return {static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
            static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height())};
}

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

    // Grab thread only.
    std::vector<std::uint8_t> whole;
    // Made by the grab thread before its first read: the scaler comes with the media module,
    // whose loading must not hold up the main thread.
    std::unique_ptr<media_module::FrameScaler> scaler;

    void run();
    void warmUp(ShmImageReader& reader, CursorPainter* cursor, bool& inPlace, std::size_t segmentBytes,
                std::size_t frameBytes);
    std::optional<std::size_t> readIntoSegment(ShmImageReader& reader, CursorPainter* cursor,
                                               const ShmSegment& segment);
    bool readInto(ShmImageReader& reader, CursorPainter* cursor, std::uint8_t* frame);
    std::shared_ptr<const FrameBytes> lend(std::unique_ptr<FrameSlot> slot, const std::uint8_t* data, std::size_t size);
    void compose(const RootPixelsView& read, CursorPainter* cursor, std::uint8_t* frame);
    void deliver(RegionFrame frame);
    void end(const char* reason);
};

std::shared_ptr<const FrameBytes> XShmRegionFrameSource::Stream::lend(std::unique_ptr<FrameSlot> slot,
                                                                      const std::uint8_t* data, std::size_t size) {
    // Holds the stream, whose connection a segment is detached from when it goes.
    struct Lent final : FrameBytes {
        Lent(std::shared_ptr<Stream> owner, std::unique_ptr<FrameSlot> held, const std::uint8_t* data, std::size_t size)
            : FrameBytes(data, size), stream(std::move(owner)), slot(std::move(held)) {}
        ~Lent() override { stream->pool->giveBack(std::move(slot)); }
        std::shared_ptr<Stream> stream;
        std::unique_ptr<FrameSlot> slot;
    };
    return std::make_shared<Lent>(shared_from_this(), std::move(slot), data, size);
}

std::optional<std::size_t> XShmRegionFrameSource::Stream::readIntoSegment(ShmImageReader& reader, CursorPainter* cursor,
                                                                          const ShmSegment& segment) {
    if (cursor != nullptr) {
        cursor->requestPosition();
    }
    std::string failure;
    std::optional<RootPixelsView> read;
    {
        const Timing::Scope timing(Stage::grab);
        read = reader.readInto(rootRectOf(area.onRoot), segment, failure);
    }
    if (!read) {
        if (cursor != nullptr) {
            cursor->forgetPosition();
        }
        return std::nullopt;
    }
    const Canvas canvas{segment.bytes(), read->bytesPerLine, read->width, read->height};
    if (request.opaque) {
        // The fourth byte of a root pixel is padding; 255 there makes it the alpha of an
        // opaque picture.
        const Timing::Scope timing(Stage::copy);
        for (int y = 0; y < canvas.height; ++y) {
            std::uint32_t* row = canvas.row(y);
            for (int x = 0; x < canvas.width; ++x) {
                row[x] |= kOpaque;
            }
        }
    }
    if (cursor != nullptr) {
        const Timing::Scope timing(Stage::cursor);
        cursor->paint(canvas, area.requested.topLeft());
    }
    return read->bytesPerLine;
}

bool XShmRegionFrameSource::Stream::readInto(ShmImageReader& reader, CursorPainter* cursor, std::uint8_t* frame) {
    const RootRect rect = rootRectOf(area.onRoot);
    if (cursor != nullptr) {
        cursor->requestPosition();
    }
    std::string failure;
    std::optional<RootPixelsView> read;
    QImage plain;
    {
        const Timing::Scope timing(Stage::grab);
        read = reader.isOffered() ? reader.readInPlace(rect, failure) : std::nullopt;
        if (!read) {
            plain = readRootWithGetImage(connection.get(), root, rect).image.value_or(QImage());
            if (!plain.isNull()) {
                read = RootPixelsView{plain.constBits(), static_cast<std::size_t>(plain.bytesPerLine()), plain.width(),
                                      plain.height(), plain.format()};
            }
        }
    }
    if (!read) {
        if (cursor != nullptr) {
            cursor->forgetPosition();
        }
        return false;
    }
    if (read->format != QImage::Format_RGB32) {
        // 16- and 30-bit roots are rare; Qt converts them.
        plain = QImage(read->bytes, read->width, read->height, static_cast<qsizetype>(read->bytesPerLine), read->format)
                    .convertToFormat(QImage::Format_RGB32);
        read = RootPixelsView{plain.constBits(), static_cast<std::size_t>(plain.bytesPerLine()), plain.width(),
                              plain.height(), plain.format()};
    }
    compose(*read, cursor, frame);
    return true;
}

void XShmRegionFrameSource::Stream::compose(const RootPixelsView& read, CursorPainter* cursor, std::uint8_t* frame) {
    const auto width = static_cast<int>(request.captureWidth);
    const auto height = static_cast<int>(request.captureHeight);
    const QRect& requested = area.requested;
    const bool scales = requested.width() != width || requested.height() != height;
    Canvas canvas{frame, static_cast<std::size_t>(width) * 4, width, height};
    if (scales) {
        whole.resize(static_cast<std::size_t>(requested.width()) * requested.height() * 4);
        canvas = Canvas{whole.data(), static_cast<std::size_t>(requested.width()) * 4, requested.width(),
                        requested.height()};
    }
    {
        const Timing::Scope timing(Stage::copy);
        if (area.onRoot != requested) {
            std::fill_n(canvas.row(0), static_cast<std::size_t>(canvas.width) * canvas.height, kOpaque);
        }
        // The fourth byte of a root pixel is padding; 255 there makes it the alpha of an
        // opaque picture.
        const QPoint offset = area.onRoot.topLeft() - requested.topLeft();
        for (int y = 0; y < read.height; ++y) {
            const auto* source = reinterpret_cast<const std::uint32_t*>(read.bytes + read.bytesPerLine * y);
            std::uint32_t* target = canvas.row(y + offset.y()) + offset.x();
            for (int x = 0; x < read.width; ++x) {
                target[x] = source[x] | kOpaque;
            }
        }
    }
    if (cursor != nullptr) {
        const Timing::Scope timing(Stage::cursor);
        cursor->paint(canvas, requested.topLeft());
    }
    if (!scales) {
        return;
    }
    const Timing::Scope timing(Stage::scale);
    scaler->scale(canvas.bytes, static_cast<int>(canvas.stride), frame, width * 4);
}

// Makes every frame buffer of the pool and reads the screen into each once, the pointer
// drawn in: the segments are attached, their pages touched on both sides and the scaler's
// tables built before the first frame is due, which would otherwise pay for all of it.
void XShmRegionFrameSource::Stream::warmUp(ShmImageReader& reader, CursorPainter* cursor, bool& inPlace,
                                           std::size_t segmentBytes, std::size_t frameBytes) {
    std::vector<std::unique_ptr<FrameSlot>> warmed;
    while (std::unique_ptr<FrameSlot> slot = pool->take()) {
        if (inPlace && !slot->segment) {
            std::string failure;
            slot->segment = reader.makeSegment(segmentBytes, failure);
            inPlace = slot->segment != nullptr;
        }
        if (inPlace && readIntoSegment(reader, cursor, *slot->segment)) {
            touchPages(slot->segment->bytes(), slot->segment->capacity());
        } else {
            slot->plain.resize(frameBytes);
            (void)readInto(reader, cursor, slot->plain.data());
        }
        warmed.push_back(std::move(slot));
    }
    for (std::unique_ptr<FrameSlot>& slot : warmed) {
        pool->giveBack(std::move(slot));
    }
}

void XShmRegionFrameSource::Stream::deliver(RegionFrame frame) {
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

void XShmRegionFrameSource::Stream::end(const char* reason) {
    {
        std::lock_guard lock(deliveryMutex);
        if (!open) {
            return;
        }
    }
    onStopped(reason);
}

void XShmRegionFrameSource::Stream::run() {
    const QRect& requested = area.requested;
    if (requested.width() != static_cast<int>(request.captureWidth) ||
        requested.height() != static_cast<int>(request.captureHeight)) {
        try {
            scaler = mediaModule().makeFrameScaler(requested.width(), requested.height(),
                                                   static_cast<int>(request.captureWidth),
                                                   static_cast<int>(request.captureHeight));
        } catch (const MediaModuleMissing& missing) {
            end(missing.what());
            return;
        }
        if (!scaler) {
            end(kConnectFailed);
            return;
        }
    }
    ShmImageReader reader(connection.get(), root);
    std::optional<CursorPainter> cursor;
    if (request.showsCursor) {
        cursor.emplace(connection.get(), root);
    }
    const auto interval = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(std::max(request.minInterval, kShortestInterval)));
    const auto frameStride = static_cast<std::size_t>(request.captureWidth) * 4;
    const auto frameBytes = frameStride * static_cast<std::size_t>(request.captureHeight);
    // Where the frame is the area on the root as the server gives it, the server reads it
    // straight into the frame's memory, and no copy is made.
    bool inPlace =
        reader.isOffered() && reader.format() == QImage::Format_RGB32 && !scaler && area.onRoot == area.requested;
    const std::size_t segmentBytes = reader.bytesFor(rootRectOf(area.onRoot));
    warmUp(reader, cursor ? &*cursor : nullptr, inPlace, segmentBytes, frameBytes);
    if (request.onWarm) {
        request.onWarm();
    }
    std::optional<SteadyClock::time_point> failingSince;
    for (SteadyClock::time_point next = SteadyClock::now();; next += interval) {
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
        const SteadyClock::time_point now = SteadyClock::now();
        // A late read moves the schedule instead of catching up in a burst: the next read
        // comes at least four fifths of an interval after this one, never so soon that a
        // recording's rate gate (three quarters of an interval) would refuse its frame.
        next = std::max(next, now - interval / 5);
        // Every slot still in use: this frame is dropped before it costs a read.
        std::unique_ptr<FrameSlot> slot = pool->take();
        if (!slot) {
            continue;
        }
        if (inPlace && !slot->segment) {
            std::string failure;
            slot->segment = reader.makeSegment(segmentBytes, failure);
            inPlace = slot->segment != nullptr;
        }
        std::optional<std::size_t> stride;
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        if (inPlace) {
            stride = readIntoSegment(reader, cursor ? &*cursor : nullptr, *slot->segment);
            data = slot->segment->bytes();
            size = slot->segment->capacity();
        }
        if (!stride) {
            slot->plain.resize(frameBytes);
            if (readInto(reader, cursor ? &*cursor : nullptr, slot->plain.data())) {
                stride = frameStride;
                data = slot->plain.data();
                size = frameBytes;
            }
        }
        if (!stride) {
            pool->giveBack(std::move(slot));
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
        deliver(RegionFrame{lend(std::move(slot), data, size), static_cast<std::int64_t>(*stride), request.captureWidth,
                            request.captureHeight, generation, secondsOf(now), false});
    }
}

XShmRegionFrameSource::XShmRegionFrameSource() = default;

XShmRegionFrameSource::~XShmRegionFrameSource() { stop(); }

std::vector<RegionDisplay> XShmRegionFrameSource::displays() {
    std::vector<RegionDisplay> result;
    const ScreenGeometry geometry = QtScreens::geometry();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const NativeScreen native = QtScreens::nativeScreen(*screens[i]);
        result.push_back({static_cast<std::uint32_t>(i + 1), native.pixels, native.devicePixelRatio,
                          geometry.toDesktop(QtScreens::rectOf(screens[i]->geometry()))});
    }
    return result;
}

std::variant<std::vector<std::uint32_t>, std::string> XShmRegionFrameSource::viewableWindows() {
    const auto own = XcbSupport::OwnConnection::open();
    if (!own.connection) {
        return std::string(kConnectFailed);
    }
    xcb_connection_t* connection = own.connection.get();
    // Children of the root, then the children of those: a reparenting window manager keeps
    // each client one level down, inside its frame.
    std::vector<xcb_window_t> level{own.root};
    std::vector<std::uint32_t> viewable;
    for (int depth = 0; depth < 2 && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> trees;
        for (xcb_window_t parent : level) {
            trees.push_back(xcb_query_tree(connection, parent));
        }
        std::vector<xcb_window_t> children;
        for (auto cookie : trees) {
            Pointer<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, cookie, nullptr));
            if (tree) {
                const xcb_window_t* listed = xcb_query_tree_children(tree.get());
                children.insert(children.end(), listed, listed + xcb_query_tree_children_length(tree.get()));
            }
        }
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        for (xcb_window_t child : children) {
            attributes.push_back(xcb_get_window_attributes(connection, child));
        }
        level.clear();
        for (std::size_t i = 0; i < children.size(); ++i) {
            Pointer<xcb_get_window_attributes_reply_t> reply(
                xcb_get_window_attributes_reply(connection, attributes[i], nullptr));
            if (reply && reply->map_state == XCB_MAP_STATE_VIEWABLE) {
                viewable.push_back(children[i]);
                level.push_back(children[i]);
            }
        }
    }
    if (xcb_connection_has_error(connection) != 0) {
        return std::string(kConnectionLost);
    }
    return viewable;
}

std::variant<RegionFrameSource::Started, std::string> XShmRegionFrameSource::start(RegionStreamRequest request,
                                                                                   FrameHandler onFrame,
                                                                                   StopHandler onStopped) {
    stop();
    const std::vector<RegionDisplay> all = displays();
    auto own = XcbSupport::OwnConnection::open();
    if (!own.connection || all.empty()) {
        return std::string(kConnectFailed);
    }
    const auto chosen =
        std::find_if(all.begin(), all.end(), [&](const RegionDisplay& d) { return d.id == request.displayId; });
    const RegionDisplay& display = chosen == all.end() ? all.front() : *chosen;

    request.captureWidth = std::max<std::int64_t>(request.captureWidth, 1);
    request.captureHeight = std::max<std::int64_t>(request.captureHeight, 1);
    const Rect source = request.sourceRect.standardized();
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

void XShmRegionFrameSource::stop() { stopIf(std::nullopt); }

void XShmRegionFrameSource::stop(std::uint64_t generation) { stopIf(generation); }

void XShmRegionFrameSource::stopIf(std::optional<std::uint64_t> generation) {
    std::shared_ptr<Stream> stream;
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        if (generation && (!stream_ || stream_->generation != *generation)) {
            return;
        }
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
    FrameHandler onFrame;
    StopHandler onStopped;
    {
        std::lock_guard lock(stream->deliveryMutex);
        stream->open = false;
        // The handlers may hold frames, and a frame holds its stream: let them go, outside
        // the lock, so the stream can end once its last frame does.
        onFrame = std::exchange(stream->onFrame, nullptr);
        onStopped = std::exchange(stream->onStopped, nullptr);
    }
}

} // namespace tavrilune

#include "app/platform/linux/X11RootImage.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <xcb/shm.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/platform/linux/XcbSupport.h"

namespace tavrilune {

namespace {

using XcbSupport::Pointer;

const xcb_screen_t* screenOfRoot(xcb_connection_t* connection, xcb_window_t root) {
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0; xcb_screen_next(&it)) {
        if (it.data->root == root) {
            return it.data;
        }
    }
    return nullptr;
}

std::string errorText(const xcb_generic_error_t* error) {
    return error != nullptr ? xErrorName(error->error_code) : std::string("no reply");
}

} // namespace

std::size_t RootPixelLayout::bytesPerLine(int width) const {
    const std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel);
    const auto pad = static_cast<std::size_t>(scanlinePad > 0 ? scanlinePad : 32);
    return (bits + pad - 1) / pad * pad / 8;
}

std::optional<QImage::Format> RootPixelLayout::formatFor(int depth, int bitsPerPixel, bool sameByteOrder) {
    if (!sameByteOrder) {
        return std::nullopt;
    }
    if ((depth == 24 || depth == 32) && bitsPerPixel == 32) {
        return QImage::Format_RGB32;
    }
    if (depth == 30 && bitsPerPixel == 32) {
        return QImage::Format_RGB30;
    }
    if (depth == 16 && bitsPerPixel == 16) {
        return QImage::Format_RGB16;
    }
    return std::nullopt;
}

std::optional<RootPixelLayout> RootPixelLayout::of(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t* screen = screenOfRoot(connection, root);
    if (screen == nullptr) {
        return std::nullopt;
    }
    const bool littleEndian = std::endian::native == std::endian::little;
    const bool sameByteOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == littleEndian;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
        if (it.data->depth != screen->root_depth) {
            continue;
        }
        const auto format = formatFor(it.data->depth, it.data->bits_per_pixel, sameByteOrder);
        if (!format) {
            return std::nullopt;
        }
        return RootPixelLayout{*format, it.data->bits_per_pixel, it.data->scanline_pad};
    }
    return std::nullopt;
}

std::string xErrorName(std::uint8_t errorCode) {
    static constexpr std::array<const char*, 18> names{
        "Success",   "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",
        "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
        "BadColor",  "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation"};
    if (errorCode < names.size()) {
        return names[errorCode];
    }
    return "X error " + std::to_string(errorCode);
}

// ---------------------------------------------------------------------------------------
// ShmSegment

std::unique_ptr<ShmSegment> ShmSegment::attach(xcb_connection_t* connection, std::size_t bytes, bool passesFds,
                                               std::string& failure) {
    std::unique_ptr<ShmSegment> segment(new ShmSegment(connection));
    const bool attached = passesFds ? segment->attachFd(bytes, failure) : segment->attachSysV(bytes, failure);
    return attached ? std::move(segment) : nullptr;
}

ShmSegment::~ShmSegment() {
    if (memory_ == nullptr) {
        return;
    }
    xcb_shm_detach(connection_, id_);
    xcb_flush(connection_);
    if (isSysV_) {
        ::shmdt(memory_);
    } else {
        ::munmap(memory_, capacity_);
    }
}

bool ShmSegment::attachFd(std::size_t bytes, std::string& failure) {
    const int fd = ::memfd_create("tavrilune-capture", MFD_CLOEXEC);
    if (fd < 0) {
        failure = std::string("memfd_create: ") + std::strerror(errno);
        return false;
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        failure = std::string("ftruncate: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        failure = std::string("mmap: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    const std::uint32_t segment = xcb_generate_id(connection_);
    // xcb closes the descriptor once it is sent.
    Pointer<xcb_generic_error_t> error(
        xcb_request_check(connection_, xcb_shm_attach_fd_checked(connection_, segment, fd, 0)));
    if (error) {
        failure = errorText(error.get());
        ::munmap(memory, bytes);
        return false;
    }
    id_ = segment;
    memory_ = static_cast<std::uint8_t*>(memory);
    capacity_ = bytes;
    isSysV_ = false;
    return true;
}

bool ShmSegment::attachSysV(std::size_t bytes, std::string& failure) {
    const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        failure = std::string("shmget: ") + std::strerror(errno);
        return false;
    }
    void* memory = ::shmat(id, nullptr, 0);
    const std::uint32_t segment = xcb_generate_id(connection_);
    Pointer<xcb_generic_error_t> error;
    if (memory != reinterpret_cast<void*>(-1)) {
        error.reset(xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, id, 0)));
    }
    // Once both sides are attached, the segment goes away with the last of them, even
    // if this process dies.
    ::shmctl(id, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) {
        failure = std::string("shmat: ") + std::strerror(errno);
        return false;
    }
    if (error) {
        failure = errorText(error.get());
        ::shmdt(memory);
        return false;
    }
    id_ = segment;
    memory_ = static_cast<std::uint8_t*>(memory);
    capacity_ = bytes;
    isSysV_ = true;
    return true;
}

// ---------------------------------------------------------------------------------------
// ShmImageReader

ShmImageReader::ShmImageReader(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root), layout_(RootPixelLayout::of(connection, root)) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (extension == nullptr || extension->present == 0) {
        return;
    }
    Pointer<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    if (!version) {
        return;
    }
    offered_ = true;
    passesFds_ = version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2);
}

ShmImageReader::~ShmImageReader() = default;

std::size_t ShmImageReader::bytesFor(RootRect rect) const {
    return layout_ ? layout_->bytesPerLine(rect.width) * rect.height : 0;
}

std::unique_ptr<ShmSegment> ShmImageReader::makeSegment(std::size_t bytes, std::string& failure) const {
    if (!offered_) {
        failure = "MIT-SHM missing";
        return nullptr;
    }
    return ShmSegment::attach(connection_, bytes, passesFds_, failure);
}

bool ShmImageReader::canRead(RootRect rect, std::string& failure) const {
    if (!offered_) {
        failure = "MIT-SHM missing";
        return false;
    }
    if (!layout_) {
        failure = "unsupported pixel format";
        return false;
    }
    if (rect.width == 0 || rect.height == 0) {
        failure = "empty rectangle";
        return false;
    }
    return true;
}

std::optional<RootPixelsView> ShmImageReader::readInPlace(RootRect rect, std::string& failure) {
    if (!canRead(rect, failure)) {
        return std::nullopt;
    }
    const std::size_t bytes = bytesFor(rect);
    if (!segment_ || segment_->capacity() < bytes) {
        segment_.reset();
        segment_ = makeSegment(bytes, failure);
        if (!segment_) {
            return std::nullopt;
        }
    }
    return readInto(rect, *segment_, failure);
}

std::optional<RootPixelsView> ShmImageReader::readInto(RootRect rect, const ShmSegment& segment, std::string& failure) {
    if (!canRead(rect, failure)) {
        return std::nullopt;
    }
    const std::size_t stride = layout_->bytesPerLine(rect.width);
    const std::size_t bytes = stride * rect.height;
    if (segment.capacity() < bytes) {
        failure = "segment too small";
        return std::nullopt;
    }
    xcb_generic_error_t* rawError = nullptr;
    Pointer<xcb_shm_get_image_reply_t> reply(
        xcb_shm_get_image_reply(connection_,
                                xcb_shm_get_image(connection_, root_, rect.x, rect.y, rect.width, rect.height, ~0u,
                                                  XCB_IMAGE_FORMAT_Z_PIXMAP, segment.id(), 0),
                                &rawError));
    Pointer<xcb_generic_error_t> error(rawError);
    if (!reply || error) {
        failure = errorText(error.get());
        return std::nullopt;
    }
    if (reply->size < bytes) {
        failure = "short image";
        return std::nullopt;
    }
    return RootPixelsView{segment.bytes(), stride, rect.width, rect.height, layout_->format};
}

DisplayGrab::Read ShmImageReader::read(RootRect rect) {
    std::string failure;
    const std::optional<RootPixelsView> view = readInPlace(rect, failure);
    if (!view) {
        return {std::nullopt, failure};
    }
    QImage image(view->width, view->height, view->format);
    if (image.isNull()) {
        return {std::nullopt, "out of memory"};
    }
    const std::size_t stride = view->bytesPerLine;
    if (static_cast<std::size_t>(image.bytesPerLine()) == stride) {
        std::memcpy(image.bits(), view->bytes, stride * view->height);
    } else {
        const std::size_t rowBytes = std::min(stride, static_cast<std::size_t>(image.bytesPerLine()));
        for (int row = 0; row < view->height; ++row) {
            std::memcpy(image.scanLine(row), view->bytes + static_cast<std::size_t>(row) * stride, rowBytes);
        }
    }
    return {std::move(image), {}};
}

DisplayGrab::Read readRootWithGetImage(xcb_connection_t* connection, xcb_window_t root, RootRect rect) {
    const auto layout = RootPixelLayout::of(connection, root);
    if (!layout) {
        return {std::nullopt, "unsupported pixel format"};
    }
    if (rect.width == 0 || rect.height == 0) {
        return {std::nullopt, "empty rectangle"};
    }
    xcb_generic_error_t* rawError = nullptr;
    Pointer<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, rect.x, rect.y, rect.width, rect.height, ~0u),
        &rawError));
    Pointer<xcb_generic_error_t> error(rawError);
    if (!reply || error) {
        return {std::nullopt, errorText(error.get())};
    }
    const std::size_t stride = layout->bytesPerLine(rect.width);
    if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < stride * rect.height) {
        return {std::nullopt, "short image"};
    }
    uchar* data = xcb_get_image_data(reply.get());
    // The image frees the reply when its last copy goes.
    QImage image(
        data, rect.width, rect.height, static_cast<qsizetype>(stride), layout->format,
        [](void* reply) { std::free(reply); }, reply.get());
    if (image.isNull()) {
        return {std::nullopt, "out of memory"};
    }
    reply.release();
    return {std::move(image), {}};
}

} // namespace tavrilune

#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QImage>

#include "app/platform/DisplayGrab.h"

namespace tavrilune {

// How the server hands out root pixels (Z pixmap): the image format they already are,
// and the bytes of one row.
struct RootPixelLayout {
    QImage::Format format = QImage::Format_Invalid;
    int bitsPerPixel = 0;
    int scanlinePad = 32;

    std::size_t bytesPerLine(int width) const;

    // The layout of the connection's screen with this root; nothing for pixels Qt has no
    // format for as they are (a depth other than 16, 24, 30 or 32, or a byte order
    // other than this machine's).
    static std::optional<RootPixelLayout> of(xcb_connection_t* connection, xcb_window_t root);
    static std::optional<QImage::Format> formatFor(int depth, int bitsPerPixel, bool sameByteOrder);
};

// A rectangle of root pixels, as X requests take it.
struct RootRect {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// The name of an X error code ("BadMatch"), for log lines.
std::string xErrorName(std::uint8_t errorCode);

// Root pixels in place: rows `bytesPerLine` apart in the layout's format.
struct RootPixelsView {
    const std::uint8_t* bytes = nullptr;
    std::size_t bytesPerLine = 0;
    int width = 0;
    int height = 0;
    QImage::Format format = QImage::Format_Invalid;
};

// One MIT-SHM segment, mapped here and attached to a connection: passed as a memfd
// (MIT-SHM 1.2) or else as a SysV segment marked for removal at once. Detached and
// unmapped when it goes, so the connection must outlive it.
class ShmSegment {
public:
    // Nothing, with the reason in `failure`, when it cannot be made.
    static std::unique_ptr<ShmSegment> attach(xcb_connection_t* connection, std::size_t bytes, bool passesFds,
                                              std::string& failure);
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    std::uint8_t* bytes() const { return memory_; }
    std::size_t capacity() const { return capacity_; }
    std::uint32_t id() const { return id_; }

private:
    explicit ShmSegment(xcb_connection_t* connection) : connection_(connection) {}
    bool attachFd(std::size_t bytes, std::string& failure);
    bool attachSysV(std::size_t bytes, std::string& failure);

    xcb_connection_t* connection_;
    std::uint32_t id_ = 0;
    std::uint8_t* memory_ = nullptr;
    std::size_t capacity_ = 0;
    bool isSysV_ = false;
};

// Reads root rectangles through MIT-SHM: into a segment of its own that is reused while
// it is large enough, or into a segment of the caller's. read() copies each read into an
// image of its own. Not thread safe: one thread reads at a time.
class ShmImageReader {
public:
    ShmImageReader(xcb_connection_t* connection, xcb_window_t root);
    ~ShmImageReader();
    ShmImageReader(const ShmImageReader&) = delete;
    ShmImageReader& operator=(const ShmImageReader&) = delete;

    // Whether the server offers MIT-SHM at all.
    bool isOffered() const { return offered_; }
    // The format reads come in; Format_Invalid for pixels the reader cannot read.
    QImage::Format format() const { return layout_ ? layout_->format : QImage::Format_Invalid; }
    DisplayGrab::Read read(RootRect rect);
    // The rectangle in the reader's own segment, valid until the next read: no copy is
    // made. Nothing, with the reason in `failure`, when the read failed.
    std::optional<RootPixelsView> readInPlace(RootRect rect, std::string& failure);
    // Gives the reader's own segment back; the next read in place makes another.
    void releaseSegment() { segment_.reset(); }
    // The bytes a read of `rect` takes; 0 for pixels the reader cannot read.
    std::size_t bytesFor(RootRect rect) const;
    // A segment of `bytes` on the reader's connection, to read into with readInto().
    std::unique_ptr<ShmSegment> makeSegment(std::size_t bytes, std::string& failure) const;
    // The rectangle read into `segment`, at its start.
    std::optional<RootPixelsView> readInto(RootRect rect, const ShmSegment& segment, std::string& failure);

private:
    bool canRead(RootRect rect, std::string& failure) const;

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::optional<RootPixelLayout> layout_;
    bool offered_ = false;
    bool passesFds_ = false;
    std::unique_ptr<ShmSegment> segment_;
};

// The same rectangle with a core GetImage request, the reply's memory becoming the
// image's without a copy.
DisplayGrab::Read readRootWithGetImage(xcb_connection_t* connection, xcb_window_t root, RootRect rect);

} // namespace tavrilune

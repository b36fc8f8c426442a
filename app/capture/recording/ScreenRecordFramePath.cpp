#include "app/capture/recording/ScreenRecordFramePath.h"

#include <cstring>

#include <QImage>

#include "app/capture/recording/ScreenRecordCompositor.h"
#include "app/capture/recording/ScreenRecordFrameSpool.h"
#include "app/capture/recording/ScreenRecordInputOverlay.h"
#include "core/support/Clock.h"
#include "media/module/ScreenRecordEncoder.h"

namespace tavrilune::ScreenRecordFramePath {

namespace {

using EncoderSource = ScreenRecordEncoder::AudioSource;

// The pixels of a frame as a premultiplied BGRA image of its own.
QImage imageOf(const RegionFrame& frame) {
    QImage image(static_cast<int>(frame.width), static_cast<int>(frame.height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return image;
    }
    const auto rowBytes = static_cast<std::size_t>(frame.width) * 4;
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), frame.bytes->data() + y * frame.stride, rowBytes);
        if (!frame.hasAlpha) {
            // A frame without alpha may leave the fourth byte as the screen had it.
            auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            for (std::int64_t x = 0; x < frame.width; ++x) {
                row[x] |= 0xFF000000u;
            }
        }
    }
    return image;
}

PixelBuffer pixelsOf(std::shared_ptr<const void> storage, const std::uint8_t* pixels, std::int64_t width,
                     std::int64_t height, std::int64_t bytesPerRow) {
    PixelBuffer buffer;
    buffer.storage = std::move(storage);
    buffer.pixels = pixels;
    buffer.width = static_cast<int>(width);
    buffer.height = static_cast<int>(height);
    buffer.bytesPerRow = static_cast<int>(bytesPerRow);
    return buffer;
}

} // namespace

std::optional<double> markAcceptedFrame(ScreenRecordFrameBuffer& buffer, double now) {
    std::lock_guard guard(buffer.lock);
    if (!buffer.running) {
        return std::nullopt;
    }
    const double elapsed = now - buffer.startedAt;
    if (buffer.lastAcceptedTime >= 0 && elapsed - buffer.lastAcceptedTime < 0.75 * buffer.minInterval) {
        return std::nullopt;
    }
    buffer.lastAcceptedTime = elapsed;
    return elapsed;
}

void acceptFrame(ScreenRecordFrameBuffer& buffer, const Clock& clock, const RegionFrame& frame) {
    const double now = frame.timestamp > 0 ? frame.timestamp : clock.monotonicSeconds();
    std::shared_ptr<ScreenRecordEncoder> encoder;
    std::shared_ptr<ScreenRecordFrameSpool> spool;
    std::shared_ptr<ScreenRecordInputOverlay> overlay;
    double selectionWidth = 1;
    double selectionHeight = 1;
    std::int64_t captureWidth = 2;
    std::int64_t captureHeight = 2;
    ScreenRecordAccent accent;
    {
        std::lock_guard guard(buffer.lock);
        if (!buffer.running || buffer.streamID != frame.generation) {
            return;
        }
        // Not a frame of the recording, so none it lost either.
        if (const double elapsed = now - buffer.startedAt; elapsed < 0 || elapsed >= buffer.duration) {
            return;
        }
        encoder = buffer.encoder.lock();
        spool = buffer.gifSpool.lock();
        overlay = buffer.overlay.lock();
        selectionWidth = buffer.selectionWidth;
        selectionHeight = buffer.selectionHeight;
        captureWidth = buffer.captureWidth;
        captureHeight = buffer.captureHeight;
        accent = buffer.accent;
    }
    const auto tally = [&buffer](bool kept) {
        std::lock_guard guard(buffer.lock);
        ++(kept ? buffer.framesKept : buffer.framesRefused);
    };
    const auto refused = [&] { tally(false); };
    const auto kept = [&] { tally(true); };
    if (!frame.isWhole()) {
        refused();
        return;
    }
    const ScreenRecordInputOverlay::Snapshot items =
        overlay ? overlay->threadSafeSnapshot(now) : ScreenRecordInputOverlay::Snapshot{};
    const bool drawsItems = !items.pulses.empty() || !items.keys.empty();

    // Frames of the capture size go to the encoder as they are: it copies only to draw.
    if (encoder && !spool && frame.width == captureWidth && frame.height == captureHeight) {
        const std::optional<double> elapsed = markAcceptedFrame(buffer, now);
        if (!elapsed) {
            return;
        }
        PixelBuffer pixels = pixelsOf(frame.bytes, frame.bytes->data(), frame.width, frame.height, frame.stride);
        const bool taken = !drawsItems
                               ? encoder->append(std::move(pixels), *elapsed)
                               : encoder->append(std::move(pixels), *elapsed,
                                                 [items, selectionWidth, selectionHeight,
                                                  accent](std::uint8_t* bgra, int bytesPerRow, int width, int height) {
                                                     ScreenRecordCompositor::drawOnto(bgra, width, height, bytesPerRow,
                                                                                      selectionWidth, selectionHeight,
                                                                                      items.pulses, items.keys, accent);
                                                 });
        taken ? kept() : refused();
        return;
    }

    // A kept frame that then finds no free slot still counts as the last kept one.
    const std::optional<double> elapsed = markAcceptedFrame(buffer, now);
    if (!elapsed) {
        return;
    }
    BoundedWorkGate* gate = encoder ? &encoder->appendGate() : spool ? &spool->frameGate() : nullptr;
    if (gate == nullptr || !gate->tryAcquire()) {
        refused();
        return;
    }
    QImage image = imageOf(frame);
    if (image.isNull()) {
        gate->release();
        refused();
        return;
    }
    kept();
    if (drawsItems) {
        if (auto composited = ScreenRecordCompositor::composite(image, selectionWidth, selectionHeight, items.pulses,
                                                                items.keys, accent)) {
            image = std::move(*composited);
        }
    }
    if (!encoder) {
        spool->appendReserved(std::move(image), *elapsed, ScreenRecordFrameBuffer::gifMaxEdge);
        return;
    }
    auto owner = std::make_shared<const QImage>(std::move(image));
    const std::uint8_t* bits = owner->constBits();
    const std::int64_t width = owner->width();
    const std::int64_t height = owner->height();
    const std::int64_t bytesPerRow = owner->bytesPerLine();
    encoder->appendReserved(pixelsOf(std::move(owner), bits, width, height, bytesPerRow), *elapsed);
}

void acceptAudio(ScreenRecordFrameBuffer& buffer, const AudioFragment& fragment, AudioSource source) {
    std::shared_ptr<ScreenRecordEncoder> encoder;
    double startedAt = 0;
    {
        std::lock_guard guard(buffer.lock);
        if (!buffer.running) {
            return;
        }
        encoder = buffer.encoder.lock();
        startedAt = buffer.startedAt;
    }
    if (encoder) {
        encoder->appendAudio(fragment.samples,
                             source == AudioSource::system ? EncoderSource::system : EncoderSource::microphone,
                             fragment.time, startedAt);
    }
}

} // namespace tavrilune::ScreenRecordFramePath

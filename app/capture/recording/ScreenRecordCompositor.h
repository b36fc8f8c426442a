#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QFont>
#include <QImage>

#include "core/recording/ScreenRecordClickPulse.h"
#include "core/recording/ScreenRecordKeyChip.h"
#include "core/recording/ScreenRecordOverlayDrawing.h"
#include "media/recording/ScreenRecordAutoZoomRenderer.h"

namespace tavrilune {

// Burns click rings and key chips into recorded frames. Pure; runs on any thread.
namespace ScreenRecordCompositor {

// The frame with the overlays drawn over it, or no image for a frame without pixels.
std::optional<QImage> composite(const QImage& base, double selectionWidthPoints, double selectionHeightPoints,
                                const std::vector<ScreenRecordClickPulseLogic::ActivePulse>& pulses,
                                const std::vector<ScreenRecordKeyHUDLogic::VisibleChip>& keys,
                                const ScreenRecordAccent& accent);

// The same drawing straight onto premultiplied BGRA bytes (the encoder's copy of a
// frame); false when the buffer has no pixels. The zoom renderer passes where its camera
// puts each pulse.
bool drawOnto(std::uint8_t* bgra, int width, int height, int bytesPerRow, double selectionWidthPoints,
              double selectionHeightPoints, const std::vector<ScreenRecordClickPulseLogic::ActivePulse>& pulses,
              const std::vector<ScreenRecordKeyHUDLogic::VisibleChip>& keys, const ScreenRecordAccent& accent,
              const ScreenRecordOverlayDrawing::PulsePosition& pulsePosition = {});

// The zoom renderer's painter: the overlays of one zoomed frame, where its camera puts them.
void paintZoomOverlays(std::uint8_t* bgra, int width, int height, int bytesPerRow,
                       const ScreenRecordAutoZoomRenderer::Overlays& overlays);

// The semibold monospaced chip font at a pixel size, from a family that has every special
// key symbol, so chips never show missing-glyph boxes.
QFont chipFont(double pixelSize);

} // namespace ScreenRecordCompositor

} // namespace tavrilune

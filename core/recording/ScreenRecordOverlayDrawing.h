#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/recording/ScreenRecordClickPulse.h"
#include "core/recording/ScreenRecordKeyChip.h"
#include "core/support/Geometry.h"

namespace tavrilune {

// The click rings and key chips of one frame as a list of primitives, so that the live
// compositor and the zoom renderer draw exactly the same shapes with whatever painter
// they have. Everything is in the frame's pixels with the origin at the top left, y down.
namespace ScreenRecordOverlayDrawing {

struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    friend bool operator==(const Colour&, const Colour&) = default;
};

struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const Box&, const Box&) = default;
};

// In pixels along the stroke, starting with a dash at phase 0.
struct Dash {
    double on = 0;
    double off = 0;

    friend bool operator==(const Dash&, const Dash&) = default;
};

// A stroked circle.
struct Ring {
    Point centre;
    double radius = 0;
    double lineWidth = 0;
    Colour colour;
    std::optional<Dash> dash;

    friend bool operator==(const Ring&, const Ring&) = default;
};

// A filled circle.
struct Dot {
    Point centre;
    double radius = 0;
    Colour colour;

    friend bool operator==(const Dot&, const Dot&) = default;
};

// A rounded rectangle filled with the non-zero rule.
struct ChipFill {
    Box box;
    double cornerRadius = 0;
    Colour colour;

    friend bool operator==(const ChipFill&, const ChipFill&) = default;
};

// A solid rounded outline along the chip's edge.
struct ChipOutline {
    Box box;
    double cornerRadius = 0;
    double lineWidth = 0;
    Colour colour;

    friend bool operator==(const ChipOutline&, const ChipOutline&) = default;
};

// Text in the semibold monospaced system font; box is where the measured text sits.
struct ChipLabel {
    std::string text;
    Box box;
    double pixelSize = 0;
    Colour colour;

    friend bool operator==(const ChipLabel&, const ChipLabel&) = default;
};

using Primitive = std::variant<Ring, Dot, ChipFill, ChipOutline, ChipLabel>;

// The size of a label set in the chip font at a pixel size.
using MeasureText = std::function<Size(std::string_view text, double pixelSize)>;
// Where a pulse's position (selection points, top-left origin) lands in the picture, in
// the same units; the zoom renderer passes its camera's re-projection.
using PulsePosition = std::function<Point(Point)>;

inline constexpr double chipFontMinimum = 11;
inline constexpr double chipFontMaximum = 18;

// The primitives in drawing order: each pulse's ring then its dot, in list order; then
// each chip's fill, outline and label, left to right from the lower-left corner. A
// selection side below one point counts as one; a frame without pixels draws nothing.
std::vector<Primitive> build(double frameWidth, double frameHeight, double selectionWidthPoints,
                             double selectionHeightPoints,
                             const std::vector<ScreenRecordClickPulseLogic::ActivePulse>& pulses,
                             const std::vector<ScreenRecordKeyHUDLogic::VisibleChip>& chips,
                             const ScreenRecordAccent& accent, const MeasureText& measureText,
                             const PulsePosition& pulsePosition = {});

} // namespace ScreenRecordOverlayDrawing

} // namespace tavrilune

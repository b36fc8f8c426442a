#include "core/recording/ScreenRecordOverlayDrawing.h"

#include <algorithm>

namespace tavrilune::ScreenRecordOverlayDrawing {

namespace {

constexpr double kMaxRingRadiusPoints = 22;
constexpr Dash kRightClickDash{4, 3};

struct Scales {
    double x;
    double y;
    double mean;
};

void addPulse(std::vector<Primitive>& out, const ScreenRecordClickPulseLogic::ActivePulse& active, const Scales& scale,
              const ScreenRecordAccent& accent, const PulsePosition& position) {
    const double progress = active.progress;
    const double opacity = ScreenRecordClickPulseLogic::ringOpacity(progress);
    const Point local = position ? position({active.pulse.x, active.pulse.y}) : Point{active.pulse.x, active.pulse.y};
    const Point centre{scale.x * local.x, scale.y * local.y};
    const double radius = scale.mean * ScreenRecordClickPulseLogic::ringRadius(progress, kMaxRingRadiusPoints);
    const double lineWidth = std::max(2.5 * scale.mean, 2.0);
    const Colour accentAt{accent.red, accent.green, accent.blue, opacity};

    Ring ring{centre, radius, lineWidth, accentAt, std::nullopt};
    if (active.pulse.button == ScreenRecordClickButton::right) {
        ring.colour = Colour{1, 1, 1, opacity * 0.85};
        ring.dash = kRightClickDash;
    }
    out.emplace_back(ring);
    out.emplace_back(Dot{centre, 0.35 * radius, Colour{accent.red, accent.green, accent.blue, opacity * 0.25}});
}

void addChips(std::vector<Primitive>& out, const std::vector<ScreenRecordKeyHUDLogic::VisibleChip>& chips,
              double frameHeight, double selectionWidth, double selectionHeight, const Scales& scale,
              const MeasureText& measureText) {
    const ScreenRecordKeyHUDLogic::Layout layout =
        ScreenRecordKeyHUDLogic::layout(chips.size(), selectionWidth, selectionHeight);
    const double pixelSize =
        std::max(std::min(layout.chipHeight * scale.mean * 0.55, chipFontMaximum), chipFontMinimum);
    const double insetX = 8 * scale.mean;
    const double insetY = 4 * scale.mean;
    const double gap = layout.spacing * scale.mean;
    const double bottom = frameHeight - layout.originYFromBottom * scale.y;

    double x = layout.originX * scale.x;
    for (const auto& [chip, opacity] : chips) {
        const Size text = measureText(chip.label, pixelSize);
        const Box box{x, bottom - (text.height + 2 * insetY), text.width + 2 * insetX, text.height + 2 * insetY};
        const double corner = std::min(box.height / 2, 8.0);
        out.emplace_back(ChipFill{box, corner, Colour{0.08, 0.08, 0.08, opacity * 0.78}});
        out.emplace_back(ChipOutline{box, corner, 1, Colour{1, 1, 1, opacity * 0.18}});
        out.emplace_back(ChipLabel{chip.label, Box{box.x + insetX, box.y + insetY, text.width, text.height}, pixelSize,
                                   Colour{1, 1, 1, opacity}});
        x += box.width + gap;
    }
}

} // namespace

std::vector<Primitive> build(double frameWidth, double frameHeight, double selectionWidthPoints,
                             double selectionHeightPoints,
                             const std::vector<ScreenRecordClickPulseLogic::ActivePulse>& pulses,
                             const std::vector<ScreenRecordKeyHUDLogic::VisibleChip>& chips,
                             const ScreenRecordAccent& accent, const MeasureText& measureText,
                             const PulsePosition& pulsePosition) {
    std::vector<Primitive> primitives;
    if (!(frameWidth > 0 && frameHeight > 0)) {
        return primitives;
    }
    Scales scale{frameWidth / std::max(selectionWidthPoints, 1.0), frameHeight / std::max(selectionHeightPoints, 1.0),
                 0};
    scale.mean = (scale.x + scale.y) / 2;

    primitives.reserve(2 * pulses.size() + 3 * chips.size());
    for (const auto& pulse : pulses) {
        addPulse(primitives, pulse, scale, accent, pulsePosition);
    }
    addChips(primitives, chips, frameHeight, selectionWidthPoints, selectionHeightPoints, scale, measureText);
    return primitives;
}

} // namespace tavrilune::ScreenRecordOverlayDrawing

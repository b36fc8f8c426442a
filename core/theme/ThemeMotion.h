#pragma once

#include "core/theme/ThemeDefinition.h"

namespace tavrilune {

// The animated changes of the design system, each with its own curve per theme.
enum class MotionFamily {
    selection,     // selected state of cards and selectable rows
    hover,         // hover, focus and switch changes
    press,         // button press feedback
    themeChange,   // colour scheme and theme id
    panel,         // a panel's own changes: banners coming and going, scrolling to a selection
    panelStandard, // the standard panel animation: larger changes of a panel's content
    panelShort,    // the short panel animation: small feedback inside a panel
};

struct MotionCurve {
    enum class Kind { spring, easeOut, easeInOut, linear };
    Kind kind = Kind::linear;
    // Seconds; for a spring, its response (the period of the undamped oscillation).
    double duration = 0;
    // Springs only: 1 is critically damped, below 1 overshoots.
    double dampingFraction = 0;

    friend bool operator==(const MotionCurve&, const MotionCurve&) = default;
};

// The curve a theme's motion style gives a family. Callers use no animation at all
// while the desktop asks for reduced motion.
MotionCurve motionCurve(ThemeMotionStyle style, MotionFamily family);

} // namespace tavrilune

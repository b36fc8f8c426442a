#include "core/theme/ThemeMotion.h"

namespace tavrilune {

namespace {

constexpr MotionCurve easeOut(double seconds) { return {MotionCurve::Kind::easeOut, seconds, 0}; }
constexpr MotionCurve easeInOut(double seconds) { return {MotionCurve::Kind::easeInOut, seconds, 0}; }
constexpr MotionCurve linear(double seconds) { return {MotionCurve::Kind::linear, seconds, 0}; }

} // namespace

MotionCurve motionCurve(ThemeMotionStyle style, MotionFamily family) {
    switch (style) {
    case ThemeMotionStyle::fluid:
        switch (family) {
        case MotionFamily::selection: return {MotionCurve::Kind::spring, 0.18, 0.81};
        case MotionFamily::hover: return easeOut(0.12);
        case MotionFamily::press: return easeOut(0.1);
        case MotionFamily::themeChange: return easeInOut(0.22);
        case MotionFamily::panel:
        case MotionFamily::panelStandard: return {MotionCurve::Kind::spring, 0.24, 1.0};
        case MotionFamily::panelShort: return easeOut(0.12);
        }
        break;
    case ThemeMotionStyle::precise:
        switch (family) {
        case MotionFamily::selection: return easeOut(0.14);
        case MotionFamily::hover: return easeOut(0.1);
        case MotionFamily::press: return easeOut(0.08);
        case MotionFamily::themeChange: return easeInOut(0.22);
        case MotionFamily::panel:
        case MotionFamily::panelStandard: return easeInOut(0.18);
        case MotionFamily::panelShort: return easeOut(0.1);
        }
        break;
    case ThemeMotionStyle::stepped:
        switch (family) {
        case MotionFamily::selection: return linear(0.08);
        case MotionFamily::hover: return linear(0.06);
        case MotionFamily::press: return linear(0.04);
        case MotionFamily::themeChange:
        case MotionFamily::panel:
        case MotionFamily::panelStandard: return linear(0.1);
        case MotionFamily::panelShort: return linear(0.06);
        }
        break;
    case ThemeMotionStyle::brutal:
        switch (family) {
        case MotionFamily::selection:
        case MotionFamily::hover:
        case MotionFamily::themeChange:
        case MotionFamily::panelShort: return linear(0.1);
        case MotionFamily::press: return linear(0.08);
        case MotionFamily::panel:
        case MotionFamily::panelStandard: return linear(0.14);
        }
        break;
    }
    return linear(0);
}

} // namespace tavrilune

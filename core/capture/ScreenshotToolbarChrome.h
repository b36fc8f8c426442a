#pragma once

#include <cstdint>

#include "core/theme/ThemeDefinition.h"

// The capture overlay's own palette over the theme in force: the floating toolbar, its
// chips and buttons, popovers and badges. Each colour is decided on the theme's button
// chrome first and then on its appearance; nothing is cached, so callers read them anew
// whenever the theme changes.
namespace tavrilune::ScreenshotToolbarChrome {

// `surfaceSolidity` is the user's solidity of a translucent theme; a value that is not
// a positive finite number counts as 0.
ThemeColor panelFill(const ThemeDefinition& theme, double surfaceSolidity);
ThemeColor panelStroke(const ThemeDefinition& theme);
// A drop shadow of `regularOpacity` under a dark theme: lighter under a light one, a hard
// border-coloured one under pixel chrome, none under brutal chrome.
ThemeColor shadowColor(const ThemeDefinition& theme, double regularOpacity);
ThemeColor label(const ThemeDefinition& theme);
ThemeColor secondaryLabel(const ThemeDefinition& theme);
ThemeColor buttonFill(const ThemeDefinition& theme);
ThemeColor chipFill(const ThemeDefinition& theme);
ThemeColor buttonFillPressed(const ThemeDefinition& theme);

// Technical, pixel and brutal chrome draw the borders and monospaced small labels that
// soft and glass chrome leave out.
bool drawsBorders(const ThemeDefinition& theme);
// A tool or choice button's border; clear where none shows.
ThemeColor buttonBorder(const ThemeDefinition& theme, bool selected);
// The colour the theme's border decoration is calibrated with: the second accent,
// except on an unselected tool button.
ThemeColor buttonCalibration(const ThemeDefinition& theme, bool toolButton, bool selected);
// The border of a chip, and of the size badge: the panel stroke where borders show.
ThemeColor chipBorder(const ThemeDefinition& theme);
// The unfilled track of the compact slider and of the compact toggle when off.
ThemeColor controlTrack(const ThemeDefinition& theme);

// The drop shadow of a floating piece: soft under soft, technical and glass chrome, a
// hard one offset down and right under pixel chrome, none under brutal chrome.
struct BadgeShadow {
    double radius = 0;
    double x = 0;
    double y = 0;

    friend bool operator==(const BadgeShadow&, const BadgeShadow&) = default;
};
BadgeShadow pieceShadow(const ThemeDefinition& theme, double softRadius, double softOffsetY);
// The selection move badge's shadow.
BadgeShadow moveBadgeShadow(const ThemeDefinition& theme);

// How the option row switches between the groups of two tools, by the theme's motion.
struct OptionSwitchMotion {
    enum class Curve { criticallyDampedSpring, easeInOut, linear };
    double seconds = 0;
    Curve curve = Curve::linear;

    friend bool operator==(const OptionSwitchMotion&, const OptionSwitchMotion&) = default;
};
OptionSwitchMotion optionSwitchMotion(const ThemeDefinition& theme);

// The field behind text being typed in `color` (0xRRGGBB): near white behind the named
// black, near black behind white, the panel fill behind any other colour.
ThemeColor textFieldFill(const ThemeDefinition& theme, double surfaceSolidity, std::uint32_t color);

} // namespace tavrilune::ScreenshotToolbarChrome

// The value mapping of the 14-point compact slider.
namespace tavrilune::ScreenshotCompactSlider {

// Where `value` sits on the track, 0...1; 0 for a range without width.
double fraction(double value, double lower, double upper);
// The value under a pointer at `x` on a track `width` wide, the pointer held to the track.
double value(double x, double width, double lower, double upper);

} // namespace tavrilune::ScreenshotCompactSlider

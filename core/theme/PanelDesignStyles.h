#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/support/Geometry.h"
#include "core/theme/ThemeDefinition.h"

// The theme-dependent fonts and accent fills of the design system, as descriptions
// that the view layer turns into fonts and gradients.
namespace tavrilune {

// `hint`: small captions and subtitles beside a control or under a title.
enum class DesignFontRole { sectionTitle, label, pageTitle, brand, hint };
enum class DesignFontWeight { regular, medium, semibold, bold, black };
enum class DesignFontDesign { standard, rounded, monospaced };

struct DesignFont {
    // A font asked for by name ("Impact", "Menlo-Bold"); weight, design and italic then
    // do not apply.
    std::optional<std::string> namedFont;
    double size = 0;
    DesignFontWeight weight = DesignFontWeight::regular;
    DesignFontDesign design = DesignFontDesign::standard;
    bool italic = false;

    friend bool operator==(const DesignFont&, const DesignFont&) = default;
};

struct GradientStop {
    ThemeColor color;
    double location = 0;

    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// A linear gradient between two unit points of the filled rectangle ((0, 0) is the
// top-leading corner, (1, 1) the bottom-trailing one).
struct GradientFill {
    std::vector<GradientStop> stops;
    Point start;
    Point end;

    friend bool operator==(const GradientFill&, const GradientFill&) = default;
};

namespace PanelDesignStyles {

DesignFont font(DesignFontRole role, const ThemeRecipe& recipe);

// The fill of selected things: the plain accent under brutal chrome (a one-stop
// gradient), else accent fading into the second accent from top to bottom.
GradientFill selectionAccent(const ThemeDefinition& definition);
// Accent with a hard split into the second accent at 80 %, diagonally.
GradientFill technicalAccentGradient(const ThemePalette& palette);
// Accent with a hard step into the warning colour just below the middle, top to bottom.
GradientFill pixelAccentGradient(const ThemePalette& palette);

} // namespace PanelDesignStyles
} // namespace tavrilune

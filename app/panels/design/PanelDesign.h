#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QRectF>

#include "core/theme/PanelDesignStyles.h"

// The design fonts and accent fills of the theme in force, as Qt values. Sizes are
// Qt pixel sizes. Each getter reads the theme anew.
namespace tavrilune::PanelDesign {

QFont sectionTitleFont();
QFont labelFont();
QFont pageTitleFont();
QFont brandFont();
QFont hintFont();

// A font for a description, with fonts this desktop lacks replaced by near matches
// ("Impact" by a condensed bold, "Menlo" and "Menlo-Bold" by DejaVu Sans Mono and its
// bold). Chinese falls back to Noto CJK in every design.
QFont font(const DesignFont& request);
// The family a requested font name ("Impact", "Menlo-Bold") is drawn with here.
QString resolvedFamily(const QString& requestedFamily);

QColor toQColor(const ThemeColor& color);
// The gradient spread over `rect`.
QLinearGradient gradient(const GradientFill& fill, const QRectF& rect);

} // namespace tavrilune::PanelDesign

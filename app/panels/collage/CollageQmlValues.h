#pragma once

#include <QColor>
#include <QVariantMap>

#include "core/collage/CollageStyle.h"

// Collage values as QML holds them.
namespace tavrilune::CollageQmlValues {

// {slotSpacing, slotCornerRadius, canvasCornerRadius, outerPadding, borderWidth,
// borderColor, backgroundColor (colours), backgroundAlpha (the background colour's
// opacity), backgroundImagePath (empty for none)}.
QVariantMap styleValue(const CollageStyle& style);
// The style a map of that form describes; missing entries keep the default's values.
CollageStyle style(const QVariantMap& value);

// A colour in sRGB with its opacity, each component clamped; clear for a colour that
// has no sRGB form.
CollageColorRGBA collageRGBA(const QColor& color);

} // namespace tavrilune::CollageQmlValues

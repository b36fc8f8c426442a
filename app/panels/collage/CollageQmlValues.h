#pragma once

#include <QColor>
#include <QVariantList>
#include <QVariantMap>

#include "core/collage/CollageStyle.h"

// Collage values as QML holds them.
namespace tavrilune::CollageQmlValues {

// {slotSpacing, slotCornerRadius, canvasCornerRadius, outerPadding, borderWidth,
// borderColor, backgroundColor (colours), backgroundAlpha (the background colour's
// opacity), borderSwatch, backgroundSwatch (the name of the swatch each colour is,
// empty for none), backgroundImagePath (empty for none)}.
QVariantMap styleValue(const CollageStyle& style);
// The style a map of that form describes; missing entries keep the default's values.
CollageStyle style(const QVariantMap& value);

// {name, value} of every swatch, in the rows' order. The colours are for showing only:
// a swatch is picked by its name, since a QColor holds 16 bits a component and would
// not give the swatch's value back.
QVariantList swatches();

// A colour in sRGB with its opacity, each component clamped; clear for a colour that
// has no sRGB form.
CollageColorRGBA collageRGBA(const QColor& color);

} // namespace tavrilune::CollageQmlValues

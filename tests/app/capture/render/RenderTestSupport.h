#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>

#include "core/capture/ScreenshotAnnotation.h"

// Offscreen renders of exported screenshots, read back from their PNG bytes.
namespace tavrilune::test {

// The PNG decoded as straight ARGB; a null image (and a test failure) for no bytes.
QImage decodePNG(const std::optional<std::vector<std::uint8_t>>& png);

// Keeps a render for people to look at: <build>/test-renders/<name>.png.
void keepRender(const QImage& image, const QString& name);

// An opaque image of one colour.
QImage filled(int width, int height, QColor color);

// Whether a pixel is visibly not `background`.
bool isInk(const QImage& image, int x, int y, QColor background = Qt::white);

// An annotation of `kind` from (x0, y0) to (x1, y1), normalised, in red.
ScreenshotAnnotation annotation(ScreenshotAnnotationKind kind, double x0, double y0, double x1, double y1,
                                double lineWidthNormalized = 0.03);

} // namespace tavrilune::test

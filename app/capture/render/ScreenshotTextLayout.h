#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

// Text annotations are laid out here, once, for measuring and for drawing, so that the
// exported text wraps exactly where the editor's box was measured. Sizes are points of
// the selection; a drawing in pixels scales the painter by its pixels per point.
namespace tavrilune::ScreenshotTextLayout {

// The semibold text face of the interface at a point size, unhinted so that its
// metrics scale linearly with the painter.
QFont font(double pointSize);

// The same face for Qt Quick text, sized in logical pixels: this layout counts a point as
// one pixel, where Qt Quick would turn a point size into pixels at the interface's
// resolution (a third larger at 96 dots an inch). Qt draws a face at whole pixels, the
// export's too (its `fontSize` points become the nearest whole pixel), so the editor of a
// text being typed gets that same whole size and its glyphs cover the committed ones.
QFont quickFont(double fontSize);

// The display text (the sequence label, a space and the text when numbered) laid out at
// `width` points: wrapped at words, leading included, and lines that continue a
// paragraph indented by the label and its space so that they start under the text.
// The first line is at y 0.
std::unique_ptr<QTextLayout> layOut(const QString& text, std::optional<std::int64_t> sequenceNumber, double fontSize,
                                    double width);

// One unwrapped line in `font`, measured in points.
std::unique_ptr<QTextLayout> layOutLine(const QString& text, const QFont& font);

// The widest line's extent and the height of all lines.
QSizeF size(const QTextLayout& layout);

// The box of a text annotation anchored at its top-left corner, in points of a selection
// of `selectionSize` with y downward: wide enough for the text (or for typing, while
// editing), no wider than the selection allows, and kept 8 points from the left and
// right edges and 5 from the top and bottom where it fits. Empty text measures as "说明".
QRectF frame(const QString& text, std::optional<std::int64_t> sequenceNumber, double fontSize, QPointF anchor,
             QSizeF selectionSize, bool isEditing);

} // namespace tavrilune::ScreenshotTextLayout

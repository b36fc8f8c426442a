#pragma once

#include <QImage>
#include <QString>

namespace tavrilune::ImageDecoding {

// The most pixels a picture may have in its header to be decoded at all; the history
// keeps images up to this size.
inline constexpr qint64 maxSourcePixels = 250'000'000;

// The smallest longest side a preview is asked for; smaller requests share it.
int effectivePixelSize(int maxPixelSize);

// Decodes the image file at `path` with its orientation applied, its longer side at
// most effectivePixelSize(maxPixelSize) and never enlarged, as premultiplied ARGB32.
// Only regular files are opened (a FIFO or device would block the reader for good);
// a missing, unreadable, undecodable or too large file gives a null image, and the
// first such failure of each file leaves a warning line. Safe from any thread.
QImage decode(const QString& path, int maxPixelSize);

// The size of `source` fitted into a square of `side` pixels, never enlarged, each
// side at least 1 and rounded half away from zero.
QSize fittedSize(QSize source, int side);

} // namespace tavrilune::ImageDecoding

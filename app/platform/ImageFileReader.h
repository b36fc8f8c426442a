#pragma once

#include <QImageReader>
#include <QString>

namespace tavrilune::ImageFileReader {

// Points the reader at the file with the format its first bytes name (PNG, JPEG, GIF,
// BMP, TIFF, WebP) and Qt's own detection off. Detection asks every image plugin
// before the reader's own handlers, which loads all of them and the libraries behind
// them for a single PNG. A file of any other kind is left to detection.
void open(QImageReader& reader, const QString& path);

} // namespace tavrilune::ImageFileReader

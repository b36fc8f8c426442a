#pragma once

#include <string>
#include <vector>

#include <QList>
#include <QString>
#include <QUrl>

// What a drop on a collage slot carries.
namespace tavrilune {

struct CollageDropPayload {
    enum class Kind { text, file };

    Kind kind = Kind::text;
    // The text, or the file's local path.
    std::string value;

    static CollageDropPayload text(std::string text) { return {Kind::text, std::move(text)}; }
    static CollageDropPayload file(std::string path) { return {Kind::file, std::move(path)}; }

    friend bool operator==(const CollageDropPayload&, const CollageDropPayload&) = default;
};

namespace CollageDropLoader {

// One file payload per local file URL, percent-decoded, in order; a drop without any
// gives its text as one text payload (so a dragged web address is text). Nothing for
// a drop without either.
std::vector<CollageDropPayload> load(const QList<QUrl>& urls, const QString& text);

// Whether the file's name says it is a picture; the file is not opened.
bool isImageFile(const std::string& path);

} // namespace CollageDropLoader

} // namespace tavrilune

#pragma once

#include <string_view>

#include <QString>

namespace tavrilune {

// A UTF-8 string of the core as a Qt string.
inline QString qString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace tavrilune

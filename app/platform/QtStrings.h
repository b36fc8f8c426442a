#pragma once

#include <string>

#include <QString>

namespace tavrilune {

// A UTF-8 string of the core as a Qt string.
inline QString qString(const std::string& text) { return QString::fromStdString(text); }

} // namespace tavrilune

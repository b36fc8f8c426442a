#pragma once

#include <optional>
#include <string>

namespace tavrilune {

// The readable name of a file's type judged by its name alone, in the desktop's language
// ("PDF 文档"); none for a type nobody knows. Any thread.
std::optional<std::string> fileTypeDescription(const std::string& path);

} // namespace tavrilune

#pragma once

#include <filesystem>

namespace tavrilune {

// Shows a file or folder selected in the desktop's file browser.
class FileReveal {
public:
    virtual ~FileReveal() = default;
    // Best effort: a desktop without a file browser simply shows nothing.
    virtual void reveal(const std::filesystem::path& item) = 0;
};

} // namespace tavrilune

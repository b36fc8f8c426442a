#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavrilune {

// Shows a file or folder selected in the desktop's file browser.
class FileReveal {
public:
    // None once the item is shown; else why no file browser could show it, in English for
    // the log.
    using Completion = std::function<void(const std::optional<std::string>& failure)>;

    virtual ~FileReveal() = default;
    // Returns at once; `completion` (which may be empty) comes later on the main thread,
    // never within the call, and may come long after: whatever shows the item may take
    // its time to say that it could not.
    virtual void reveal(const std::filesystem::path& item, Completion completion) = 0;
};

} // namespace tavrilune

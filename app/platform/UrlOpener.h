#pragma once

#include <string>

namespace tavrilune {

// Opens a link in the desktop's handler for its scheme (the web browser for http).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Best effort, like a click on a link: false only when no handler could be started.
    virtual bool open(const std::string& url) = 0;
};

} // namespace tavrilune

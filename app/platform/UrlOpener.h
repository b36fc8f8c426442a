#pragma once

#include <string>

namespace tavrilune {

// Opens a link in the user's default application for it (browser, mail client...).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // `url` is absolute and has a scheme; the caller has checked it. False when the
    // desktop could not hand it to any application.
    virtual bool open(const std::string& url) = 0;
};

} // namespace tavrilune

#pragma once

#include "app/platform/UrlOpener.h"

namespace tavrilune {

// Hands links to the desktop's default handlers through Qt (xdg-open on X11, started
// without a shell, so the link is never read as a command).
class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override;
};

} // namespace tavrilune

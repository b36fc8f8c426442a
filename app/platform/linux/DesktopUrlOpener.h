#pragma once

#include "app/platform/UrlOpener.h"

namespace tavrilune {

// QDesktopServices: xdg-open started directly, never through a shell.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override;
};

} // namespace tavrilune

#pragma once

#include <string>
#include <vector>

#include "app/platform/UrlOpener.h"

namespace tavrilune {

// Remembers every link it was asked to open.
class FakeUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override {
        opened.push_back(url);
        return succeeds;
    }

    std::vector<std::string> opened;
    bool succeeds = true;
};

} // namespace tavrilune

#pragma once

#include <string>
#include <vector>

#include "app/platform/UrlOpener.h"

namespace tavrilune {

// Records the links it is asked to open.
class FakeUrlOpener final : public UrlOpener {
public:
    std::vector<std::string> opened;

    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

} // namespace tavrilune

#pragma once

#include <filesystem>
#include <vector>

#include "app/platform/FileReveal.h"

namespace tavrilune {

// Remembers every item it was asked to show.
class FakeFileReveal final : public FileReveal {
public:
    void reveal(const std::filesystem::path& item) override { revealed.push_back(item); }

    std::vector<std::filesystem::path> revealed;
};

} // namespace tavrilune

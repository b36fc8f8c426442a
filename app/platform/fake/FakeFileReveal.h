#pragma once

#include <filesystem>
#include <vector>

#include "app/platform/FileReveal.h"

namespace tavrilune {

// Records what it is asked to show.
class FakeFileReveal final : public FileReveal {
public:
    std::vector<std::filesystem::path> revealed;

    void reveal(const std::filesystem::path& item) override { revealed.push_back(item); }
};

} // namespace tavrilune

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/platform/FileReveal.h"

namespace tavrilune {

// Remembers every item it was asked to show; the test answers the requests when it likes.
class FakeFileReveal final : public FileReveal {
public:
    void reveal(const std::filesystem::path& item, Completion completion) override {
        revealed.push_back(item);
        pending.push_back(std::move(completion));
    }

    // Answers every request still open: shown, or not with `failure`.
    void answer(const std::optional<std::string>& failure = std::nullopt) {
        for (Completion& completion : std::exchange(pending, {})) {
            if (completion) {
                completion(failure);
            }
        }
    }

    std::vector<std::filesystem::path> revealed;
    std::vector<Completion> pending;
};

} // namespace tavrilune

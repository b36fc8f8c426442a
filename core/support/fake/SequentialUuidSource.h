#pragma once

#include <cstdint>

#include "core/support/Uuid.h"

namespace tavrilune {

// 00000000-0000-0000-0000-000000000001, ...02, ... in order; for tests.
class SequentialUuidSource final : public UuidSource {
public:
    explicit SequentialUuidSource(std::uint64_t first = 1) : nextValue_(first) {}
    Uuid next() override;

private:
    std::uint64_t nextValue_;
};

} // namespace tavrilune

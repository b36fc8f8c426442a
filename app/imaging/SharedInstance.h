#pragma once

#include <memory>

namespace tavrilune {

// The process-wide instance of a cache, which its installShared sets and its shared reads.
template <typename Cache>
std::shared_ptr<Cache>& sharedInstanceSlot() {
    static std::shared_ptr<Cache> instance;
    return instance;
}

} // namespace tavrilune

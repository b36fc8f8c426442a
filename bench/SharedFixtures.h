#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrilune::bench {

// What the runs of a benchmark program share (its application, a loaded store, a drawer
// on screen), made on first use and destroyed by releaseShared() when the runs are over,
// newest first, before main returns: the application goes last, as it would from main's
// stack. A function-local static would be destroyed among the static destructors at
// exit, after the libraries it uses have torn down their own statics; a Qt Quick
// window's backing store then crashes in the platform plugin.
namespace detail {
inline std::vector<std::pair<std::string, std::shared_ptr<void>>>& sharedObjects() {
    static std::vector<std::pair<std::string, std::shared_ptr<void>>> objects;
    return objects;
}
} // namespace detail

// The object kept under `key`, made by `make` (returning a std::unique_ptr<T>) the first
// time it is asked for.
template <class T, class Make>
T& shared(std::string_view key, Make&& make) {
    auto& objects = detail::sharedObjects();
    for (const auto& [name, object] : objects) {
        if (name == key) {
            return *static_cast<T*>(object.get());
        }
    }
    std::shared_ptr<T> made = std::forward<Make>(make)();
    T& result = *made;
    objects.emplace_back(std::string(key), std::move(made));
    return result;
}

// Destroys every shared object, newest first.
inline void releaseShared() {
    auto& objects = detail::sharedObjects();
    while (!objects.empty()) {
        objects.pop_back();
    }
}

} // namespace tavrilune::bench

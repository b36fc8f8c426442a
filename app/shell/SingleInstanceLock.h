#pragma once

#include <filesystem>
#include <optional>
#include <tuple>

namespace tavrilune {

// Keeps this the only running instance for one user: an exclusive lock on a file in the
// support folder, held for the life of the process and released by the kernel however
// the process ends, so a crash never leaves a stale lock behind.
class SingleInstanceLock {
public:
    static constexpr const char* fileName = "tavrilune.lock";

    enum class Outcome {
        acquired,
        // Another process holds the lock.
        heldElsewhere,
        // The folder or the lock file could not be made or opened.
        failed,
    };

    // Creates the folder (0700) when missing and the lock file (0600) in it, never
    // through a symbolic link, and tries the lock without waiting. The errno value says
    // why it failed (0 otherwise).
    static std::tuple<Outcome, std::optional<SingleInstanceLock>, int> acquire(
        const std::filesystem::path& supportFolder);

    SingleInstanceLock(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock& operator=(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
    ~SingleInstanceLock();

private:
    explicit SingleInstanceLock(int descriptor) : descriptor_(descriptor) {}

    int descriptor_ = -1;
};

} // namespace tavrilune

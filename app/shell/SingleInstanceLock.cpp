#include "app/shell/SingleInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/support/FileSystem.h"

namespace tavrilune {

std::tuple<SingleInstanceLock::Outcome, std::optional<SingleInstanceLock>, int> SingleInstanceLock::acquire(
    const std::filesystem::path& supportFolder) {
    try {
        PosixFileSystem files;
        files.createDirectories(supportFolder, 0700);
    } catch (const FileSystemError& error) {
        return {Outcome::failed, std::nullopt, error.errorNumber()};
    }
    const std::filesystem::path file = supportFolder / fileName;
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        return {Outcome::failed, std::nullopt, errno};
    }
    SingleInstanceLock lock(descriptor);
    int result = 0;
    do {
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        return {error == EWOULDBLOCK ? Outcome::heldElsewhere : Outcome::failed, std::nullopt, error};
    }
    return {Outcome::acquired, std::move(lock), 0};
}

SingleInstanceLock::SingleInstanceLock(SingleInstanceLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

SingleInstanceLock& SingleInstanceLock::operator=(SingleInstanceLock&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

SingleInstanceLock::~SingleInstanceLock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

} // namespace tavrilune

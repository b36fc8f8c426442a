#pragma once

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

namespace tavrilune::testing {

// A small tmpfs mounted on an existing empty folder, so that a test meets a disk that
// really fills up. Mounting needs the right to mount (the tests run as root); without it
// `mounted()` is false and the test has nothing to stand on. Detached at the end even
// while files on it are still open.
class SmallDisk {
public:
    SmallDisk(std::filesystem::path folder, std::size_t bytes) : folder_(std::move(folder)) {
        const std::string options = fmt::format("size={},mode=0700", bytes);
        mounted_ = ::mount("tavrilune-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        error_ = mounted_ ? 0 : errno;
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    int error() const { return error_; }

    // Writes a filler file until the disk refuses more, then gives `leaving` bytes back.
    void fill(std::size_t leaving = 0) const {
        {
            std::ofstream filler(folder_ / "filler", std::ios::binary);
            const std::string block(4096, 'F');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
            }
        }
        const std::uintmax_t size = std::filesystem::file_size(folder_ / "filler");
        std::filesystem::resize_file(folder_ / "filler", size - std::min<std::uintmax_t>(size, leaving));
    }
    // Gives back what fill() took.
    void drain() const { std::filesystem::remove(folder_ / "filler"); }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    int error_ = 0;
};

} // namespace tavrilune::testing

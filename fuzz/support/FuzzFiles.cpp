#include "fuzz/support/FuzzFiles.h"

#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/support/FuzzInput.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune::fuzz {

void writeFile(const std::filesystem::path& path, std::string_view bytes, std::filesystem::perms mode) {
    {
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        require(stream.good(), "the fuzz input can be written to a file");
    }
    std::filesystem::permissions(path, mode);
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    writeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

const std::filesystem::path& scratchFolder() {
    static const tavrilune::testing::TemporaryFolder folder;
    return folder.path();
}

} // namespace tavrilune::fuzz

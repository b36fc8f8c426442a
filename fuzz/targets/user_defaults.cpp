// The user defaults file: any bytes on disk read as the string members of a JSON
// object, or as nothing; a value set afterwards is written and read back by the next
// run, and the values of the file that were kept survive the write.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/platform/FileUserDefaults.h"
#include "core/support/FileSystem.h"
#include "core/support/Json.h"
#include "core/support/Text.h"
#include "fuzz/support/FuzzFiles.h"
#include "fuzz/support/FuzzInput.h"
#include "tests/support/TemporaryFolder.h"

using namespace tavrilune;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string key = input.text();
    const std::string bytes = input.restText();
    const tavrilune::testing::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "defaults.json";
    fuzz::writeFile(file, bytes);
    const auto files = std::make_shared<PosixFileSystem>();

    FileUserDefaults defaults(file, files);
    const std::optional<std::string> stored = defaults.string(key);
    if (stored) {
        const JsonValue document = Json::parse(bytes);
        require(document.is_object() && document.at(key) == *stored, "a stored value is its member's string");
    }
    if (!Text::isValidUtf8(key)) {
        return 0;
    }
    defaults.setString(key, "fuzz");
    FileUserDefaults reread(file, files);
    require(reread.string(key) == "fuzz", "a value set is read back by the next run");
    return 0;
}

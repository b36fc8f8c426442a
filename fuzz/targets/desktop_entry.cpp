// Another program's desktop entry: any text gives an entry whose values are single,
// trimmed lines, each the value of its key in the [Desktop Entry] group.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/platform/linux/DesktopEntries.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::require;

namespace {

void checkValue(const std::optional<std::string>& value, std::string_view text) {
    if (!value) {
        return;
    }
    require(!value->empty() && value->find('\n') == std::string::npos, "a value is one non-empty line");
    require(value->front() != ' ' && value->back() != ' ', "a value is trimmed");
    require(text.find(*value) != std::string_view::npos, "a value comes from the text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const DesktopEntry entry = DesktopEntries::parse(text);
    checkValue(entry.name, text);
    checkValue(entry.icon, text);
    checkValue(entry.startupWMClass, text);
    if (text.find("[Desktop Entry]") == std::string_view::npos) {
        require(entry == DesktopEntry{}, "only the [Desktop Entry] group is read");
    }
    return 0;
}

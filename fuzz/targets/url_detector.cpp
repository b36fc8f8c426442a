// Link detection in copied text: any text gives no link or one that is itself a link
// (the detector finds it again, whole), with no blank or control character in it, taken
// from the text itself apart from the "http://" or "mailto:" it may have gained.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/clipboard/URLDetector.h"
#include "core/support/Text.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> url = URLDetector::firstURLString(text);
    if (!url) {
        return 0;
    }
    require(!url->empty(), "a link is never empty");
    for (const char c : *url) {
        require(static_cast<unsigned char>(c) > 0x20 && c != 0x7F, "a link holds no blank or control character");
    }
    std::string_view found = *url;
    if (text.find(found) == std::string_view::npos) {
        for (const std::string_view prefix : {"http://", "mailto:"}) {
            if (found.starts_with(prefix)) {
                found.remove_prefix(prefix.size());
                break;
            }
        }
    }
    require(text.find(found) != std::string_view::npos, "a link comes from the text");
    require(!Text::isValidUtf8(text) || Text::isValidUtf8(*url), "a link in UTF-8 text is UTF-8");
    require(URLDetector::firstURLString(*url) == url, "a link is found whole in itself");
    return 0;
}

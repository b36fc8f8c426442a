#include "core/clipboard/Pasteboard.h"

#include <algorithm>

namespace tavrilune {

bool PasteboardItem::setData(std::string type, PasteboardBytes data) {
    if (type.empty()) {
        return false;
    }
    const bool held = std::any_of(representations_.begin(), representations_.end(),
                                  [&](const Representation& representation) { return representation.type == type; });
    if (held) {
        return false;
    }
    representations_.push_back({std::move(type), std::move(data)});
    return true;
}

bool PasteboardItem::setString(std::string type, std::string_view text) {
    return setData(std::move(type), PasteboardBytes(text.begin(), text.end()));
}

} // namespace tavrilune

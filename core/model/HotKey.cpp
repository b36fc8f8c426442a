#include "core/model/HotKey.h"

#include <algorithm>
#include <unordered_set>

namespace tavrilune {

bool HotKey::matches(std::uint16_t eventKeyCode, std::uint64_t eventModifierFlags) const {
    return isAssigned() && keyCode == eventKeyCode && normalizedModifierFlags() == (eventModifierFlags & modifierMask);
}

bool HotKey::conflicts(const HotKey& other) const {
    return isAssigned() && other.isAssigned() && keyCode == other.keyCode &&
           normalizedModifierFlags() == other.normalizedModifierFlags();
}

const std::array<std::uint32_t, 20>& HotKey::functionKeyCodes() {
    static constexpr std::array<std::uint32_t, 20> codes{122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                                         103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
    return codes;
}

bool HotKey::isFunctionKey(std::uint32_t code) {
    const auto& codes = functionKeyCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::vector<HotKey> HotKey::historyItemDefaults() {
    return {HotKey{18, commandFlag}, HotKey{19, commandFlag}, HotKey{20, commandFlag}, HotKey{21, commandFlag},
            HotKey{23, commandFlag}};
}

std::vector<HotKey> HotKey::favoriteItemDefaults() { return std::vector<HotKey>(5, unset()); }

namespace {

// The given keys in their positions, the defaults where none was given, five in all.
std::vector<HotKey> fillFiveFrom(const std::vector<HotKey>& keys, std::vector<HotKey> defaults) {
    const std::size_t given = std::min<std::size_t>(keys.size(), defaults.size());
    std::copy_n(keys.begin(), given, defaults.begin());
    return defaults;
}

} // namespace

std::vector<HotKey> HotKey::normalizedHistoryItemHotKeys(const std::vector<HotKey>& keys) {
    return fillFiveFrom(keys, historyItemDefaults());
}

std::vector<HotKey> HotKey::normalizedFavoriteItemHotKeys(const std::vector<HotKey>& keys) {
    return fillFiveFrom(keys, favoriteItemDefaults());
}

JsonValue toJson(const HotKey& hotKey) {
    JsonValue object = JsonValue::object();
    object["keyCode"] = hotKey.keyCode;
    object["modifierFlags"] = hotKey.modifierFlags;
    return object;
}

template <>
HotKey fromJson<HotKey>(const JsonValue& value) {
    return HotKey{Json::readUInt32(Json::requiredMember(value, "keyCode"), "HotKey.keyCode"),
                  Json::readUInt32(Json::requiredMember(value, "modifierFlags"), "HotKey.modifierFlags")};
}

std::optional<Uuid> HotKeySlot::quickActionID() const {
    if (kind_ != Kind::quickAction) {
        return std::nullopt;
    }
    return bindingID_;
}

std::string_view HotKeySlot::settingsTitle() const {
    switch (kind_) {
    case Kind::quickAction: return "快速操作";
    case Kind::history: return "历史";
    case Kind::todo: return "待办";
    case Kind::collage: return "拼图";
    case Kind::screenshot: return "截图";
    case Kind::ocrScreenshot: return "截图 OCR";
    case Kind::pin: return "贴图";
    case Kind::copy: return "复制";
    case Kind::previousScreenshotRegion: return "上一截图区域";
    case Kind::nextScreenshotRegion: return "下一截图区域";
    case Kind::favorite: return "收藏／取消收藏";
    }
    return "";
}

namespace HotKeyConflictPolicy {

bool areDistinct(const std::vector<HotKey>& hotKeys) {
    std::unordered_set<Token> tokens;
    std::size_t assigned = 0;
    for (const HotKey& hotKey : hotKeys) {
        if (!hotKey.isAssigned()) {
            continue;
        }
        ++assigned;
        tokens.insert(Token{hotKey.keyCode, hotKey.normalizedModifierFlags()});
    }
    return tokens.size() == assigned;
}

} // namespace HotKeyConflictPolicy

} // namespace tavrilune

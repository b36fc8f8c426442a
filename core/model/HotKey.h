#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/support/Json.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// A keyboard combination in the stored form: the system's virtual key code and its
// modifier flag bits (shift 0x20000, control 0x40000, option 0x80000, command 0x100000).
// Equality compares both fields in full; matching and conflicts look only at the four
// modifier bits, so two unequal values may still conflict.
struct HotKey {
    static constexpr std::uint32_t unsetKeyCode = 0xFFFFFFFFu;
    static constexpr std::uint32_t shiftFlag = 0x20000u;
    static constexpr std::uint32_t controlFlag = 0x40000u;
    static constexpr std::uint32_t optionFlag = 0x80000u;
    static constexpr std::uint32_t commandFlag = 0x100000u;
    static constexpr std::uint32_t modifierMask = 0x1E0000u;

    std::uint32_t keyCode = unsetKeyCode;
    std::uint32_t modifierFlags = 0;

    static constexpr HotKey unset() { return HotKey{unsetKeyCode, 0}; }

    constexpr bool isAssigned() const { return keyCode != unsetKeyCode; }
    constexpr std::uint32_t normalizedModifierFlags() const { return modifierFlags & modifierMask; }

    // Whether a key event (key code and the event's modifier flags) triggers this
    // combination. Bits outside the four modifiers, on either side, are ignored.
    bool matches(std::uint16_t eventKeyCode, std::uint64_t eventModifierFlags) const;
    // Both assigned, same key, same modifiers under the mask.
    bool conflicts(const HotKey& other) const;

    // F1 to F20 in order.
    static const std::array<std::uint32_t, 20>& functionKeyCodes();
    static bool isFunctionKey(std::uint32_t keyCode);

    // Factory combinations of the fixed slots. The option defaults carry the extra
    // bit 0x800 as they always have been stored.
    static constexpr HotKey historyDefault() { return HotKey{9, 0x80800u}; }
    static constexpr HotKey todoDefault() { return HotKey{17, 0x80800u}; }
    static constexpr HotKey collageDefault() { return HotKey{35, 0x80800u}; }
    static constexpr HotKey screenshotDefault() { return HotKey{1, 0x80800u}; }
    static constexpr HotKey ocrScreenshotDefault() { return HotKey{31, 0x80800u}; }
    static constexpr HotKey pinDefault() { return HotKey{35, commandFlag}; }
    static constexpr HotKey copyDefault() { return HotKey{8, commandFlag}; }
    static constexpr HotKey favoriteDefault() { return HotKey{2, commandFlag}; }
    static constexpr HotKey previousScreenshotRegionDefault() { return HotKey{43, 0}; }
    static constexpr HotKey nextScreenshotRegionDefault() { return HotKey{47, 0}; }

    // The per-position keys older settings carry: command+1...5 for history items,
    // nothing for favourite items.
    static std::vector<HotKey> historyItemDefaults();
    static std::vector<HotKey> favoriteItemDefaults();

    // Exactly five keys: the first five given, missing positions from the defaults.
    static std::vector<HotKey> normalizedHistoryItemHotKeys(const std::vector<HotKey>& keys);
    static std::vector<HotKey> normalizedFavoriteItemHotKeys(const std::vector<HotKey>& keys);

    friend bool operator==(const HotKey&, const HotKey&) = default;
};

// {"keyCode": n, "modifierFlags": n}; both keys required, each an unsigned 32-bit integer.
JsonValue toJson(const HotKey& hotKey);
template <>
HotKey fromJson<HotKey>(const JsonValue& value);

// A place a combination can be bound to: one of the fixed slots, or a quick-action
// binding named by its id.
class HotKeySlot {
public:
    enum class Kind {
        quickAction,
        history,
        todo,
        collage,
        screenshot,
        ocrScreenshot,
        pin,
        copy,
        previousScreenshotRegion,
        nextScreenshotRegion,
        favorite,
    };

    static HotKeySlot quickAction(Uuid bindingID) { return HotKeySlot(Kind::quickAction, bindingID); }
    static HotKeySlot history() { return HotKeySlot(Kind::history); }
    static HotKeySlot todo() { return HotKeySlot(Kind::todo); }
    static HotKeySlot collage() { return HotKeySlot(Kind::collage); }
    static HotKeySlot screenshot() { return HotKeySlot(Kind::screenshot); }
    static HotKeySlot ocrScreenshot() { return HotKeySlot(Kind::ocrScreenshot); }
    static HotKeySlot pin() { return HotKeySlot(Kind::pin); }
    static HotKeySlot copy() { return HotKeySlot(Kind::copy); }
    static HotKeySlot previousScreenshotRegion() { return HotKeySlot(Kind::previousScreenshotRegion); }
    static HotKeySlot nextScreenshotRegion() { return HotKeySlot(Kind::nextScreenshotRegion); }
    static HotKeySlot favorite() { return HotKeySlot(Kind::favorite); }

    Kind kind() const { return kind_; }
    // The binding id of a quick-action slot; absent for the fixed slots.
    std::optional<Uuid> quickActionID() const;

    // Only the screenshot key is protected.
    bool isProtected() const { return kind_ == Kind::screenshot; }
    // The slot's title in the settings window.
    std::string_view settingsTitle() const;

    friend bool operator==(const HotKeySlot& a, const HotKeySlot& b) {
        return a.kind_ == b.kind_ && (a.kind_ != Kind::quickAction || a.bindingID_ == b.bindingID_);
    }

private:
    explicit HotKeySlot(Kind kind, Uuid bindingID = Uuid{}) : kind_(kind), bindingID_(bindingID) {}

    Kind kind_;
    Uuid bindingID_;
};

namespace HotKeyConflictPolicy {

// A combination reduced to what decides a conflict; `modifiers` is already masked.
struct Token {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    friend bool operator==(const Token&, const Token&) = default;
};

// True when no two assigned combinations conflict; unset ones are ignored.
bool areDistinct(const std::vector<HotKey>& hotKeys);

} // namespace HotKeyConflictPolicy

} // namespace tavrilune

template <>
struct std::hash<tavrilune::HotKeyConflictPolicy::Token> {
    std::size_t operator()(const tavrilune::HotKeyConflictPolicy::Token& token) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{token.keyCode} << 32) | token.modifiers);
    }
};

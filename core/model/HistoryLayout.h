#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/support/Json.h"
#include "core/support/RawValue.h"
#include "core/support/Uuid.h"

// The history panels' layouts and the fixed metrics they are drawn with, in points.
namespace tavrilune {

// Which history view the history hot key opens: the card drawer, the clothesline drawer,
// or the dropdown at the pointer. Stored by its raw value; cards by default.
enum class HistoryPanelStyle { cards, clothesline, cursor };

std::string_view rawValue(HistoryPanelStyle style);
template <>
std::optional<HistoryPanelStyle> fromRawValue<HistoryPanelStyle>(std::string_view raw);
const std::array<HistoryPanelStyle, 3>& allHistoryPanelStyles();
// The JSON form is the raw value; an unknown string throws JsonDecodingError.
JsonValue toJson(HistoryPanelStyle style);
template <>
HistoryPanelStyle fromJson<HistoryPanelStyle>(const JsonValue& value);

// The corner of a card that holds its kind badge.
enum class CardAnchor { topLeading };

std::string_view rawValue(CardAnchor anchor);
template <>
std::optional<CardAnchor> fromRawValue<CardAnchor>(std::string_view raw);
JsonValue toJson(CardAnchor anchor);
template <>
CardAnchor fromJson<CardAnchor>(const JsonValue& value);

struct ClipboardCardPresentation {
    double width = 0;
    double height = 0;
    CardAnchor kindBadgeAnchor = CardAnchor::topLeading;

    static ClipboardCardPresentation defaults() { return {220, 112, CardAnchor::topLeading}; }

    friend bool operator==(const ClipboardCardPresentation&, const ClipboardCardPresentation&) = default;
};

// {"width", "height", "kindBadgeAnchor"}, written in that order; all required when read.
OrderedJsonValue toJson(const ClipboardCardPresentation& presentation);
template <>
ClipboardCardPresentation fromJson<ClipboardCardPresentation>(const JsonValue& value);

// The card history drawer.
namespace HistoryPanelLayout {
inline constexpr double headerHeight = 44;
inline constexpr double dividerHeight = 1;
inline constexpr double cardWidth = 176;
inline constexpr double cardHeight = 176;
inline constexpr double railVerticalPadding = 12;
inline constexpr double qrInputHeight = 30;
inline constexpr bool qrComposerShowsPreview = false;
// Header, divider and one padded rail of cards: the fixed height of the card drawer.
inline constexpr double requiredHeight = headerHeight + dividerHeight + cardHeight + 2 * railVerticalPadding;

// The height under the header and divider, never negative.
double bodyHeight(double totalHeight);
} // namespace HistoryPanelLayout

// The clothesline drawer: cards hang from a rod at the top of the rail area, with the
// toolbar zone below.
namespace ClotheslineLayout {
inline constexpr double cardWidth = 176;
inline constexpr double cardHeight = 176;
inline constexpr double cardSpacing = 14;
inline constexpr double cardPitch = cardWidth + cardSpacing;
inline constexpr double leadingPadding = 40;
inline constexpr double trailingPadding = 40;
inline constexpr double toolbarZoneHeight = 46;
inline constexpr double rodInset = 10;
inline constexpr double rodThickness = 6;
inline constexpr double hangGap = 4;
inline constexpr double pegClearance = 16;
inline constexpr double shadowAllowance = 28;
// Degrees.
inline constexpr double maxRestingAngle = 1.6;
inline constexpr double cardTop = rodInset + rodThickness + hangGap;
inline constexpr double railHeight = cardTop + cardHeight + shadowAllowance;
inline constexpr double requiredHeight = railHeight + toolbarZoneHeight;

// The width of the rail holding `cardCount` cards; a negative count counts as none.
double contentWidth(std::int64_t cardCount);
// The x of the peg of the card at `index`, half a pitch into its slot. Any index is
// accepted, also one past the cards.
double clipX(std::int64_t index);
// A tilt from -maxRestingAngle to +maxRestingAngle degrees in 1000 steps. The views
// seed it from the item's identity so a card always hangs the same way.
double restingAngle(std::uint32_t seed);

// Degrees a card swings off its rest before its intro, to the side bit 0 of the seed's
// lowest byte picks.
inline constexpr double introSwing = 8;
// Seconds between the starts of neighbouring cards' intros, per step of the seed.
inline constexpr double introDelayStep = 0.03;
// Share of the resting tilt a hovered or selected card keeps.
inline constexpr double steadiedTiltShare = 0.15;
// Degrees a cut intro adds to the settled tilt, so that a swing under way is taken over.
inline constexpr double introCutNudge = 0.001;

// The seed of an item's tilt, swing and delay: the first four bytes of its identity, read
// big-endian.
std::uint32_t tiltSeed(const Uuid& identity);
// When a card's intro starts after it appears: (seed mod 7) steps.
double introDelay(std::uint32_t seed);

// What decides the tilt of one hanging card.
struct SlotTiltState {
    bool isLifted = false;
    double liftRotation = 0;
    bool hasSettled = true;
    // Hovered or selected.
    bool isSteadied = false;
    bool isIntroCut = false;
};
// The tilt of a card, in degrees: a lifted card takes the lift's rotation; a settled one
// its resting tilt (a share of it while steadied, nudged while cut); one not yet swung
// in hangs introSwing off its rest.
double slotAngle(std::uint32_t seed, const SlotTiltState& state);

// A card grows under the pointer and gives a little while pressed; pressing wins.
inline constexpr double hoverScale = 1.04;
inline constexpr double pressScale = 0.985;
double cardScale(bool isHovering, bool isPressed);
} // namespace ClotheslineLayout

// The QR-code grid.
namespace QRCodeGridPresentation {
inline constexpr int cardMinimumWidth = 238;
inline constexpr int cardMaximumWidth = 260;
inline constexpr int imageLength = 188;
inline constexpr int columnSpacing = 12;
inline constexpr int horizontalPadding = 16;

// Two minimum-width cards and their spacing fit between the paddings (from 520 points).
bool twoColumnsFit(double availableWidth);
// The columns of a list `listWidth` wide: as many minimum-width columns with their
// spacing as fit between the paddings, and at least one.
int columnCount(double listWidth);
// The width of each of those columns: the room shared out evenly, but at most
// cardMaximumWidth (and never below 0).
double columnWidth(double listWidth);
} // namespace QRCodeGridPresentation

} // namespace tavrilune

#include "core/model/HistoryLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tavrilune {

namespace {

constexpr RawValueTable<HistoryPanelStyle, 3> kStyleRawValues{{
    {HistoryPanelStyle::cards, "cards"},
    {HistoryPanelStyle::clothesline, "clothesline"},
    {HistoryPanelStyle::cursor, "cursor"},
}};

} // namespace

std::string_view rawValue(HistoryPanelStyle style) { return rawValueIn(kStyleRawValues, style); }

template <>
std::optional<HistoryPanelStyle> fromRawValue<HistoryPanelStyle>(std::string_view raw) {
    return caseWithRawValue(kStyleRawValues, raw);
}

const std::array<HistoryPanelStyle, 3>& allHistoryPanelStyles() {
    static constexpr std::array<HistoryPanelStyle, 3> styles = casesIn(kStyleRawValues);
    return styles;
}

JsonValue toJson(HistoryPanelStyle style) { return Json::rawValueJson(style); }

template <>
HistoryPanelStyle fromJson<HistoryPanelStyle>(const JsonValue& value) {
    return Json::readRawValue<HistoryPanelStyle>(value, "HistoryPanelStyle");
}

std::string_view rawValue(CardAnchor) { return "topLeading"; }

template <>
std::optional<CardAnchor> fromRawValue<CardAnchor>(std::string_view raw) {
    if (raw == "topLeading") {
        return CardAnchor::topLeading;
    }
    return std::nullopt;
}

JsonValue toJson(CardAnchor anchor) { return Json::rawValueJson(anchor); }

template <>
CardAnchor fromJson<CardAnchor>(const JsonValue& value) {
    return Json::readRawValue<CardAnchor>(value, "CardAnchor");
}

OrderedJsonValue toJson(const ClipboardCardPresentation& presentation) {
    return OrderedJsonValue{{"width", presentation.width},
                            {"height", presentation.height},
                            {"kindBadgeAnchor", std::string(rawValue(presentation.kindBadgeAnchor))}};
}

template <>
ClipboardCardPresentation fromJson<ClipboardCardPresentation>(const JsonValue& value) {
    if (!value.is_object()) {
        throw JsonDecodingError("ClipboardCardPresentation: expected an object");
    }
    return ClipboardCardPresentation{
        Json::readDouble(Json::requiredMember(value, "width"), "width"),
        Json::readDouble(Json::requiredMember(value, "height"), "height"),
        fromJson<CardAnchor>(Json::requiredMember(value, "kindBadgeAnchor")),
    };
}

namespace HistoryPanelLayout {
double bodyHeight(double totalHeight) { return std::max(0.0, totalHeight - headerHeight - dividerHeight); }
} // namespace HistoryPanelLayout

namespace ClotheslineLayout {
double contentWidth(std::int64_t cardCount) {
    // In doubles, so that no count can overflow.
    return static_cast<double>(std::max<std::int64_t>(0, cardCount)) * cardPitch + leadingPadding + trailingPadding;
}

double clipX(std::int64_t index) { return leadingPadding + static_cast<double>(index) * cardPitch + cardPitch / 2; }

double restingAngle(std::uint32_t seed) {
    return (static_cast<double>(seed % 1000) / 999.0 * 2.0 - 1.0) * maxRestingAngle;
}

std::uint32_t tiltSeed(const Uuid& identity) {
    return static_cast<std::uint32_t>(identity.bytes[0]) << 24 | static_cast<std::uint32_t>(identity.bytes[1]) << 16 |
           static_cast<std::uint32_t>(identity.bytes[2]) << 8 | static_cast<std::uint32_t>(identity.bytes[3]);
}

double introDelay(std::uint32_t seed) { return static_cast<double>(seed % 7) * introDelayStep; }

double slotAngle(std::uint32_t seed, const SlotTiltState& state) {
    if (state.isLifted) {
        return state.liftRotation;
    }
    const double resting = restingAngle(seed);
    if (state.hasSettled) {
        return resting * (state.isSteadied ? steadiedTiltShare : 1.0) + (state.isIntroCut ? introCutNudge : 0.0);
    }
    // Bit 0 of the identity's fourth byte.
    return (seed & 1U) == 0 ? resting + introSwing : resting - introSwing;
}

double cardScale(bool isHovering, bool isPressed) {
    if (isPressed) {
        return pressScale;
    }
    return isHovering ? hoverScale : 1.0;
}
} // namespace ClotheslineLayout

namespace QRCodeGridPresentation {
bool twoColumnsFit(double availableWidth) {
    return availableWidth - 2 * horizontalPadding >= 2 * cardMinimumWidth + columnSpacing;
}

int columnCount(double listWidth) {
    const double room = listWidth - 2 * horizontalPadding;
    const double fitting = std::floor((room + columnSpacing) / (cardMinimumWidth + columnSpacing));
    return fitting >= 1 ? static_cast<int>(std::min(fitting, 1e6)) : 1;
}

double columnWidth(double listWidth) {
    const double room = listWidth - 2 * horizontalPadding;
    const int columns = columnCount(listWidth);
    const double shared = (room - columnSpacing * (columns - 1)) / columns;
    return std::clamp(shared, 0.0, static_cast<double>(cardMaximumWidth));
}
} // namespace QRCodeGridPresentation

} // namespace tavrilune

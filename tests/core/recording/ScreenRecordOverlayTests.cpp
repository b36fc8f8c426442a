#include "core/recording/ScreenRecordClickPulse.h"
#include "core/recording/ScreenRecordKeyChip.h"
#include "core/recording/ScreenRecordOverlayDrawing.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/HotKey.h"
#include "core/support/fake/SequentialUuidSource.h"

namespace tavrilune {
namespace {

using namespace ScreenRecordOverlayDrawing;

TEST(ScreenRecordOverlayTest, PulsesAndChipsLiveForTheirLifetime) {
    const ScreenRecordClickPulse pulse{Uuid{}, 0, 0, ScreenRecordClickButton::left, 0};
    ASSERT_EQ(pulse.progress(0), 0.0);
    EXPECT_EQ(ScreenRecordClickPulseLogic::ringRadius(0, 22), 5.5);
    EXPECT_EQ(ScreenRecordClickPulseLogic::ringOpacity(0), 0.75);
    ASSERT_EQ(pulse.progress(0.22), 1.0);
    EXPECT_EQ(ScreenRecordClickPulseLogic::ringRadius(1, 22), 22);
    EXPECT_EQ(ScreenRecordClickPulseLogic::ringOpacity(1), 0);
    EXPECT_EQ(pulse.progress(0.23), std::nullopt);
    EXPECT_EQ(pulse.progress(-0.01), std::nullopt);

    const ScreenRecordClickPulse later{Uuid{}, 0, 0, ScreenRecordClickButton::right, 0.2};
    const auto active = ScreenRecordClickPulseLogic::active({pulse, later, pulse}, 0.21);
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(active[1].pulse, later);
    EXPECT_EQ(ScreenRecordClickPulseLogic::active({pulse, later}, 0.3).size(), 1u);

    const ScreenRecordKeyChip chip{Uuid{}, "Ctrl+C", 0};
    const struct {
        double time;
        std::optional<double> opacity;
    } chipCases[] = {{-0.01, std::nullopt}, {0, 1.0}, {0.79, 1.0}, {0.9, 0.5}, {1.0, 0.0}, {1.01, std::nullopt}};
    for (const auto& c : chipCases) {
        SCOPED_TRACE(c.time);
        const auto opacity = chip.opacity(c.time);
        ASSERT_EQ(opacity.has_value(), c.opacity.has_value());
        if (opacity) {
            EXPECT_NEAR(*opacity, *c.opacity, 1e-12);
        }
    }
}

TEST(ScreenRecordOverlayTest, AppendKeepsTheNewestFiveLiveChips) {
    SequentialUuidSource ids;
    std::vector<ScreenRecordKeyChip> chips;
    for (int i = 1; i <= 6; ++i) {
        chips = ScreenRecordKeyHUDLogic::append(chips, "  K" + std::to_string(i) + "\n", 0.1 * i, ids);
    }
    ASSERT_EQ(chips.size(), 5u);
    EXPECT_EQ(chips.front().label, "K2");
    EXPECT_EQ(chips.back().label, "K6");
    EXPECT_EQ(chips.back().startedAt, 0.1 * 6);
    EXPECT_NE(chips[0].id, chips[1].id);

    // An expired chip goes before the new one is counted; one exactly at its lifetime stays.
    const std::vector<ScreenRecordKeyChip> old{{Uuid{}, "old", 0}, {Uuid{}, "edge", 0.5}};
    const auto appended = ScreenRecordKeyHUDLogic::append(old, "new", 1.5, ids);
    ASSERT_EQ(appended.size(), 2u);
    EXPECT_EQ(appended[0].label, "edge");
    EXPECT_EQ(appended[1].label, "new");

    EXPECT_EQ(ScreenRecordKeyHUDLogic::append(old, " \t\n", 5, ids), old);

    const auto visible = ScreenRecordKeyHUDLogic::visible(old, 1.2);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].chip.label, "edge");
    EXPECT_EQ(visible[0].opacity, 1.0);
}

TEST(ScreenRecordOverlayTest, ShortcutsMakeChipsWithLinuxModifierNames) {
    constexpr std::uint32_t ctrl = HotKey::commandFlag;
    constexpr std::uint32_t alt = HotKey::optionFlag;
    constexpr std::uint32_t shift = HotKey::shiftFlag;
    constexpr std::uint32_t super = HotKey::controlFlag;
    constexpr std::uint16_t unplaced = 0xFFFF;
    const struct {
        const char* name;
        std::uint32_t flags;
        std::uint16_t keyCode;
        const char* characters;
        std::optional<std::string> label;
    } cases[] = {
        {"A", 0, 0, "a", std::nullopt},
        {"Shift-A", shift, 0, "a", std::nullopt},
        {"modifier alone", ctrl, 55, "", std::nullopt},
        {"Esc", 0, 53, "\x1b", std::nullopt},
        {"Ctrl-Esc", ctrl, 53, "\x1b", std::nullopt},
        {"Space", 0, 49, " ", std::nullopt},
        {"Ctrl-Space", ctrl, 49, " ", std::nullopt},
        {"Ctrl-C", ctrl, 8, "c", "Ctrl+C"},
        {"Return", 0, 36, "\r", "⏎"},
        {"Shift-Tab", shift, 48, "\t", "Shift+⇥"},
        {"Alt-Left", alt, 123, "", "Alt+←"},
        {"all four with F5", ctrl | alt | shift | super, 96, "", "Ctrl+Alt+Shift+Super+F5"},
        {"Super-1", super, 18, "1", "Super+1"},
        {"unplaced key", ctrl, unplaced, "", "Ctrl+·"},
        {"sharp s", ctrl, unplaced, "ß", "Ctrl+SS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenRecordKeyHUDLogic::chipLabel(c.flags, c.keyCode, c.characters), c.label);
    }
    for (std::uint16_t code = 54; code <= 63; ++code) {
        EXPECT_FALSE(ScreenRecordKeyHUDLogic::chipLabel(ctrl, code, "")) << code;
    }
}

TEST(ScreenRecordOverlayTest, ChipLayoutFollowsTheSelectionsShorterSide) {
    EXPECT_EQ(ScreenRecordKeyHUDLogic::layout(3, 400, 300), (ScreenRecordKeyHUDLogic::Layout{12, 12, 18, 6}));
    EXPECT_EQ(ScreenRecordKeyHUDLogic::layout(0, 1000, 400).chipHeight, 24);
    EXPECT_EQ(ScreenRecordKeyHUDLogic::layout(0, 2000, 1000).chipHeight, 28);
}

// Labels measure 10 px per byte and as tall as the font.
Size measure(std::string_view text, double pixelSize) { return Size{10.0 * text.size(), pixelSize}; }

template <typename T>
const T& as(const Primitive& primitive) {
    EXPECT_TRUE(std::holds_alternative<T>(primitive));
    return std::get<T>(primitive);
}

TEST(ScreenRecordOverlayTest, DrawListScalesPulsesAndChipsIntoFramePixels) {
    const ScreenRecordAccent accent{0.2, 0.4, 0.6};
    const ScreenRecordClickPulse right{Uuid{}, 10, 20, ScreenRecordClickButton::right, 0};
    const ScreenRecordClickPulse left{Uuid{}, 100, 50, ScreenRecordClickButton::left, 0};
    const std::vector<ScreenRecordClickPulseLogic::ActivePulse> pulses{{right, 0}, {left, 1}};
    const std::vector<ScreenRecordKeyHUDLogic::VisibleChip> chips{{{Uuid{}, "Ctrl+C", 0}, 1}, {{Uuid{}, "⏎", 0}, 0.5}};

    const auto list = build(800, 600, 400, 300, pulses, chips, accent, measure);
    ASSERT_EQ(list.size(), 10u);

    const Ring& dashed = as<Ring>(list[0]);
    EXPECT_EQ(dashed.centre, (Point{20, 40}));
    EXPECT_EQ(dashed.radius, 11);
    EXPECT_EQ(dashed.lineWidth, 5);
    EXPECT_EQ(dashed.colour, (Colour{1, 1, 1, 0.75 * 0.85}));
    EXPECT_EQ(dashed.dash, (Dash{4, 3}));
    EXPECT_EQ(as<Dot>(list[1]), (Dot{{20, 40}, 0.35 * 11, Colour{0.2, 0.4, 0.6, 0.75 * 0.25}}));
    const Ring& solid = as<Ring>(list[2]);
    EXPECT_EQ(solid.radius, 44);
    EXPECT_EQ(solid.colour, (Colour{0.2, 0.4, 0.6, 0}));
    EXPECT_EQ(solid.dash, std::nullopt);
    EXPECT_EQ(as<Dot>(list[3]).centre, (Point{200, 100}));

    // Font 18 px (19.8 capped), insets 16 and 8 px, 24 px from the left and bottom edges.
    const Box first{24, 576 - 34, 60 + 32, 34};
    EXPECT_EQ(as<ChipFill>(list[4]), (ChipFill{first, 8, Colour{0.08, 0.08, 0.08, 0.78}}));
    EXPECT_EQ(as<ChipOutline>(list[5]), (ChipOutline{first, 8, 1, Colour{1, 1, 1, 0.18}}));
    EXPECT_EQ(as<ChipLabel>(list[6]), (ChipLabel{"Ctrl+C", Box{40, 550, 60, 18}, 18, Colour{1, 1, 1, 1}}));
    const ChipFill& second = as<ChipFill>(list[7]);
    EXPECT_EQ(second.box.x, 24 + 92 + 12);
    EXPECT_EQ(second.colour.alpha, 0.5 * 0.78);
    EXPECT_EQ(as<ChipLabel>(list[9]).colour.alpha, 0.5);

    const auto small = build(400, 300, 400, 300, {}, chips, accent, measure);
    ASSERT_EQ(small.size(), 6u);
    EXPECT_EQ(as<ChipLabel>(small[2]).pixelSize, 11);
    EXPECT_EQ(as<ChipFill>(small[0]).box.x, 12);

    EXPECT_TRUE(build(0, 0, 400, 300, pulses, chips, accent, measure).empty());
}

TEST(ScreenRecordOverlayTest, PulsePositionMappingMovesOnlyThePulses) {
    const ScreenRecordClickPulse pulse{Uuid{}, 100, 50, ScreenRecordClickButton::left, 0};
    const auto doubled = [](Point p) { return Point{p.x * 2 - 10, p.y * 2}; };
    const auto list =
        build(400, 300, 400, 300, {{pulse, 0.5}}, {{{Uuid{}, "F1", 0}, 1}}, ScreenRecordAccent{}, measure, doubled);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(as<Ring>(list[0]).centre, (Point{190, 100}));
    EXPECT_EQ(as<Dot>(list[1]).centre, (Point{190, 100}));
    EXPECT_EQ(as<ChipFill>(list[2]).box.x, 12);
}

} // namespace
} // namespace tavrilune

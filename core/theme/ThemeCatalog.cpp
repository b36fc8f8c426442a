#include "core/theme/ThemeCatalog.h"

namespace tavrilune::ThemeCatalog {

namespace {

constexpr ThemeColor hex(std::uint32_t value, double opacity = 1) { return ThemeColor::rgb(value, opacity); }
constexpr ThemeColor white(double opacity = 1) { return ThemeColor::white(opacity); }
constexpr ThemeColor black(double opacity = 1) { return ThemeColor::black(opacity); }

struct Shadows {
    double tray;
    double trayRadius;
    double cardSelected;
    double cardNormal;
    double elevated;
};

ThemePalette withShadows(ThemePalette palette, Shadows shadows) {
    palette.trayShadowOpacity = shadows.tray;
    palette.trayShadowRadius = shadows.trayRadius;
    palette.cardShadowSelectedOpacity = shadows.cardSelected;
    palette.cardShadowNormalOpacity = shadows.cardNormal;
    palette.elevatedShadowOpacity = shadows.elevated;
    return palette;
}

ThemeDefinition makeInk() {
    ThemePalette p{hex(0x0B0E14), hex(0x121722), hex(0x1A2230), hex(0x253044), hex(0x0F131C), hex(0xEEF2F8),
                   hex(0xC7D0DF), hex(0x8390A3), hex(0x5F6B7C), hex(0x2D394D), white(0.075),  hex(0xBB9AF7),
                   hex(0x7AA2F7), hex(0x101624), hex(0xFF7A90), hex(0x73D5A2), hex(0xF5C76A), hex(0x78A9FF),
                   hex(0xA995FF), hex(0x63C8BE), hex(0xB08CFF)};
    p.nsBgBase = hex(0x0B0E14);
    return ThemeDefinition{AppTheme::ink,
                           "暗夜墨色",
                           AppAppearance::dark,
                           withShadows(p, {0.42, 30, 0.22, 0.10, 0.32}),
                           {ThemeShapeStyle::rounded,
                            ThemeBorderStyle::single,
                            ThemeButtonChrome::soft,
                            ThemeBackdropStyle::plain,
                            ThemeTypographyStyle::rounded,
                            ThemeMotionStyle::fluid,
                            {18, 12, 9, 30}},
                           false};
}

ThemeDefinition makePaper() {
    ThemePalette p{hex(0xF2F4F8), hex(0xFFFFFF), hex(0xE9EDF4), hex(0xDDE4EE), hex(0xECEFF5), hex(0x1B2430),
                   hex(0x3A4656), hex(0x6F7D90), hex(0x9BA6B4), hex(0xC9D2DE), black(0.07),   hex(0x586FD6),
                   hex(0x2B858A), white(),       hex(0xC94B67), hex(0x27865E), hex(0xA56B00), hex(0x386FC5),
                   hex(0x7556B8), hex(0x267F78), hex(0x7659B5)};
    p.nsBgBase = hex(0xF2F4F8);
    return ThemeDefinition{AppTheme::paper,
                           "晨雾微光",
                           AppAppearance::light,
                           withShadows(p, {0.13, 24, 0.11, 0.045, 0.11}),
                           {ThemeShapeStyle::rounded,
                            ThemeBorderStyle::single,
                            ThemeButtonChrome::soft,
                            ThemeBackdropStyle::plain,
                            ThemeTypographyStyle::rounded,
                            ThemeMotionStyle::fluid,
                            {18, 12, 9, 30}},
                           false};
}

ThemeDefinition makeBlueprint() {
    ThemePalette p{hex(0x08090B), hex(0x12161C), hex(0x1B222B), hex(0x252E38), hex(0x0D1014),       hex(0xEAFBFF),
                   hex(0xC3D4D9), hex(0x82949B), hex(0x536168), hex(0x168D99), hex(0x00F0FF, 0.24), hex(0xFCEE0A),
                   hex(0x00F0FF), hex(0x08090B), hex(0xFF2A4F), hex(0x34F5A4), hex(0xFCEE0A),       hex(0x00F0FF),
                   hex(0xB892FF), hex(0x34F5A4), hex(0xFF2A4F)};
    p.nsBgBase = hex(0x08090B);
    return ThemeDefinition{AppTheme::blueprint,
                           "赛博朋克",
                           AppAppearance::dark,
                           withShadows(p, {0.46, 24, 0.24, 0.11, 0.34}),
                           {ThemeShapeStyle::chamfered,
                            ThemeBorderStyle::signalCorners,
                            ThemeButtonChrome::technical,
                            ThemeBackdropStyle::draftingGrid,
                            ThemeTypographyStyle::technical,
                            ThemeMotionStyle::precise,
                            {16, 10, 7, 30}},
                           false};
}

ThemeDefinition makeGlass() {
    ThemePalette p{hex(0xEAF3FD), white(0.58),   white(0.42),   white(0.68),   hex(0xEDF6FF, 0.62), hex(0x102033),
                   hex(0x34475D), hex(0x64778D), hex(0x8A9AAF), white(0.82),   white(0.62),         hex(0x0A84FF),
                   hex(0x6E5CF6), white(),       hex(0xD92D55), hex(0x16845B), hex(0xA96700),       hex(0x0A72D8),
                   hex(0x6750C9), hex(0x148072), hex(0x735ACB)};
    p.nsBgBase = hex(0xEAF3FD);
    return ThemeDefinition{AppTheme::glass,
                           "流光玻璃",
                           AppAppearance::light,
                           withShadows(p, {0.15, 26, 0.13, 0.055, 0.13}),
                           {ThemeShapeStyle::rounded,
                            ThemeBorderStyle::specular,
                            ThemeButtonChrome::glass,
                            ThemeBackdropStyle::liquidGlass,
                            ThemeTypographyStyle::system,
                            ThemeMotionStyle::fluid,
                            {22, 16, 12, 30}},
                           true};
}

ThemeDefinition makePixel() {
    ThemePalette p{hex(0x17182B), hex(0x262A43), hex(0x343B5A), hex(0x465273), hex(0x111322), hex(0xFFF3C4),
                   hex(0xCAD1C5), hex(0x8B9BB4), hex(0x596681), hex(0x0B0D18), hex(0x596681), hex(0xFFD35A),
                   hex(0x55C4D3), hex(0x17182B), hex(0xE05263), hex(0x64C260), hex(0xF29B42), hex(0x55C4D3),
                   hex(0xA98AD4), hex(0x64C260), hex(0xFFD35A)};
    p.nsBgBase = hex(0x17182B);
    return ThemeDefinition{AppTheme::pixel,
                           "像素背包",
                           AppAppearance::dark,
                           withShadows(p, {0.82, 0, 0.92, 0.72, 0.78}),
                           {ThemeShapeStyle::square,
                            ThemeBorderStyle::pixelBevel,
                            ThemeButtonChrome::pixel,
                            ThemeBackdropStyle::pixelGrid,
                            ThemeTypographyStyle::pixel,
                            ThemeMotionStyle::stepped,
                            {0, 0, 0, 32}},
                           false};
}

ThemeDefinition makeBrutalism() {
    ThemePalette p{hex(0x0A0A0A), hex(0x0A0A0A), hex(0x171717), hex(0x242424), hex(0x0A0A0A), white(),
                   white(),       white(0.72),   white(0.46),   white(0.42),   white(0.25),   hex(0xFFFF00),
                   hex(0xFF3366), hex(0x0A0A0A), hex(0xFF3366), hex(0x00FFFF), hex(0xFFFF00), hex(0x00FFFF),
                   hex(0xFF3366), hex(0xFFFF00), hex(0x00FFFF)};
    p.nsBgBase = hex(0x0A0A0A);
    return ThemeDefinition{AppTheme::brutalism,
                           "粗野主义",
                           AppAppearance::dark,
                           withShadows(p, {0, 0, 0, 0, 0}),
                           {ThemeShapeStyle::square,
                            ThemeBorderStyle::single,
                            ThemeButtonChrome::brutal,
                            ThemeBackdropStyle::plain,
                            ThemeTypographyStyle::brutal,
                            ThemeMotionStyle::brutal,
                            {0, 0, 0, 32}},
                           false};
}

} // namespace

const std::array<ThemeDefinition, 6>& all() {
    static const std::array<ThemeDefinition, 6> definitions = {makeInk(),   makePaper(), makeBlueprint(),
                                                               makeGlass(), makePixel(), makeBrutalism()};
    return definitions;
}

const ThemeDefinition& ink() { return all()[0]; }
const ThemeDefinition& paper() { return all()[1]; }
const ThemeDefinition& blueprint() { return all()[2]; }
const ThemeDefinition& glass() { return all()[3]; }
const ThemeDefinition& pixel() { return all()[4]; }
const ThemeDefinition& brutalism() { return all()[5]; }

const ThemeDefinition& definition(AppTheme theme) {
    for (const ThemeDefinition& candidate : all()) {
        if (candidate.id == theme) {
            return candidate;
        }
    }
    return ink();
}

} // namespace tavrilune::ThemeCatalog

#include "core/theme/AppSymbolTable.h"

#include <array>
#include <utility>

namespace tavrilune::AppSymbolTable {

namespace {

using Mark = MaterialGlyph::Mark;

constexpr MaterialGlyph plain(char32_t codepoint) { return {codepoint, 0, Mark::none, 0}; }

constexpr std::array<std::pair<std::string_view, std::string_view>, 94> kIconSetNames = {{
    {"accessibility", "accessibility_new"},
    {"app", "web_asset"},
    {"arrow.clockwise", "refresh"},
    {"arrow.counterclockwise", "replay"},
    {"arrow.left.and.right", "height_horizontal"},
    {"arrow.up.and.down", "swap_vert"},
    {"arrow.up.and.down.and.arrow.left.and.right", "open_with"},
    {"arrow.up.left.and.arrow.down.right", "open_in_full"},
    {"arrow.up.right", "north_east"},
    {"arrow.uturn.backward", "undo"},
    {"arrow.uturn.forward", "redo"},
    {"button.roundedtop.horizontal", "rounded_corner"},
    {"calendar", "calendar_today"},
    {"calendar.badge.clock", "calendar_clock"},
    {"camera.viewfinder", "scan_frame"},
    {"checklist", "checklist"},
    {"checkmark", "check"},
    {"checkmark.circle.fill", "check_circle"},
    {"checkmark.seal", "verified"},
    {"circle", "radio_button_unchecked"},
    {"clock.arrow.circlepath", "history"},
    {"doc.on.clipboard", "content_paste"},
    {"doc.on.doc", "content_copy"},
    {"doc.on.doc.fill", "content_copy"},
    {"ellipsis", "more_horiz"},
    {"exclamationmark.circle.fill", "error"},
    {"exclamationmark.triangle", "warning"},
    {"exclamationmark.triangle.fill", "warning"},
    {"externaldrive", "dns"},
    {"folder", "folder"},
    {"gearshape", "settings"},
    {"globe", "language"},
    {"hand.raised", "pan_tool"},
    {"hand.raised.fill", "pan_tool"},
    {"hourglass", "hourglass_empty"},
    {"inset.filled.rectangle", "web"},
    {"keyboard", "keyboard"},
    {"line.3.horizontal", "menu"},
    {"link", "link"},
    {"magnifyingglass", "search"},
    {"minus", "remove"},
    {"minus.magnifyingglass", "zoom_out"},
    {"paintbrush.pointed", "brush"},
    {"paintpalette", "palette"},
    {"pencil", "edit"},
    {"photo", "image"},
    {"photo.badge.exclamationmark", "hide_image"},
    {"photo.badge.minus", "image_minus"},
    {"photo.fill", "image"},
    {"photo.on.rectangle.angled", "photo_library"},
    {"pin", "push_pin"},
    {"pin.fill", "push_pin"},
    {"plus", "add"},
    {"plus.circle.fill", "add_circle"},
    {"plus.magnifyingglass", "zoom_in"},
    {"qrcode", "qr_code"},
    {"record.circle", "videocam"},
    {"record.circle.fill", "radio_button_checked"},
    {"rectangle", "crop_square"},
    {"rectangle.dashed.badge.record", "screen_share"},
    {"rectangle.grid.2x2", "web"},
    {"rectangle.roundedtop", "crop_16_9"},
    {"shadow", "join_inner"},
    {"sparkles", "auto_awesome"},
    {"square.and.arrow.down", "download"},
    {"square.and.arrow.up", "upload"},
    {"square.dashed", "select_all"},
    {"square.roundedcorner", "crop_din"},
    {"square.grid.3x3.fill", "grid_on"},
    {"star", "star_border"},
    {"star.fill", "star_border"},
    {"star.slash", "star_slash"},
    {"stethoscope", "monitor_heart"},
    {"text.alignleft", "format_align_left"},
    {"text.viewfinder", "document_scanner"},
    {"textformat", "title"},
    {"translate", "translate"},
    {"trash", "delete"},
    {"trash.fill", "delete"},
    {"tray", "inbox"},
    {"eyedropper", "colorize"},
    {"xmark", "close"},
    {"xmark.circle.fill", "cancel"},
    {"xmark.octagon.fill", "dangerous"},
    {"checkmark.circle", "task_alt"},
    {"doc", "description"},
    {"folder.badge.plus", "create_new_folder"},
    {"folder.fill", "folder"},
    {"minus.square", "indeterminate_check_box"},
    {"photo.on.rectangle", "photo_library"},
    {"square.grid.2x2", "grid_view"},
    {"stop.circle", "stop_circle"},
    {"stop.circle.fill", "stop_circle"},
    {"tray.and.arrow.down", "drive_file_move"},
}};

// Codepoints of the Material Icons font (version 4 names).
constexpr std::array<std::pair<std::string_view, MaterialGlyph>, 83> kIconSetGlyphs = {{
    {"accessibility_new", plain(0xe92c)},
    {"add", plain(0xe145)},
    {"add_circle", plain(0xe147)},
    {"auto_awesome", plain(0xe65f)},
    {"brush", plain(0xe3ae)},
    {"calendar_clock", {0xe935, 0, Mark::badge, 0xe8b5}}, // calendar_today with schedule
    {"calendar_today", plain(0xe935)},
    {"cancel", plain(0xe5c9)},
    {"check", plain(0xe5ca)},
    {"check_circle", plain(0xe86c)},
    {"checklist", plain(0xe6b1)},
    {"close", plain(0xe5cd)},
    {"colorize", plain(0xe3b8)},
    {"content_copy", plain(0xe14d)},
    {"content_paste", plain(0xe14f)},
    {"create_new_folder", plain(0xe2cc)},
    {"crop_16_9", plain(0xe3bc)},
    {"crop_din", plain(0xe3c1)},
    {"crop_square", plain(0xe3c6)},
    {"dangerous", plain(0xe99a)},
    {"delete", plain(0xe872)},
    {"description", plain(0xe873)},
    {"dns", plain(0xe875)},
    {"document_scanner", plain(0xe5fa)},
    {"download", plain(0xf090)},
    {"drive_file_move", plain(0xe675)},
    {"edit", plain(0xe3c9)},
    {"error", plain(0xe000)},
    {"folder", plain(0xe2c7)},
    {"format_align_left", plain(0xe236)},
    {"grid_on", plain(0xe3ec)},
    {"grid_view", plain(0xe9b0)},
    {"height_horizontal", {0xea16, 1, Mark::none, 0}}, // height, turned on its side
    {"hide_image", plain(0xf022)},
    {"history", plain(0xe889)},
    {"hourglass_empty", plain(0xe88b)},
    {"image", plain(0xe3f4)},
    {"image_minus", {0xe3f4, 0, Mark::badge, 0xe15c}}, // image with remove_circle
    {"inbox", plain(0xe156)},
    {"indeterminate_check_box", plain(0xe909)},
    {"join_inner", plain(0xeaf4)},
    {"keyboard", plain(0xe312)},
    {"language", plain(0xe894)},
    {"link", plain(0xe157)},
    {"menu", plain(0xe5d2)},
    {"monitor_heart", plain(0xeaa2)},
    {"more_horiz", plain(0xe5d3)},
    {"north_east", plain(0xf1e1)},
    {"open_in_full", plain(0xf1ce)},
    {"open_with", plain(0xe89f)},
    {"palette", plain(0xe40a)},
    {"pan_tool", plain(0xe925)},
    {"photo_library", plain(0xe413)},
    {"push_pin", plain(0xf10d)},
    {"qr_code", plain(0xef6b)},
    {"radio_button_checked", plain(0xe837)},
    {"radio_button_unchecked", plain(0xe836)},
    {"redo", plain(0xe15a)},
    {"refresh", plain(0xe5d5)},
    {"remove", plain(0xe15b)},
    {"replay", plain(0xe042)},
    {"rounded_corner", plain(0xe920)},
    {"scan_frame", {0xe3c2, 0, Mark::overlay, 0xe15b}}, // crop_free crossed by remove
    {"screen_share", plain(0xe0e2)},
    {"search", plain(0xe8b6)},
    {"select_all", plain(0xe162)},
    {"settings", plain(0xe8b8)},
    // The outline: a star that is not filled reads as "not a favourite" beside the
    // crossed-out one that takes a favourite away.
    {"star_border", plain(0xe83a)},
    {"star_slash", {0xe83a, 0, Mark::slash, 0}}, // star_border, struck through
    {"stop_circle", plain(0xef71)},
    {"swap_vert", plain(0xe8d5)},
    {"task_alt", plain(0xe2e6)},
    {"title", plain(0xe264)},
    {"translate", plain(0xe8e2)},
    {"undo", plain(0xe166)},
    {"upload", plain(0xf09b)},
    {"verified", plain(0xef76)},
    {"videocam", plain(0xe04b)},
    {"warning", plain(0xe002)},
    {"web", plain(0xe051)},
    {"web_asset", plain(0xe069)},
    {"zoom_in", plain(0xe8ff)},
    {"zoom_out", plain(0xe900)},
}};

constexpr std::array<std::pair<std::string_view, MaterialGlyph>, 13> kSystemSymbols = {{
    {"arrow.down.doc.fill", plain(0xe2c4)},                            // file_download
    {"arrow.up.right.and.arrow.down.left", plain(0xf1cf)},             // close_fullscreen
    {"bell", plain(0xe7f4)},                                           // notifications
    {"chevron.down", plain(0xe5cf)},                                   // expand_more
    {"envelope", plain(0xe158)},                                       // mail
    {"lock.shield", plain(0xe32a)},                                    // security
    {"rectangle.bottomthird.inset.filled", plain(0xe06c)},             // call_to_action
    {"rectangle.leftthird.inset.filled", {0xe069, 3, Mark::none, 0}},  // web_asset, bar turned to the left
    {"rectangle.rightthird.inset.filled", {0xe069, 1, Mark::none, 0}}, // web_asset, bar turned to the right
    {"rectangle.topthird.inset.filled", plain(0xe069)},                // web_asset
    {"sun.min", plain(0xe1ad)},                                        // brightness_low
    {"tray.and.arrow.down.fill", plain(0xe168)},                       // move_to_inbox
    {"xmark.circle", plain(0xe888)},                                   // highlight_off
}};

template <std::size_t N>
std::optional<MaterialGlyph> find(const std::array<std::pair<std::string_view, MaterialGlyph>, N>& table,
                                  std::string_view name) {
    for (const auto& [key, glyph] : table) {
        if (key == name) {
            return glyph;
        }
    }
    return std::nullopt;
}

} // namespace

const std::unordered_map<std::string, std::string>& iconSetNames() {
    static const std::unordered_map<std::string, std::string> names = [] {
        std::unordered_map<std::string, std::string> built;
        built.reserve(kIconSetNames.size());
        for (const auto& [symbol, glyph] : kIconSetNames) {
            built.emplace(symbol, glyph);
        }
        return built;
    }();
    return names;
}

std::optional<MaterialGlyph> iconSetGlyph(std::string_view glyphName) { return find(kIconSetGlyphs, glyphName); }

std::optional<MaterialGlyph> systemSymbolGlyph(std::string_view symbolName) { return find(kSystemSymbols, symbolName); }

} // namespace tavrilune::AppSymbolTable

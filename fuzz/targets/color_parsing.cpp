// Colours read back from copied text: any text is no colour or one with channels in
// 0...255 that every text form of it reads back as, and a history card takes a text
// record for a colour exactly when its short text parses as one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/capture/PickedColorFormat.h"
#include "core/capture/PickedColorFormatting.h"
#include "core/capture/PickedColorParsing.h"
#include "core/history/HistoryRecordColorInfo.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<PickedColor> color = PickedColorParsing::parse(text);

    ClipboardRecord record;
    record.kind = ClipboardKind::text;
    record.text = text;
    const std::optional<HistoryRecordColorInfo> info = HistoryRecordColorInfo::of(record);
    require(info.has_value() == (color.has_value() && text.size() <= HistoryRecordColorInfo::maximumByteCount),
            "a card is a colour exactly when its short text parses as one");
    if (!color) {
        return 0;
    }
    for (const std::int64_t channel : {color->r, color->g, color->b}) {
        require(channel >= 0 && channel <= 255, "a colour's channels are bytes");
    }
    const double luminance = PickedColorParsing::relativeLuminance(*color);
    require(luminance >= 0 && luminance <= 1 + 1e-12, "a luminance is within 0...1");
    for (const PickedColorFormat format : allPickedColorFormats()) {
        require(PickedColorParsing::parse(PickedColorFormatting::string(*color, format)) == color,
                "every text form of a colour reads back as that colour");
    }
    return 0;
}

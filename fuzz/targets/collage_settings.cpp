// The collage values kept in the settings (the first byte picks the style, the export
// scale or the template preferences; the rest is the JSON text): refused with
// JsonDecodingError or read into a value that round-trips and that the collage maker
// uses as it is: a style lays out every template in finite slots, and stored template
// ids, known or not, order the catalogue without losing or doubling a template.

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "core/collage/CollageLayout.h"
#include "core/collage/CollageStyle.h"
#include "core/collage/CollageTemplate.h"
#include "core/storage/PersistentSettings.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/JsonForms.h"

using namespace tavrilune;
using tavrilune::fuzz::checkJsonForm;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::readJsonForm;
using tavrilune::fuzz::require;

namespace {

void layOut(const CollageStyle& style) {
    for (const CollageTemplate& collageTemplate : CollageTemplateCatalog::all()) {
        const CollageExportSize::PixelSize canvas =
            CollageExportSize::pixelSize(collageTemplate.aspect, CollageExportScale::x2);
        const auto slots =
            CollageStyleLayout::layoutSlots(collageTemplate, static_cast<double>(canvas.width),
                                            static_cast<double>(canvas.height), style, CollageExportScale::x2);
        for (const CollageLaidOutSlot& slot : slots) {
            require(std::isfinite(slot.x) && std::isfinite(slot.y) && slot.width >= 0 && slot.height >= 0 &&
                        std::isfinite(slot.width) && std::isfinite(slot.height),
                    "a stored style lays out finite slots");
        }
    }
}

void usePreferences(const PersistentSettings& settings) {
    const std::vector<std::string>& favorites = settings.favoriteCollageTemplateIDs;
    const auto& all = CollageTemplateCatalog::all();
    const auto ordered = CollageTemplateOrdering::ordered(all, favorites);
    std::set<std::string> ids;
    for (const CollageTemplate& collageTemplate : ordered) {
        ids.insert(collageTemplate.id);
    }
    require(ordered.size() == all.size() && ids.size() == all.size(), "ordering keeps every template once");
    const std::string& last = settings.lastCollageTemplateID;
    CollageTemplateCatalog::templateWithID(last);
    CollageTemplateCatalog::templateID(last, "16x9");
    const auto starred = CollageTemplateOrdering::togglingFavorite(last, favorites);
    CollageTemplateOrdering::togglingFavorite(last, starred);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t form = input.byte() % 3;
    const std::string text = input.restText();
    switch (form) {
    case 0:
        if (const auto style = checkJsonForm<CollageStyle>(text)) {
            layOut(*style);
        }
        break;
    case 1:
        if (const auto scale = checkJsonForm<CollageExportScale>(text)) {
            require(CollageExportSize::styleScaleFactor(*scale) > 0, "an export scale enlarges");
        }
        break;
    default:
        // The preferences are keys of the settings payload, which reads them.
        if (const auto settings = readJsonForm<PersistentSettings, PersistentDatabaseError>(text)) {
            usePreferences(*settings);
        }
        break;
    }
    return 0;
}

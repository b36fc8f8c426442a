// The screenshot values kept in the settings (the first byte picks the region memory,
// the style or an annotation; the rest is the JSON text): refused with
// JsonDecodingError or read into a value that round-trips, and that the capture suite's
// rules take as they find it: regions cycle, styles and annotations clamp once and for
// all, texts lay out.

#include <cstdint>
#include <optional>
#include <string>

#include "core/capture/ScreenshotAnnotation.h"
#include "core/capture/ScreenshotRegionMemory.h"
#include "core/capture/ScreenshotStyle.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/JsonForms.h"

using namespace tavrilune;
using tavrilune::fuzz::checkJsonForm;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::require;

namespace {

void useMemory(const ScreenshotRegionMemory& memory) {
    const std::size_t regionCount = memory.regions().size();
    memory.snapshotFileNames();
    for (const int delta : {-1, 1}) {
        int position = -1;
        for (std::size_t i = 0; i <= regionCount; ++i) {
            memory.cycle(position, delta);
        }
    }
    require(ScreenshotRegionMemory::fromRegions(memory.regions()).regions() == memory.regions(),
            "the remembered regions are kept as they are");
}

void useStyle(const ScreenshotStyle& style) {
    const ScreenshotStyle made = ScreenshotStyle::make(style);
    require(ScreenshotStyle::make(made) == made, "a clamped style stays as it is");
    style.startingAnnotationTool();
    style.toolSizes(std::nullopt);
    for (const auto& [display, sizes] : style.toolSizesByDisplay) {
        style.toolSizes(display);
    }
}

void useAnnotation(const ScreenshotAnnotation& annotation) {
    const ScreenshotAnnotation made = ScreenshotAnnotation::make(annotation);
    require(ScreenshotAnnotation::make(made) == made, "an annotation as the tools make it stays as it is");
    annotation.displayText();
    annotation.rectangleCornerRadius(400, 300, 200);
    ScreenshotAnnotation::textBoxSize(annotation.text, annotation.lineWidthNormalized, 800, 600,
                                      annotation.sequenceNumber);
    annotation.moved(0.25, -0.25);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t form = input.byte() % 3;
    const std::string text = input.restText();
    switch (form) {
    case 0:
        if (const auto memory = checkJsonForm<ScreenshotRegionMemory>(text)) {
            useMemory(*memory);
        }
        break;
    case 1:
        if (const auto style = checkJsonForm<ScreenshotStyle>(text)) {
            useStyle(*style);
        }
        break;
    default:
        if (const auto annotation = checkJsonForm<ScreenshotAnnotation>(text)) {
            useAnnotation(*annotation);
        }
        break;
    }
    return 0;
}

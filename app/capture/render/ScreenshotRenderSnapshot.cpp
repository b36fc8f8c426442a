#include "app/capture/render/ScreenshotRenderSnapshot.h"

#include "app/capture/render/ScreenshotRenderer.h"

namespace tavrilune {

std::optional<std::vector<std::uint8_t>> renderScreenshotPNG(const ScreenshotRenderSnapshot& snapshot) {
    const ScreenshotRect selection = snapshot.selection.standardized();
    const QImage cropped = ScreenshotRenderer::crop(snapshot.source, snapshot.screenFrame, selection);
    if (cropped.isNull()) {
        return std::nullopt;
    }
    std::optional<QImage> sample;
    if (ScreenshotRenderer::hasMosaic(snapshot.annotations)) {
        sample = ScreenshotRenderer::makeMosaicSample(cropped, selection.width, selection.height,
                                                      snapshot.style.mosaicBlockSize);
        if (sample->isNull()) {
            return std::nullopt;
        }
    }
    return ScreenshotRenderer::compose(cropped, selection.width, snapshot.annotations, snapshot.style, sample);
}

} // namespace tavrilune

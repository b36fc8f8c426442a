#include "core/clipboard/ClipboardPasteboardSnapshot.h"

#include <mutex>
#include <string>

#include "core/clipboard/pdf/PDFRenderModule.h"
#include "core/support/PNGEncoder.h"
#include "core/support/ProgramModule.h"

namespace tavrilune {

namespace {

// The PDF module, loaded on the first preview; nothing when it is missing or from
// another build, and then no PDF has a preview.
const pdf_module::Module* pdfModule() {
    static const pdf_module::Module* const module = [] {
        std::string error;
        const auto* loaded = static_cast<const pdf_module::Module*>(loadProgramModule(
            programModulePath(pdf_module::fileName, TAVRILUNE_MODULE_FOLDER), pdf_module::entryPoint, error));
        return loaded && loaded->interfaceVersion == pdf_module::interfaceVersion ? loaded : nullptr;
    }();
    return module;
}

} // namespace

std::optional<PasteboardBytes> ClipboardPasteboardSnapshot::renderPDFPreview(std::span<const std::uint8_t> pdf,
                                                                             int maxPixelEdge) {
    if (maxPixelEdge <= 0 || pdf.empty()) {
        return std::nullopt;
    }
    const pdf_module::Module* module = pdfModule();
    if (!module) {
        return std::nullopt;
    }
    const std::optional<pdf_module::Picture> picture = module->renderFirstPage(pdf.data(), pdf.size(), maxPixelEdge);
    if (!picture) {
        return std::nullopt;
    }
    return PNGEncoder::encodeRGBA(picture->rgba, static_cast<std::uint32_t>(picture->width),
                                  static_cast<std::uint32_t>(picture->height));
}

} // namespace tavrilune

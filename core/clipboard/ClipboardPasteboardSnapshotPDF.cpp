#include "core/clipboard/ClipboardPasteboardSnapshot.h"

#include <mutex>
#include <string>

#include "core/clipboard/pdf/PDFRenderModule.h"
#include "core/support/PNGEncoder.h"
#include "core/support/ProgramModule.h"

namespace tavrilune {

namespace {

struct LoadedPDFModule {
    const pdf_module::Module* module = nullptr;
    // The loader's reason when there is no module.
    std::string error;
};

// The PDF module, loaded on the first preview; nothing when it is missing or from
// another build, and then no PDF has a preview.
const LoadedPDFModule& pdfModule() {
    static const LoadedPDFModule loaded = [] {
        LoadedPDFModule result;
        result.module = loadProgramModuleTable<pdf_module::Module>(
            programModulePath(pdf_module::fileName, TAVRILUNE_MODULE_FOLDER), pdf_module::entryPoint,
            pdf_module::interfaceVersion, result.error);
        return result;
    }();
    return loaded;
}

} // namespace

std::optional<std::string> ClipboardPasteboardSnapshot::pdfModuleMissing() {
    const LoadedPDFModule& loaded = pdfModule();
    return loaded.module ? std::nullopt : std::optional<std::string>(loaded.error);
}

std::optional<PasteboardBytes> ClipboardPasteboardSnapshot::renderPDFPreview(std::span<const std::uint8_t> pdf,
                                                                             int maxPixelEdge) {
    if (maxPixelEdge <= 0 || pdf.empty()) {
        return std::nullopt;
    }
    const pdf_module::Module* module = pdfModule().module;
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

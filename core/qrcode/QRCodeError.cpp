#include "core/qrcode/QRCodeError.h"

namespace tavrilune {

namespace {

const char* caseName(QRCodeError::Case errorCase) {
    switch (errorCase) {
    case QRCodeError::Case::emptyContent: return "emptyContent";
    case QRCodeError::Case::generationFailed: return "generationFailed";
    case QRCodeError::Case::pngEncodingFailed: return "pngEncodingFailed";
    case QRCodeError::Case::unsafeDirectory: return "unsafeDirectory";
    case QRCodeError::Case::moduleMissing: return "moduleMissing";
    }
    return "unknown";
}

} // namespace

QRCodeError::QRCodeError(Case errorCase) : std::runtime_error(caseName(errorCase)), case_(errorCase) {}

QRCodeError::QRCodeError(Case errorCase, const std::string& detail)
    : std::runtime_error(std::string(caseName(errorCase)) + ": " + detail), case_(errorCase) {}

} // namespace tavrilune

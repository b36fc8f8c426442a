#pragma once

#include <stdexcept>

namespace tavrilune {

// Why a QR code could not be made. Carries no user-facing text: each caller words the
// failure for its own context. what() is the case's name, for diagnostics.
class QRCodeError : public std::runtime_error {
public:
    enum class Case { emptyContent, generationFailed, pngEncodingFailed, unsafeDirectory };

    explicit QRCodeError(Case errorCase);

    static QRCodeError emptyContent() { return QRCodeError(Case::emptyContent); }
    static QRCodeError generationFailed() { return QRCodeError(Case::generationFailed); }
    static QRCodeError pngEncodingFailed() { return QRCodeError(Case::pngEncodingFailed); }
    static QRCodeError unsafeDirectory() { return QRCodeError(Case::unsafeDirectory); }

    Case errorCase() const { return case_; }

    friend bool operator==(const QRCodeError& a, const QRCodeError& b) { return a.case_ == b.case_; }

private:
    Case case_;
};

} // namespace tavrilune

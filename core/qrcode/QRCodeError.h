#pragma once

#include <stdexcept>
#include <string>

namespace tavrilune {

// Why a QR code could not be made. Carries no user-facing text: each caller words the
// failure for its own context. what() is the case's name, for diagnostics.
class QRCodeError : public std::runtime_error {
public:
    enum class Case { emptyContent, generationFailed, pngEncodingFailed, unsafeDirectory, moduleMissing };

    explicit QRCodeError(Case errorCase);

    static QRCodeError emptyContent() { return QRCodeError(Case::emptyContent); }
    static QRCodeError generationFailed() { return QRCodeError(Case::generationFailed); }
    static QRCodeError pngEncodingFailed() { return QRCodeError(Case::pngEncodingFailed); }
    static QRCodeError unsafeDirectory() { return QRCodeError(Case::unsafeDirectory); }
    // The encoder's module could not be loaded; `reason` is the loader's, for the log.
    static QRCodeError moduleMissing(const std::string& reason) { return QRCodeError(Case::moduleMissing, reason); }

    Case errorCase() const { return case_; }

    friend bool operator==(const QRCodeError& a, const QRCodeError& b) { return a.case_ == b.case_; }

private:
    QRCodeError(Case errorCase, const std::string& detail);

    Case case_;
};

} // namespace tavrilune

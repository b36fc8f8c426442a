#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include <QImage>

#include "app/persistence/PersistenceResult.h"
#include "app/platform/ScreenshotOCR.h"

namespace tavrilune {

// Reads the text of a picture on this machine. Main thread; the reading itself runs on
// worker threads.
class TextRecognizer {
public:
    // Gets the result, or the error: `ScreenshotOCRError::unsupported` when no language
    // can be read, `CancellationError` after a stop, else the engine's own failure. Called
    // exactly once, on the main thread, later, never inside `recognize`.
    using Completion = std::function<void(PersistenceResult<ScreenshotOCRResult>)>;

    virtual ~TextRecognizer() = default;

    // The language identifiers it can read now ("en-US", "zh-Hans").
    virtual std::vector<std::string> supportedLanguages() = 0;

    // Recognises `image` with those of `locales` (identifiers, most preferred first) that
    // are supported, in that order; a stop request on `stop` ends the work soon after.
    virtual void recognize(QImage image, std::vector<std::string> locales, std::stop_token stop,
                           Completion completion) = 0;
};

} // namespace tavrilune

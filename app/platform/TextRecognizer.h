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

    // Gets whether everything the call loaded is ready (false after a failure or a stop).
    // Called once, on the main thread, later, never inside `prepare`; may be left empty.
    using Prepared = std::function<void(bool ready)>;

    // Starts loading, on worker threads, what a recognition with `locales` needs to begin,
    // so that the next one need not wait for it; what is already loaded or loading is not
    // loaded again. A stop request on `stop` starts no further loading. What it loads is
    // let go after a while unused, as what a recognition leaves is, or by `releaseIdle`.
    virtual void prepare(std::vector<std::string> locales, std::stop_token stop, Prepared prepared) = 0;

    // Lets go now of what is loaded and not at work, and of what a preparation is still
    // loading as soon as it arrives unless a recognition waits for it, and gives the
    // memory back.
    virtual void releaseIdle() = 0;
};

} // namespace tavrilune

#pragma once

#include <functional>
#include <memory>
#include <stop_token>

#include <QCoro/QCoroTask>

#include "app/platform/ScreenshotTranslation.h"
#include "app/platform/TranslationBackend.h"

namespace tavrilune {

// Runs one translation request on a session of the system's translator: prepares the
// languages, then translates the text, or its segments as one batch.
namespace ScreenshotTranslationProvider {

// Called on the main thread with true before the languages are prepared and with false
// once that has ended, however it ended.
using PreparingLanguages = std::function<void(bool)>;

// The result, or the session's error unchanged. A segment the batch did not answer
// keeps its source text; responses without an identifier are ignored.
QCoro::Task<ScreenshotTranslationResult> translate(std::shared_ptr<TranslationSession> session,
                                                   PreparingLanguages setPreparingLanguages,
                                                   ScreenshotTranslationRequest request, std::stop_token stop);

} // namespace ScreenshotTranslationProvider

} // namespace tavrilune

#pragma once

#include <functional>
#include <memory>

#include "app/capture/ocr/ScreenshotTranslationProvider.h"
#include "app/persistence/PersistenceResult.h"
#include "app/platform/ScreenshotTranslation.h"
#include "app/platform/TranslationBackend.h"
#include "core/support/MainExecutor.h"

namespace tavrilune {

// Runs one translation request from the moment it is made until it is destroyed. The
// owner makes one per request id while that request is translating and destroys it when
// the request is no longer wanted: a destroyed host reports nothing, and neither does a
// run that was cancelled. Main thread.
class TranslationTaskHost {
public:
    // Gets the result or the error, at most once, on the main thread.
    using Completion = std::function<void(PersistenceResult<ScreenshotTranslationResult>)>;

    // Starts on a session of `backend` for the request's pair in a job of `executor`, so
    // that no callback runs inside the owner's call that made the host.
    TranslationTaskHost(TranslationBackend& backend, MainExecutor& executor, ScreenshotTranslationRequest request,
                        ScreenshotTranslationProvider::PreparingLanguages setPreparingLanguages,
                        Completion onCompletion);
    ~TranslationTaskHost();
    TranslationTaskHost(const TranslationTaskHost&) = delete;
    TranslationTaskHost& operator=(const TranslationTaskHost&) = delete;

    const Uuid& requestID() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace tavrilune

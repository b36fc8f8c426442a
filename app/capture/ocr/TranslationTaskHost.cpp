#include "app/capture/ocr/TranslationTaskHost.h"

#include <exception>
#include <stop_token>
#include <utility>

#include "core/support/CancellationError.h"

namespace tavrilune {

// Shared with the running task, which may outlive the host until the session answers.
struct TranslationTaskHost::State {
    ScreenshotTranslationRequest request;
    std::shared_ptr<TranslationSession> session;
    ScreenshotTranslationProvider::PreparingLanguages setPreparingLanguages;
    Completion onCompletion;
    std::stop_source stop;
    bool cancelled = false;
};

namespace {

QCoro::Task<> run(std::shared_ptr<TranslationTaskHost::State> state) {
    std::exception_ptr failure;
    try {
        ScreenshotTranslationResult result = co_await ScreenshotTranslationProvider::translate(
            state->session, state->setPreparingLanguages, state->request, state->stop.get_token());
        if (state->cancelled) {
            co_return;
        }
        state->onCompletion(PersistenceResult<ScreenshotTranslationResult>::success(std::move(result)));
        co_return;
    } catch (const CancellationError&) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (state->cancelled) {
        co_return;
    }
    state->onCompletion(PersistenceResult<ScreenshotTranslationResult>::failure(failure));
}

} // namespace

TranslationTaskHost::TranslationTaskHost(TranslationBackend& backend, MainExecutor& executor,
                                         ScreenshotTranslationRequest request,
                                         ScreenshotTranslationProvider::PreparingLanguages setPreparingLanguages,
                                         Completion onCompletion)
    : state_(std::make_shared<State>()) {
    state_->session = backend.session(request.pair);
    state_->request = std::move(request);
    state_->setPreparingLanguages = std::move(setPreparingLanguages);
    state_->onCompletion = std::move(onCompletion);
    executor.post([state = state_] {
        if (!state->cancelled) {
            run(state);
        }
    });
}

TranslationTaskHost::~TranslationTaskHost() {
    state_->cancelled = true;
    state_->stop.request_stop();
}

const Uuid& TranslationTaskHost::requestID() const { return state_->request.id; }

} // namespace tavrilune

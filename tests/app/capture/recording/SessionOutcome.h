#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "app/capture/recording/ScreenRecordSession.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/state/CancellationCheck.h"

namespace tavrilune::testing {

// How a recording's start ended, filled in when it ends.
struct SessionOutcome {
    bool done = false;
    std::optional<ScreenRecordSession::Result> result;
    std::exception_ptr error;

    std::string errorText() const { return error ? describeFailure(error) : ""; }
    bool wasCancelled() const { return error && isCancellation(error); }
};

// Awaits a start and keeps what it ended with.
inline QCoro::Task<> keepOutcome(QCoro::Task<ScreenRecordSession::Result> task,
                                 std::shared_ptr<SessionOutcome> outcome) {
    try {
        outcome->result = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace tavrilune::testing

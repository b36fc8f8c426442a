#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavrilune {

// The outcome of one asynchronous persistence job, handed to its completion on the main
// thread: the job's value, or the error it threw, exactly as thrown.
template <typename T>
class PersistenceResult {
public:
    static PersistenceResult success(T value) { return PersistenceResult(std::move(value), nullptr); }
    static PersistenceResult failure(std::exception_ptr error) { return PersistenceResult(std::nullopt, error); }

    // Runs `body` and keeps what it returned or threw.
    template <typename Body>
    static PersistenceResult capture(Body& body) {
        try {
            return success(body());
        } catch (...) {
            return failure(std::current_exception());
        }
    }

    bool succeeded() const { return error_ == nullptr; }
    const std::exception_ptr& error() const { return error_; }

    // The value; a failure is rethrown.
    const T& value() const& {
        rethrowIfFailed();
        return *value_;
    }
    T value() && {
        rethrowIfFailed();
        return std::move(*value_);
    }

private:
    PersistenceResult(std::optional<T> value, std::exception_ptr error)
        : value_(std::move(value)), error_(std::move(error)) {}

    void rethrowIfFailed() const {
        if (error_) {
            std::rethrow_exception(error_);
        }
    }

    std::optional<T> value_;
    std::exception_ptr error_;
};

template <>
class PersistenceResult<void> {
public:
    static PersistenceResult success() { return PersistenceResult(nullptr); }
    static PersistenceResult failure(std::exception_ptr error) { return PersistenceResult(std::move(error)); }

    template <typename Body>
    static PersistenceResult capture(Body& body) {
        try {
            body();
            return success();
        } catch (...) {
            return failure(std::current_exception());
        }
    }

    bool succeeded() const { return error_ == nullptr; }
    const std::exception_ptr& error() const { return error_; }

    // Rethrows a failure.
    void value() const {
        if (error_) {
            std::rethrow_exception(error_);
        }
    }

private:
    explicit PersistenceResult(std::exception_ptr error) : error_(std::move(error)) {}

    std::exception_ptr error_;
};

// Called once on the main thread with the outcome of an asynchronous job.
template <typename T>
using PersistenceCompletion = std::function<void(PersistenceResult<T>)>;

} // namespace tavrilune

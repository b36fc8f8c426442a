#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "app/platform/fake/ManualScheduler.h"
#include "app/platform/linux/TesseractTextRecognizer.h"
#include "core/support/fake/ManualClock.h"
#include "tests/support/WaitableExecutor.h"

namespace tavrilune::testing {

// Runs every job on a thread of its own and joins them all, jobs started by jobs too.
// While held, jobs wait to start until `resume`.
class ThreadRunner {
public:
    ~ThreadRunner() {
        resume();
        joinAll();
    }

    TesseractTextRecognizer::Runner runner(std::function<void()> onSubmit = {}) {
        return [this, onSubmit = std::move(onSubmit)](std::function<void()> job) {
            if (onSubmit) {
                onSubmit();
            }
            const std::lock_guard lock(mutex_);
            if (held_) {
                waiting_.push_back(std::move(job));
            } else {
                threads_.emplace_back(std::move(job));
            }
        };
    }

    void hold() {
        const std::lock_guard lock(mutex_);
        held_ = true;
    }

    void resume() {
        const std::lock_guard lock(mutex_);
        held_ = false;
        for (std::function<void()>& job : waiting_) {
            threads_.emplace_back(std::move(job));
        }
        waiting_.clear();
    }

    void joinAll() {
        for (;;) {
            std::vector<std::thread> threads;
            {
                const std::lock_guard lock(mutex_);
                threads.swap(threads_);
            }
            if (threads.empty()) {
                return;
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    bool held_ = false;
    std::vector<std::function<void()>> waiting_;
};

// The real recognizer with its engine program, jobs on threads of their own and answers
// through an executor the test drains.
struct RecognizerHarness {
    explicit RecognizerHarness(std::filesystem::path dataPath = TesseractTextRecognizer::defaultDataPath,
                               std::size_t maxEngines = 4, std::function<void()> onSubmit = {},
                               std::filesystem::path enginePath = TAVRILUNE_TESSERACT_ENGINE) {
        TesseractTextRecognizer::Dependencies dependencies;
        dependencies.enginePath = std::move(enginePath);
        dependencies.dataPath = std::move(dataPath);
        dependencies.mainExecutor = executor;
        dependencies.scheduler = scheduler;
        dependencies.runDetached = threads.runner(std::move(onSubmit));
        dependencies.log = [this](DiagnosticLogLevel, std::string_view message) { logged.emplace_back(message); };
        dependencies.maxEngines = maxEngines;
        recognizer = std::make_unique<TesseractTextRecognizer>(std::move(dependencies));
    }
    ~RecognizerHarness() {
        threads.resume();
        threads.joinAll();
        executor->runQueued();
    }

    // Recognises and waits for the one answer.
    PersistenceResult<ScreenshotOCRResult> read(const QImage& image,
                                                std::vector<std::string> locales = {"en-US", "zh-Hans"},
                                                std::stop_token stop = {}) {
        std::optional<PersistenceResult<ScreenshotOCRResult>> outcome;
        recognizer->recognize(
            image, std::move(locales), std::move(stop),
            [&](PersistenceResult<ScreenshotOCRResult> result) { outcome.emplace(std::move(result)); });
        executor->drainAfter(++answers);
        EXPECT_TRUE(outcome.has_value());
        return std::move(*outcome);
    }

    // Loads ahead of need and waits for the answer: whether everything is ready.
    bool prepare(std::stop_token stop = {}) {
        std::optional<bool> ready;
        recognizer->prepare({"en-US", "zh-Hans"}, std::move(stop), [&](bool answer) { ready = answer; });
        executor->drainAfter(++answers);
        EXPECT_TRUE(ready.has_value());
        return ready.value_or(false);
    }

    std::shared_ptr<WaitableExecutor> executor = std::make_shared<WaitableExecutor>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    ThreadRunner threads;
    std::vector<std::string> logged;
    std::unique_ptr<TesseractTextRecognizer> recognizer;
    std::size_t answers = 0;
};

} // namespace tavrilune::testing

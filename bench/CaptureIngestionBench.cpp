// One clipboard capture from the state store's hand-off to its answer, as the clipboard
// coordinator runs it: the record built off the main thread, then the jobs of the
// persistence queue (the write and whatever is read back for the window), each answered
// on the main thread. The history is a real SQLite database opened by the store's own
// start-up, holding no record or 24 texts of about 1 MB.
//
// Counters, medians over the iterations: `wall_ms` is the capture's wall time (the
// persistence queue's waits for the disk included), `main_ms` is the main thread's work (every
// answer it ran), `prepare_ms` the record's preparation, `queue_ms` the persistence
// queue's CPU time and `queue_jobs` how many jobs it ran; `job<N>_ms` is the CPU time of
// the queue's N-th job. The iteration time is the capture's wall time.

#include <pthread.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/platform/ThemeApplier.h"
#include "app/platform/fake/FakeLoginItemService.h"
#include "app/platform/fake/ManualScheduler.h"
#include "app/state/AppState.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using Seconds = double;

Seconds threadCPUSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Seconds wallSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string threadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// The main thread of the benchmark: answers posted from any thread wait here until the
// loop runs them. A thread posting an answer has just finished a job; its own CPU clock
// then tells how much that job cost.
class TimedMainExecutor final : public MainExecutor {
public:
    struct Post {
        std::string thread;
        bool fromMainThread;
        Seconds threadCPU;
    };

    void post(std::function<void()> job) override {
        const Post posted{threadName(), std::this_thread::get_id() == mainThread_, threadCPUSeconds()};
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            posts_.push_back(posted);
        }
        wake_.notify_one();
    }

    // Runs answers until `done` holds; the main thread's time spent in them.
    Seconds runUntil(const std::function<bool()>& done) {
        Seconds busy = 0;
        while (!done()) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            const Seconds start = wallSeconds();
            job();
            busy += wallSeconds() - start;
        }
        return busy;
    }

    std::vector<Post> takePosts() {
        std::lock_guard lock(mutex_);
        return std::exchange(posts_, {});
    }

private:
    const std::thread::id mainThread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<Post> posts_;
};

class NoTheme final : public ThemeApplier {
public:
    void applyTheme(AppTheme, const std::optional<ThemeSurfaceSolidityMap>&) override {}
};

// About 1 MB of words in English and Chinese, different for each `seed`.
std::string megabyteText(int seed) {
    static constexpr const char* kWords[] = {"the",    "meeting", "report", "budget", "please", "review",
                                             "server", "deploy",  "你好",   "会议",   "报告",   "预算"};
    std::string text = fmt::format("text {} ", seed);
    for (unsigned n = static_cast<unsigned>(seed); text.size() < 1'000'000; n = n * 1103515245 + 12345) {
        text += kWords[(n >> 16) % std::size(kWords)];
        text += ' ';
    }
    return text;
}

class CaptureHistory {
public:
    explicit CaptureHistory(int storedTexts) {
        char pattern[] = "/tmp/tavrilune-capture-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        folder_ = pattern;
        fill(storedTexts);
        state_ = std::make_unique<AppState>(
            std::make_shared<FakeLoginItemService>(),
            AppState::Services{[folder = folder_] { return folder; }, files_, clock_,
                               std::make_shared<RandomUuidSource>(), executor_, scheduler_, theme_,
                               [](std::function<void()> job) { std::thread(std::move(job)).detach(); },
                               [](DiagnosticLogLevel, DiagnosticLogCategory, std::string_view) {}});
        state_->load();
        (void)executor_->runUntil([] { return true; });
    }

    ~CaptureHistory() {
        state_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    struct Timing {
        Seconds wall = 0;
        Seconds main = 0;
        Seconds prepare = 0;
        std::vector<Seconds> queueJobs;
    };

    Timing capture(int n) {
        (void)executor_->takePosts();
        const Seconds queueStart = queueCPU_;
        bool answered = false;
        const Seconds start = wallSeconds();
        state_->insertClipboardPayload(ClipboardPayload::text(fmt::format("capture {}", n)), "编辑器", std::nullopt,
                                       [&answered](bool) { answered = true; });
        Timing timing;
        timing.main = executor_->runUntil([&] { return answered; });
        timing.wall = wallSeconds() - start;
        Seconds queueBefore = queueStart;
        for (const TimedMainExecutor::Post& post : executor_->takePosts()) {
            if (post.thread == kQueueThread) {
                timing.queueJobs.push_back(post.threadCPU - queueBefore);
                queueBefore = post.threadCPU;
                queueCPU_ = post.threadCPU;
            } else if (!post.fromMainThread) {
                // The preparation runs on a thread of its own, whose clock starts with it.
                timing.prepare += post.threadCPU;
            }
        }
        return timing;
    }

    // The queue's CPU clock at its latest answer, read once before the first capture.
    void primeQueueClock() {
        (void)executor_->takePosts();
        bool answered = false;
        state_->insertClipboardPayload(ClipboardPayload::text("warm-up"), std::nullopt, std::nullopt,
                                       [&answered](bool) { answered = true; });
        (void)executor_->runUntil([&] { return answered; });
        for (const TimedMainExecutor::Post& post : executor_->takePosts()) {
            if (post.thread == kQueueThread) {
                queueCPU_ = post.threadCPU;
            }
        }
    }

private:
    static constexpr const char* kQueueThread = "local.tavrilune";

    void fill(int storedTexts) {
        PosixFileSystem files;
        SystemClock clock;
        RandomUuidSource uuids;
        SQLiteDatabaseStore store(folder_ / "database.sqlite3", folder_ / "Images", folder_ / "QRCodes", files, clock,
                                  uuids);
        store.open();
        for (int n = 0; n < storedTexts; ++n) {
            ClipboardRecord record;
            record.id = uuids.next();
            record.kind = ClipboardKind::text;
            record.text = megabyteText(n);
            record.preview = record.text->substr(0, 200);
            record.contentHash = fmt::format("stored-{}", n);
            record.createdAt = clock.now().addingSeconds(n - storedTexts - 60.0);
            (void)store.upsertRecord(record, ClipboardHistoryLimits::defaults());
        }
        store.close();
    }

    fs::path folder_;
    std::shared_ptr<PosixFileSystem> files_ = std::make_shared<PosixFileSystem>();
    std::shared_ptr<SystemClock> clock_ = std::make_shared<SystemClock>();
    std::shared_ptr<TimedMainExecutor> executor_ = std::make_shared<TimedMainExecutor>();
    // Banners and settings saves wait on a clock that never moves.
    std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>(std::make_shared<ManualClock>());
    NoTheme theme_;
    std::unique_ptr<AppState> state_;
    Seconds queueCPU_ = 0;
};

double medianMilliseconds(std::vector<Seconds> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2] * 1000;
}

// Arg: how many texts of about 1 MB the history holds before the captures.
void CaptureIntoHistoryOf1MBTexts(benchmark::State& state) {
    CaptureHistory history(static_cast<int>(state.range(0)));
    history.primeQueueClock();
    std::vector<Seconds> wall;
    std::vector<Seconds> main;
    std::vector<Seconds> prepare;
    std::vector<Seconds> queue;
    std::vector<Seconds> jobCounts;
    std::map<std::size_t, std::vector<Seconds>> jobs;
    int n = 0;
    for (auto _ : state) {
        const CaptureHistory::Timing timing = history.capture(++n);
        state.SetIterationTime(timing.wall);
        wall.push_back(timing.wall);
        main.push_back(timing.main);
        prepare.push_back(timing.prepare);
        Seconds queueTotal = 0;
        for (std::size_t index = 0; index < timing.queueJobs.size(); ++index) {
            jobs[index + 1].push_back(timing.queueJobs[index]);
            queueTotal += timing.queueJobs[index];
        }
        queue.push_back(queueTotal);
        jobCounts.push_back(static_cast<double>(timing.queueJobs.size()));
    }
    state.counters["wall_ms"] = medianMilliseconds(wall);
    state.counters["main_ms"] = medianMilliseconds(main);
    state.counters["prepare_ms"] = medianMilliseconds(prepare);
    state.counters["queue_ms"] = medianMilliseconds(queue);
    state.counters["queue_jobs"] = medianMilliseconds(jobCounts) / 1000;
    for (auto& [index, values] : jobs) {
        state.counters[fmt::format("job{}_ms", index)] = medianMilliseconds(values);
    }
}

BENCHMARK(CaptureIntoHistoryOf1MBTexts)
    ->ArgName("stored")
    ->Arg(0)
    ->Arg(24)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

} // namespace
} // namespace tavrilune

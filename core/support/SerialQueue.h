#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace tavrilune {

// One worker thread running jobs in the order they were queued. `sync` waits for the
// job (and so for every job queued before it); calling it from the worker itself
// would wait for ever, so it asserts. The destructor runs every queued job first.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    void async(std::function<void()> job);

    template <typename Job>
    auto sync(Job&& job) -> std::invoke_result_t<Job&> {
        using Result = std::invoke_result_t<Job&>;
        assertNotOnQueue();
        // Shared, so the worker never touches a task that this frame has already freed.
        auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<Job>(job));
        auto future = task->get_future();
        async([task] { (*task)(); });
        return future.get(); // rethrows what the job threw
    }

    // True on this queue's worker thread.
    bool isCurrent() const;
    // Whether a job is queued and not yet begun: a long job may end early and leave the
    // rest of its work for later.
    bool hasWaitingJobs() const { return waiting_.load(std::memory_order_relaxed) > 0; }

private:
    void assertNotOnQueue() const;
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::atomic<std::size_t> waiting_{0};
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace tavrilune

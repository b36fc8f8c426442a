#include "core/support/SerialQueue.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include <pthread.h>

namespace tavrilune {

namespace {

// Thread names are limited to 15 bytes; cut on a UTF-8 boundary so the name stays text.
std::string threadName(const std::string& label) {
    constexpr std::size_t kLimit = 15;
    if (label.size() <= kLimit) {
        return label;
    }
    std::size_t end = kLimit;
    while (end > 0 && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) {
        --end;
    }
    return label.substr(0, end);
}

} // namespace

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), worker_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void SerialQueue::async(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        waiting_.store(jobs_.size(), std::memory_order_relaxed);
    }
    wake_.notify_one();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }

void SerialQueue::assertNotOnQueue() const {
    // A deadlock would hang the program silently, so this check stays in release builds.
    if (isCurrent()) {
        std::fprintf(stderr, "SerialQueue \"%s\": sync called from its own worker thread would wait for ever\n",
                     label_.c_str());
        std::fflush(stderr);
        std::abort();
    }
}

void SerialQueue::run() {
    pthread_setname_np(pthread_self(), threadName(label_).c_str());
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping still runs what is queued, including jobs queued by those jobs.
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            waiting_.store(jobs_.size(), std::memory_order_relaxed);
        }
        // An exception out of a fire-and-forget job has nobody to go to; the queue
        // reports it and carries on with the next job rather than end the process.
        try {
            job();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "SerialQueue \"%s\": a job threw: %s\n", label_.c_str(), error.what());
        } catch (...) {
            std::fprintf(stderr, "SerialQueue \"%s\": a job threw an unknown exception\n", label_.c_str());
        }
    }
}

} // namespace tavrilune

#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "media/module/AudioCapture.h"

namespace tavrilune {

// Sources the test declares usable; fragments it plays reach every running stream of
// their source, on the calling thread.
class FakeAudioCapture final : public AudioCapture {
public:
    bool prepare(AudioSource source) override {
        std::lock_guard guard(state_->mutex);
        return state_->usable[source];
    }

    std::unique_ptr<AudioStream> start(AudioSource source, std::function<void(const AudioFragment&)> handler,
                                       std::function<void()> onLost) override {
        std::lock_guard guard(state_->mutex);
        if (!state_->usable[source]) {
            return nullptr;
        }
        ++state_->starts;
        state_->handlers[source] = std::move(handler);
        state_->lost[source] = std::move(onLost);
        state_->changed.notify_all();
        return std::make_unique<Stream>(state_, source);
    }

    void setUsable(AudioSource source, bool usable) {
        std::lock_guard guard(state_->mutex);
        state_->usable[source] = usable;
    }

    // `count` frames of a constant value, stamped at `time`.
    void play(AudioSource source, double time, std::size_t count, std::int16_t value = 1000) {
        std::lock_guard guard(state_->mutex);
        const auto handler = state_->handlers.find(source);
        if (handler == state_->handlers.end()) {
            return;
        }
        const int channels = source == AudioSource::system ? 2 : 1;
        AudioFragment fragment{std::vector<std::int16_t>(count * channels, value), channels, 48000, time};
        handler->second(fragment);
    }

    // The sound server goes away: the running stream of the source ends by itself.
    void lose(AudioSource source) {
        std::function<void()> onLost;
        {
            std::lock_guard guard(state_->mutex);
            state_->handlers.erase(source);
            onLost = std::exchange(state_->lost[source], nullptr);
            state_->changed.notify_all();
        }
        if (onLost) {
            onLost();
        }
    }

    bool isRunning(AudioSource source) const {
        std::lock_guard guard(state_->mutex);
        return state_->handlers.contains(source);
    }
    // Blocks until a stream of the source runs (streams may start on another thread).
    bool waitUntilRunning(AudioSource source) const {
        std::unique_lock guard(state_->mutex);
        return state_->changed.wait_for(guard, std::chrono::seconds(5),
                                        [&] { return state_->handlers.contains(source); });
    }
    // Blocks until no stream of the source runs.
    bool waitUntilStopped(AudioSource source) const {
        std::unique_lock guard(state_->mutex);
        return state_->changed.wait_for(guard, std::chrono::seconds(5),
                                        [&] { return !state_->handlers.contains(source); });
    }
    int startCount() const {
        std::lock_guard guard(state_->mutex);
        return state_->starts;
    }

private:
    struct State {
        mutable std::mutex mutex;
        mutable std::condition_variable changed;
        std::map<AudioSource, bool> usable;
        std::map<AudioSource, std::function<void(const AudioFragment&)>> handlers;
        std::map<AudioSource, std::function<void()>> lost;
        int starts = 0;
    };
    struct Stream final : AudioStream {
        Stream(std::shared_ptr<State> state, AudioSource source) : state(std::move(state)), source(source) {}
        ~Stream() override {
            std::lock_guard guard(state->mutex);
            state->handlers.erase(source);
            state->lost.erase(source);
            state->changed.notify_all();
        }
        std::shared_ptr<State> state;
        AudioSource source;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace tavrilune

#include "media/module/pulse/PulseAudioCapture.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "core/recording/AudioStreamTimeline.h"

namespace tavrilune {

namespace {

// A line on standard error, as the rest of the program's developer messages go.
void note(const char* what, const char* reason = nullptr) {
    std::fprintf(stderr, "tavrilune.audio: %s%s%s\n", what, reason ? ": " : "", reason ? reason : "");
}

// One threaded main loop with a connected context. Every wait is bounded by one deadline,
// so a server that never answers costs at most that long.
class PulseConnection {
public:
    static std::unique_ptr<PulseConnection> open(double timeoutSeconds) {
        auto connection = std::unique_ptr<PulseConnection>(new PulseConnection());
        if (!connection->connect(timeoutSeconds)) {
            return nullptr;
        }
        return connection;
    }

    ~PulseConnection() {
        if (loop_ == nullptr) {
            return;
        }
        pa_threaded_mainloop_lock(loop_);
        clearDeadline();
        if (context_ != nullptr) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }

    // With the loop locked: waits until `done` holds or the deadline passes.
    template <typename Done>
    bool waitFor(Done done) {
        while (!done()) {
            if (timedOut_) {
                return false;
            }
            pa_threaded_mainloop_wait(loop_);
        }
        return true;
    }

    // With the loop locked: runs an operation whose callback sets `finished`.
    bool await(pa_operation* operation, const bool& finished) {
        if (operation == nullptr) {
            return false;
        }
        const bool ok = waitFor([&] { return finished; });
        if (!ok) {
            pa_operation_cancel(operation);
        }
        pa_operation_unref(operation);
        return ok;
    }

    // With the loop locked: ends the setup deadline of a connection that stays open.
    void clearDeadline() {
        if (deadline_ != nullptr) {
            pa_threaded_mainloop_get_api(loop_)->time_free(deadline_);
            deadline_ = nullptr;
        }
    }

    void signal() { pa_threaded_mainloop_signal(loop_, 0); }

private:
    PulseConnection() = default;

    bool connect(double timeoutSeconds) {
        loop_ = pa_threaded_mainloop_new();
        if (loop_ == nullptr) {
            return false;
        }
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
        context_ = pa_context_new(api, "Tavrilune");
        if (context_ == nullptr) {
            return false;
        }
        pa_context_set_state_callback(
            context_, [](pa_context*, void* self) { static_cast<PulseConnection*>(self)->signal(); }, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            note("no sound server", pa_strerror(pa_context_errno(context_)));
            return false;
        }
        pa_threaded_mainloop_lock(loop_);
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_unlock(loop_);
            return false;
        }
        const pa_usec_t timeout = static_cast<pa_usec_t>(timeoutSeconds * PA_USEC_PER_SEC);
        timeval when{};
        pa_timeval_add(pa_gettimeofday(&when), timeout);
        deadline_ = api->time_new(
            api, &when,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
                auto* connection = static_cast<PulseConnection*>(self);
                connection->timedOut_ = true;
                connection->signal();
            },
            this);
        const bool ready = waitFor([this] {
            const pa_context_state_t state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        const bool connected = ready && pa_context_get_state(context_) == PA_CONTEXT_READY;
        if (!connected) {
            note("sound server did not answer", pa_strerror(pa_context_errno(context_)));
        }
        pa_threaded_mainloop_unlock(loop_);
        return connected;
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_time_event* deadline_ = nullptr;
    bool timedOut_ = false;
};

struct Defaults {
    std::string sink;
    std::string source;
};

// With the loop locked.
std::optional<Defaults> serverDefaults(PulseConnection& connection) {
    struct Query {
        PulseConnection* connection;
        Defaults defaults;
        bool finished = false;
    } query{&connection, {}, false};
    pa_operation* operation = pa_context_get_server_info(
        connection.context(),
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* query = static_cast<Query*>(data);
            if (info != nullptr) {
                query->defaults.sink = info->default_sink_name != nullptr ? info->default_sink_name : "";
                query->defaults.source = info->default_source_name != nullptr ? info->default_source_name : "";
            }
            query->finished = true;
            query->connection->signal();
        },
        &query);
    if (!connection.await(operation, query.finished)) {
        return std::nullopt;
    }
    return query.defaults;
}

// With the loop locked: whether the source can be recorded right now.
bool sourceUsable(PulseConnection& connection, AudioSource source) {
    const auto defaults = serverDefaults(connection);
    if (!defaults) {
        return false;
    }
    struct Query {
        PulseConnection* connection;
        bool usable = false;
        bool finished = false;
    } query{&connection, false, false};
    pa_operation* operation = nullptr;
    if (source == AudioSource::system) {
        if (defaults->sink.empty()) {
            return false;
        }
        operation = pa_context_get_sink_info_by_name(
            connection.context(), defaults->sink.c_str(),
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto* query = static_cast<Query*>(data);
                if (eol == 0 && info != nullptr) {
                    query->usable = info->monitor_source_name != nullptr && info->monitor_source_name[0] != '\0';
                    return;
                }
                query->finished = true;
                query->connection->signal();
            },
            &query);
    } else {
        if (defaults->source.empty()) {
            return false;
        }
        // A monitor as the default input would record the speakers as the microphone.
        operation = pa_context_get_source_info_by_name(
            connection.context(), defaults->source.c_str(),
            [](pa_context*, const pa_source_info* info, int eol, void* data) {
                auto* query = static_cast<Query*>(data);
                if (eol == 0 && info != nullptr) {
                    query->usable = info->monitor_of_sink == PA_INVALID_INDEX;
                    return;
                }
                query->finished = true;
                query->connection->signal();
            },
            &query);
    }
    return connection.await(operation, query.finished) && query.usable;
}

class PulseRecordStream final : public AudioStream {
public:
    PulseRecordStream(std::unique_ptr<PulseConnection> connection, std::shared_ptr<const Clock> clock,
                      std::function<void(const AudioFragment&)> handler, std::function<void()> onLost, int channels)
        : connection_(std::move(connection)),
          clock_(std::move(clock)),
          handler_(std::move(handler)),
          onLost_(std::move(onLost)),
          channels_(channels) {}

    ~PulseRecordStream() override {
        // Read callbacks run with the loop locked; once the stream is gone under the lock
        // the handler can no longer be called.
        pa_threaded_mainloop_lock(connection_->loop());
        if (stream_ != nullptr) {
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        pa_threaded_mainloop_unlock(connection_->loop());
    }

    // With the loop locked.
    bool connect(const char* device) {
        const pa_sample_spec format{PA_SAMPLE_S16LE, PulseAudioCapture::sampleRate,
                                    static_cast<std::uint8_t>(channels_)};
        stream_ = pa_stream_new(connection_->context(), "录屏声音", &format, nullptr);
        if (stream_ == nullptr) {
            return false;
        }
        pa_buffer_attr attributes;
        std::memset(&attributes, 0xff, sizeof attributes);
        attributes.fragsize = static_cast<std::uint32_t>(
            pa_usec_to_bytes(static_cast<pa_usec_t>(PulseAudioCapture::fragmentSeconds * PA_USEC_PER_SEC), &format));
        pa_stream_set_state_callback(
            stream_, [](pa_stream*, void* self) { static_cast<PulseRecordStream*>(self)->stateChanged(); }, this);
        pa_stream_set_read_callback(
            stream_, [](pa_stream*, std::size_t, void* self) { static_cast<PulseRecordStream*>(self)->read(); }, this);
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                          PA_STREAM_INTERPOLATE_TIMING);
        if (pa_stream_connect_record(stream_, device, &attributes, flags) < 0) {
            return false;
        }
        // Ready is not yet heard: a sink that has rendered far ahead for slower streams
        // gives a new monitor nothing until it needs to render again, and the sound
        // played until then never reaches the recording. So the stream counts as open once
        // sound flows; should the deadline pass first, it is open all the same and its
        // sound comes later.
        (void)connection_->waitFor([this] {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            return heard_ || !PA_STREAM_IS_GOOD(state);
        });
        connection_->clearDeadline();
        open_ = pa_stream_get_state(stream_) == PA_STREAM_READY;
        return open_;
    }

private:
    // With the loop locked. A server that goes away ends the stream as it fails the
    // context; the recording then goes on without this sound.
    void stateChanged() {
        connection_->signal();
        if (open_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) {
            open_ = false;
            note("record stream ended", pa_strerror(pa_context_errno(connection_->context())));
            if (onLost_) {
                onLost_();
            }
        }
    }

    void read() {
        while (pa_stream_readable_size(stream_) > 0) {
            const void* data = nullptr;
            std::size_t length = 0;
            if (pa_stream_peek(stream_, &data, &length) < 0 || length == 0) {
                return;
            }
            const auto frames = static_cast<std::int64_t>(length / pa_frame_size(pa_stream_get_sample_spec(stream_)));
            if (data == nullptr) {
                // A hole in the stream: the sound after it comes that much later.
                timeline_.skip(frames);
                pa_stream_drop(stream_);
                continue;
            }
            if (!std::exchange(heard_, true)) {
                connection_->signal();
            }
            fragment_.time = timeline_.stamp(arrival(length), frames);
            fragment_.channels = channels_;
            fragment_.sampleRate = PulseAudioCapture::sampleRate;
            fragment_.samples.resize(length / sizeof(std::int16_t));
            std::memcpy(fragment_.samples.data(), data, fragment_.samples.size() * sizeof(std::int16_t));
            pa_stream_drop(stream_);
            handler_(fragment_);
        }
    }

    // When the first frame of a fragment of `length` bytes was heard, at the latest: the
    // newest readable frame has just arrived, so that frame came in as long ago as
    // everything still unread lasts. The stream's own latency is no help here: for a
    // monitor it reports the sink's buffer, seconds of sound that were never between the
    // capture and us.
    double arrival(std::size_t length) const {
        const std::size_t unread = std::max(pa_stream_readable_size(stream_), length);
        const double unreadSeconds =
            static_cast<double>(pa_bytes_to_usec(unread, pa_stream_get_sample_spec(stream_))) / PA_USEC_PER_SEC;
        return clock_->monotonicSeconds() - unreadSeconds;
    }

    std::unique_ptr<PulseConnection> connection_;
    std::shared_ptr<const Clock> clock_;
    std::function<void(const AudioFragment&)> handler_;
    std::function<void()> onLost_;
    int channels_;
    pa_stream* stream_ = nullptr;
    // Connected and not yet ended: touched with the loop locked.
    bool open_ = false;
    // Whether a fragment has come: touched with the loop locked.
    bool heard_ = false;
    AudioStreamTimeline timeline_{PulseAudioCapture::sampleRate};
    AudioFragment fragment_;
};

} // namespace

PulseAudioCapture::PulseAudioCapture(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

bool PulseAudioCapture::prepare(AudioSource source) {
    auto connection = PulseConnection::open(connectTimeoutSeconds);
    if (!connection) {
        return false;
    }
    pa_threaded_mainloop_lock(connection->loop());
    const bool usable = sourceUsable(*connection, source);
    pa_threaded_mainloop_unlock(connection->loop());
    return usable;
}

std::unique_ptr<AudioStream> PulseAudioCapture::start(AudioSource source,
                                                      std::function<void(const AudioFragment&)> handler,
                                                      std::function<void()> onLost) {
    auto connection = PulseConnection::open(connectTimeoutSeconds);
    if (!connection) {
        return nullptr;
    }
    pa_threaded_mainloop* loop = connection->loop();
    pa_threaded_mainloop_lock(loop);
    if (!sourceUsable(*connection, source)) {
        pa_threaded_mainloop_unlock(loop);
        note("sound source unavailable");
        return nullptr;
    }
    PulseConnection& raw = *connection;
    const int channels = source == AudioSource::system ? 2 : 1;
    auto stream = std::make_unique<PulseRecordStream>(std::move(connection), clock_, std::move(handler),
                                                      std::move(onLost), channels);
    const bool connected = stream->connect(source == AudioSource::system ? "@DEFAULT_MONITOR@" : "@DEFAULT_SOURCE@");
    if (!connected) {
        note("record stream failed", pa_strerror(pa_context_errno(raw.context())));
    }
    pa_threaded_mainloop_unlock(loop);
    if (!connected) {
        return nullptr;
    }
    return stream;
}

} // namespace tavrilune

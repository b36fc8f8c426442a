// The recognizer's end of an engine program (tesseract/TesseractEngineProgram.cpp): one
// process an engine, spoken to over a socket.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/platform/linux/tesseract/TesseractEngine.h"
#include "app/platform/linux/tesseract/TesseractEngineChannel.h"

extern char** environ;

namespace tavrilune::tesseract_engine {

namespace {

using channel::Answer;
using channel::Request;

// How long an engine whose socket has closed may take to end before it is killed: an idle
// one ends at once, a busy one once the stop sent before reaches it.
constexpr int kEndingMilliseconds = 1000;

// One process of the engine program, known by a pidfd. It ends when the last of those that
// need it lets go: its engine, and the engines copied from it (it waits for its copies to
// end, and is waited for only after them).
class Lifeline {
public:
    // `child` is the process when it is this process's child, to be waited for; a copy is
    // its engine's child and holds that engine's lifeline as `parent`.
    Lifeline(int process, pid_t child, std::shared_ptr<Lifeline> parent)
        : process_(process), child_(child), parent_(std::move(parent)) {}

    // Its engine's socket has closed by now.
    ~Lifeline() {
        pollfd ended{process_, POLLIN, 0};
        if (::poll(&ended, 1, kEndingMilliseconds) != 1) {
            signal(SIGKILL, 0);
        }
        if (child_ > 0) {
            while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        ::close(process_);
    }

    Lifeline(const Lifeline&) = delete;
    Lifeline& operator=(const Lifeline&) = delete;

    // Sends `number` with `value` as a queued signal's value.
    void signal(int number, int value) const {
        siginfo_t info{};
        info.si_signo = number;
        info.si_code = SI_QUEUE;
        info.si_pid = ::getpid();
        info.si_uid = ::getuid();
        info.si_value.sival_int = value;
        ::syscall(SYS_pidfd_send_signal, process_, number, &info, 0);
    }

private:
    int process_;
    pid_t child_;
    std::shared_ptr<Lifeline> parent_;
};

class EngineProcess final : public Engine {
public:
    EngineProcess(std::shared_ptr<Lifeline> lifeline, int socket) : lifeline_(std::move(lifeline)), socket_(socket) {}

    // The engine has nothing to keep: a busy one is stopped, and the closed socket ends it.
    ~EngineProcess() override {
        if (lastRequest_ > 0) {
            lifeline_->signal(channel::kStopSignal, lastRequest_);
        }
        ::close(socket_);
    }

    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    void setPage(const PageImage& page) override {
        channel::Writer request = begin(Request::setPage);
        request.integer(page.width);
        request.integer(page.height);
        const auto rowBytes = static_cast<std::size_t>(page.width) * 4;
        if (static_cast<std::size_t>(page.bytesPerLine) == rowBytes) {
            send(request, {page.rgba, rowBytes * static_cast<std::size_t>(page.height)});
        } else {
            std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(page.height));
            for (int y = 0; y < page.height; ++y) {
                std::memcpy(rows.data() + rowBytes * static_cast<std::size_t>(y),
                            page.rgba + static_cast<std::ptrdiff_t>(y) * page.bytesPerLine, rowBytes);
            }
            send(request, rows);
        }
        answer();
    }

    std::vector<LayoutLine> layoutLines() override {
        send(begin(Request::layoutLines));
        channel::Reader& reader = answer();
        std::vector<LayoutLine> lines = reader.layoutLines();
        checked(reader);
        return lines;
    }

    std::optional<std::vector<ReadLine>> recognize(const TextPixelBox& area, const std::stop_token& stop) override {
        channel::Writer request = begin(Request::recognize);
        request.box(area);
        const int number = lastRequest_;
        send(request);
        // A stop names this request; the engine checks for it as it reads.
        const std::stop_callback stopping(stop, [this, number] { lifeline_->signal(channel::kStopSignal, number); });
        channel::Reader& reader = answer(true);
        if (stopped_) {
            return std::nullopt;
        }
        std::vector<ReadLine> lines = reader.readLines();
        checked(reader);
        return lines;
    }

    void clear() override {
        send(begin(Request::clear));
        answer();
    }

    std::unique_ptr<Engine> copy() override {
        send(begin(Request::copy));
        const std::vector<int> descriptors = answer().takeDescriptors();
        if (descriptors.size() != 2) {
            for (const int descriptor : descriptors) {
                ::close(descriptor);
            }
            throw std::runtime_error("文字识别引擎的回答无法读取。");
        }
        return std::make_unique<EngineProcess>(std::make_shared<Lifeline>(descriptors[1], 0, lifeline_),
                                               descriptors[0]);
    }

    // An idle engine says nothing: anything to read is the end of its socket.
    bool running() const override {
        pollfd watched{socket_, POLLIN | POLLRDHUP, 0};
        return ::poll(&watched, 1, 0) == 0;
    }

private:
    channel::Writer begin(Request kind) {
        channel::Writer request;
        request.number(static_cast<std::uint32_t>(kind));
        // Numbers start at 1: a stop signal's 0 would name no request.
        request.number(static_cast<std::uint32_t>(++lastRequest_));
        return request;
    }

    void send(channel::Writer request, std::span<const std::uint8_t> tail = {}) {
        if (!request.send(socket_, tail)) {
            throw std::runtime_error("文字识别引擎意外退出。");
        }
    }

    // The answer to the request just sent, its fields next to read; throws the engine's
    // reason when it failed, and, unless `mayStop`, when it stopped.
    channel::Reader& answer(bool mayStop = false) {
        if (!reader_.receive(socket_)) {
            throw std::runtime_error("文字识别引擎意外退出。");
        }
        const auto kind = static_cast<Answer>(reader_.number());
        stopped_ = kind == Answer::stopped;
        if (kind == Answer::failed) {
            throw std::runtime_error(reader_.text());
        }
        if (reader_.spoiled() || (stopped_ && !mayStop) || (kind != Answer::done && !stopped_)) {
            throw std::runtime_error("文字识别引擎的回答无法读取。");
        }
        return reader_;
    }

    static void checked(const channel::Reader& reader) {
        if (reader.spoiled()) {
            throw std::runtime_error("文字识别引擎的回答无法读取。");
        }
    }

    std::shared_ptr<Lifeline> lifeline_;
    int socket_;
    int lastRequest_ = 0;
    bool stopped_ = false;
    channel::Reader reader_;
};

// This program's environment, with the engine's heap asked for in huge pages where the
// system gives them on request. A new engine writes its languages into fresh memory, and
// on this kind of machine each small page's first touch cost more than what was written
// into it: in huge pages an engine loads in about half the time (600 ms to 340) with a
// quarter of the page faults. The engine goes back to small pages once loaded, so that
// what it holds afterwards is what it uses. A choice of the user's own about huge pages
// stands.
std::vector<std::string> engineEnvironment() {
    constexpr std::string_view kTunables = "GLIBC_TUNABLES=";
    constexpr std::string_view kHugePages = "glibc.malloc.hugetlb=1";
    std::vector<std::string> variables;
    std::string tunables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text(*variable);
        if (text.starts_with(kTunables)) {
            tunables = text.substr(kTunables.size());
        } else {
            variables.emplace_back(text);
        }
    }
    if (tunables.find("glibc.malloc.hugetlb") == std::string::npos) {
        tunables += (tunables.empty() ? "" : ":") + std::string(kHugePages);
    }
    variables.push_back(std::string(kTunables) + tunables);
    return variables;
}

// Starts the program with its end of a new socket as descriptor 3; the process and this
// end. Throws when it cannot start.
std::pair<pid_t, int> startProgram(const std::filesystem::path& program, const std::filesystem::path& dataPath,
                                   const std::string& languages) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], channel::kProgramSocket);
    // Not every descriptor of the program's libraries closes on exec.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, channel::kProgramSocket + 1);
    // The signals a program expects, whatever the starting thread blocks.
    sigset_t none;
    sigset_t defaults;
    ::sigemptyset(&none);
    ::sigemptyset(&defaults);
    ::sigaddset(&defaults, SIGPIPE);
    ::sigaddset(&defaults, channel::kStopSignal);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string path = program.string();
    std::string data = dataPath.string();
    std::string wanted = languages;
    char* arguments[] = {path.data(), data.data(), wanted.data(), nullptr};
    std::vector<std::string> variables = engineEnvironment();
    std::vector<char*> environment;
    for (std::string& variable : variables) {
        environment.push_back(variable.data());
    }
    environment.push_back(nullptr);
    pid_t process = 0;
    const int started = ::posix_spawn(&process, path.c_str(), &actions, &attributes, arguments, environment.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (started != 0) {
        ::close(ends[0]);
        throw std::runtime_error(fmt::format("无法载入文字识别组件（{}: {}）。", path, std::strerror(started)));
    }
    return {process, ends[0]};
}

} // namespace

std::unique_ptr<Engine> startEngine(const std::filesystem::path& program, const std::filesystem::path& dataPath,
                                    const std::string& languages, const std::stop_token& stop) {
    const auto [process, socket] = startProgram(program, dataPath, languages);
    const int known = static_cast<int>(::syscall(SYS_pidfd_open, process, 0));
    if (known < 0) {
        const int error = errno;
        ::kill(process, SIGKILL);
        ::close(socket);
        while (::waitpid(process, nullptr, 0) < 0 && errno == EINTR) {
        }
        throw std::runtime_error(
            fmt::format("无法载入文字识别组件（{}: {}）。", program.string(), std::strerror(error)));
    }
    auto engine = std::make_unique<EngineProcess>(std::make_shared<Lifeline>(known, process, nullptr), socket);
    // A load no longer wanted takes a processor for seconds on a busy machine (a recording
    // may be starting): it ends with its process, which the engine's lifeline then reaps.
    const std::stop_callback endLoad(stop, [known] { ::syscall(SYS_pidfd_send_signal, known, SIGKILL, nullptr, 0); });
    channel::Reader ready;
    if (!ready.receive(socket)) {
        if (stop.stop_requested()) {
            throw std::runtime_error("文字识别组件的载入已停止。");
        }
        throw std::runtime_error(fmt::format("无法载入文字识别组件（{} 未能启动）。", program.string()));
    }
    if (static_cast<Answer>(ready.number()) != Answer::done) {
        throw std::runtime_error(fmt::format("文字识别引擎无法载入语言数据（{}）。", languages));
    }
    return engine;
}

} // namespace tavrilune::tesseract_engine

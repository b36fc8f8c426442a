// From the screenshot key to the capture overlay on screen, as a user sees it: the real
// program in an X server of its own (with its window manager) and a home folder of its
// own; an XTest press of Alt+S on the benchmark's own X connection starts the clock, which
// stops at the overlay window's MapNotify and its first Expose; the moment the screen shows
// the overlay's first frame (the desktop dimmed) is given too. The first capture after
// launch is reported apart from the warm ones, each of which follows a capture ended by
// Escape. The program's CPU time from the press to the Expose is given beside the
// wall-clock times.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWarmCaptures = 15;
constexpr std::string_view kOverlayTitle = "Tavrilune 截图";

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// A child process with the given standard input, ended by the owner.
pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& variables, int input,
            const fs::path& errors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> arguments = command;
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = variables;
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    pid_t process = 0;
    const int spawned = posix_spawn(&process, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + command.front());
    }
    return process;
}

void stop(pid_t process) {
    ::kill(process, SIGTERM);
    const Clock::time_point asked = Clock::now();
    int status = 0;
    while (::waitpid(process, &status, WNOHANG) == 0) {
        if (millisecondsSince(asked) > 10'000) {
            ::kill(process, SIGKILL);
            ::waitpid(process, &status, 0);
            return;
        }
        pause(5);
    }
}

std::vector<std::string> inheritedEnvironment(const std::vector<std::string>& replaced) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (std::none_of(replaced.begin(), replaced.end(), [&](const std::string& r) { return r == name; })) {
            result.push_back(variable);
        }
    }
    return result;
}

// A private X server with its window manager (scripts/x11-session), for as long as the
// object lives: the session's command waits on a pipe that closing ends.
class XSession {
public:
    XSession(int width, int height, const fs::path& folder) {
        const fs::path displayFile = folder / "display";
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        keepAlive_ = ends[1];
        process_ =
            spawn({TAVRILUNE_X11_SESSION, "--screen", std::to_string(width) + "x" + std::to_string(height) + "x24",
                   "sh", "-c", "printf %s \"$DISPLAY\" > \"$0\"; exec cat > /dev/null", displayFile.string()},
                  inheritedEnvironment({"DISPLAY"}), ends[0], folder / "session.txt");
        ::close(ends[0]);
        const Clock::time_point started = Clock::now();
        while (display_.empty() && millisecondsSince(started) < 20'000) {
            std::ifstream(displayFile) >> display_;
            pause(20);
        }
        if (display_.empty()) {
            throw std::runtime_error("the X session did not start");
        }
    }
    ~XSession() {
        ::close(keepAlive_);
        int status = 0;
        ::waitpid(process_, &status, 0);
    }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return display_; }

private:
    pid_t process_ = 0;
    int keepAlive_ = -1;
    std::string display_;
};

// The program's CPU time so far, all its threads, in milliseconds.
double processCPUMilliseconds(pid_t process) {
    double total = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(process) / "task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0;
        schedstat >> nanoseconds;
        total += nanoseconds / 1e6;
    }
    return total;
}

// The benchmark's own X connection: finds the overlay, presses keys through XTest and
// waits for the overlay's map, first exposure and unmap.
class Observer {
public:
    explicit Observer(const std::string& display) {
        connection_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection_) != 0) {
            throw std::runtime_error("cannot connect to " + display);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        symbols_ = xcb_key_symbols_alloc(connection_);
        utf8_ = atom("UTF8_STRING");
        name_ = atom("_NET_WM_NAME");
    }
    ~Observer() {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(connection_);
    }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    // The overlay's window, made at launch and kept between captures; watched from now on.
    bool watchOverlay() {
        overlay_ = find(root_, 3);
        if (overlay_ == XCB_NONE) {
            return false;
        }
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
        xcb_change_window_attributes(connection_, overlay_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        return true;
    }

    // Presses and releases the keys, modifiers first.
    void type(std::initializer_list<xcb_keysym_t> keys) {
        std::vector<xcb_keycode_t> codes;
        for (const xcb_keysym_t key : keys) {
            std::unique_ptr<xcb_keycode_t, decltype(&std::free)> code(xcb_key_symbols_get_keycode(symbols_, key),
                                                                      &std::free);
            codes.push_back(code ? *code : 0);
        }
        for (const xcb_keycode_t code : codes) {
            xcb_test_fake_input(connection_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
            xcb_test_fake_input(connection_, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(connection_);
    }

    // Paints the desktop one colour, so that the overlay's first frame shows as its dimmed
    // form.
    void paintDesktop(std::uint32_t rgb) {
        xcb_change_window_attributes(connection_, root_, XCB_CW_BACK_PIXEL, &rgb);
        xcb_clear_area(connection_, 0, root_, 0, 0, 0, 0);
        xcb_flush(connection_);
    }

    // Waits until the screen at (x, y) shows `rgb`; the time in milliseconds since `start`,
    // or none after 10 s.
    std::optional<double> waitForPixel(int x, int y, std::uint32_t rgb, Clock::time_point start) {
        while (millisecondsSince(start) < 10'000) {
            std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
                xcb_get_image_reply(connection_,
                                    xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                                                  static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1, 1,
                                                  ~0U),
                                    nullptr),
                &std::free);
            if (image && xcb_get_image_data_length(image.get()) >= 4) {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
                const auto near = [](std::uint32_t a, std::uint32_t b, int shift) {
                    return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) <= 2;
                };
                if (near(pixel, rgb, 16) && near(pixel, rgb, 8) && near(pixel, rgb, 0)) {
                    return millisecondsSince(start);
                }
            }
            pause(1);
        }
        return std::nullopt;
    }

    void movePointer(int x, int y) {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
        xcb_flush(connection_);
    }

    // Waits for an event of the overlay of that type; its time in milliseconds since
    // `start`, or none after 10 s.
    std::optional<double> waitFor(std::uint8_t type, Clock::time_point start) {
        while (millisecondsSince(start) < 10'000) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const std::uint8_t kind = event->response_type & ~0x80;
                const bool wanted = kind == type && windowOf(*event) == overlay_;
                std::free(event);
                if (wanted) {
                    return millisecondsSince(start);
                }
            }
            pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&readable, 1, 5);
        }
        return std::nullopt;
    }

private:
    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection_,
                                  xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : XCB_NONE;
    }

    xcb_window_t windowOf(const xcb_generic_event_t& event) const {
        switch (event.response_type & ~0x80) {
        case XCB_MAP_NOTIFY: return reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
        case XCB_UNMAP_NOTIFY: return reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window;
        case XCB_EXPOSE: return reinterpret_cast<const xcb_expose_event_t&>(event).window;
        default: return XCB_NONE;
        }
    }

    // The window named as the overlay among the children of `window`, `depth` levels down.
    xcb_window_t find(xcb_window_t window, int depth) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> title(
            xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, name_, utf8_, 0, 256),
                                   nullptr),
            &std::free);
        if (title &&
            std::string_view(static_cast<const char*>(xcb_get_property_value(title.get())),
                             static_cast<std::size_t>(xcb_get_property_value_length(title.get()))) == kOverlayTitle) {
            return window;
        }
        if (depth == 0) {
            return XCB_NONE;
        }
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr), &std::free);
        if (!tree) {
            return XCB_NONE;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
            if (const xcb_window_t found = find(children[index], depth - 1); found != XCB_NONE) {
                return found;
            }
        }
        return XCB_NONE;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_key_symbols_t* symbols_ = nullptr;
    xcb_atom_t utf8_ = XCB_NONE;
    xcb_atom_t name_ = XCB_NONE;
    xcb_window_t overlay_ = XCB_NONE;
};

struct Capture {
    double mapMilliseconds = 0;
    double exposeMilliseconds = 0;
    // When the screen shows the overlay's first frame: the desktop dimmed to half.
    double frameMilliseconds = 0;
    double cpuMilliseconds = 0;
};

constexpr std::uint32_t kDesktop = 0x336699;
constexpr std::uint32_t kDimmedDesktop = 0x1A334D;

void captureStart(benchmark::State& state, int width, int height) {
    char pattern[] = "/tmp/tavrilune-capture-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const fs::path home = pattern;
    std::vector<Capture> warm;
    std::optional<Capture> first;
    std::string failure;
    try {
        XSession session(width, height, home);
        const fs::path log = home / ".local" / "share" / "Tavrilune" / "Logs" / "app.log";
        std::vector<std::string> variables =
            inheritedEnvironment({"DISPLAY", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"});
        variables.push_back("DISPLAY=" + session.display());
        variables.push_back("HOME=" + home.string());
        variables.push_back("XDG_DATA_HOME=" + (home / ".local" / "share").string());
        variables.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
        variables.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
        const pid_t program = spawn({TAVRILUNE_SHIPPED_PROGRAM}, variables, -1, home / "program.txt");
        Observer observer(session.display());
        // Launching is over once the hot keys are registered, which the log says.
        const Clock::time_point launched = Clock::now();
        const auto ready = [&] {
            std::ifstream lines(log);
            for (std::string line; std::getline(lines, line);) {
                if (line.find("hotkey start registered=") != std::string::npos) {
                    return true;
                }
            }
            return false;
        };
        while (!ready() && millisecondsSince(launched) < 30'000) {
            pause(20);
        }
        if (!ready() || !observer.watchOverlay()) {
            stop(program);
            throw std::runtime_error("the program did not come up with its overlay window");
        }
        observer.paintDesktop(kDesktop);
        observer.movePointer(width / 3, height / 3);
        pause(200);
        for (int run = 0; run <= kWarmCaptures && failure.empty(); ++run) {
            const double cpuBefore = processCPUMilliseconds(program);
            const Clock::time_point pressed = Clock::now();
            observer.type({0xffe9 /* Alt_L */, 0x0073 /* s */});
            const auto mapped = observer.waitFor(XCB_MAP_NOTIFY, pressed);
            const auto exposed = mapped ? observer.waitFor(XCB_EXPOSE, pressed) : std::nullopt;
            const double cpu = processCPUMilliseconds(program) - cpuBefore;
            const auto shown =
                exposed ? observer.waitForPixel(width / 2, height / 2, kDimmedDesktop, pressed) : std::nullopt;
            if (!shown) {
                failure = "the overlay did not appear";
                break;
            }
            const Capture capture{*mapped, *exposed, *shown, cpu};
            if (run == 0) {
                first = capture;
            } else {
                warm.push_back(capture);
            }
            // Let the first frame and the session settle before it ends.
            pause(300);
            const Clock::time_point escaped = Clock::now();
            observer.type({0xff1b /* Escape */});
            if (!observer.waitFor(XCB_UNMAP_NOTIFY, escaped)) {
                failure = "Escape did not close the overlay";
            }
            pause(300);
        }
        if (!first && failure.empty()) {
            failure = "no capture was measured";
        }
        stop(program);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    for (auto _ : state) {
    }
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const auto medianOf = [&](double Capture::*field) {
        std::vector<double> values;
        for (const Capture& capture : warm) {
            values.push_back(capture.*field);
        }
        return median(values);
    };
    state.counters["firstMapMs"] = first->mapMilliseconds;
    state.counters["firstExposeMs"] = first->exposeMilliseconds;
    state.counters["firstFrameMs"] = first->frameMilliseconds;
    state.counters["firstCpuMs"] = first->cpuMilliseconds;
    state.counters["warmMapMs"] = medianOf(&Capture::mapMilliseconds);
    state.counters["warmExposeMs"] = medianOf(&Capture::exposeMilliseconds);
    state.counters["warmFrameMs"] = medianOf(&Capture::frameMilliseconds);
    state.counters["warmCpuMs"] = medianOf(&Capture::cpuMilliseconds);
}

void BM_CaptureStart_1920x1080(benchmark::State& state) { captureStart(state, 1920, 1080); }
BENCHMARK(BM_CaptureStart_1920x1080)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CaptureStart_3840x2160(benchmark::State& state) { captureStart(state, 3840, 2160); }
BENCHMARK(BM_CaptureStart_3840x2160)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

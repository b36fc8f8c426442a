// Start-up of the real program on a history of 10,000 realistic records: the time from
// launch until the first clipboard poll has run, and the resident memory at that moment;
// the time until launching is over is given as well. A second run then uses the card
// history panel, a screenshot and a 3-second recording once each, as a user would with
// xdotool, and gives the resident memory after each has closed and once the program has
// given memory back after the last one (which it does 30 s after its last window
// closed; the benchmark shortens that wait and reads the memory when the program says
// it has released). The program is the
// release build's; it needs an X display and xdotool, which `make bench` gives.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench/StartupHome.h"
#include "tests/support/ChildProcesses.h"

namespace tavrilune {
namespace {

using bench::ProgramHome;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One field of /proc/<pid>/status in kB ("VmRSS:", "RssAnon:").
std::optional<double> statusKilobytes(pid_t process, const std::string& field) {
    std::ifstream status(fmt::format("/proc/{}/status", process));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
            return std::stod(line.substr(field.size()));
        }
    }
    return std::nullopt;
}

struct Launch {
    double launchedSeconds = 0;
    double firstPollSeconds = 0;
    double residentMegabytes = 0;
    // Resident memory not backed by a file: what the program itself allocated, without
    // the libraries and any file mapped into memory.
    double privateMegabytes = 0;
    // The processor time the program had used by then, user and system: on a loaded
    // machine the elapsed time says less.
    double processorSeconds = 0;
};

// The user and system time a process has used so far, from /proc/<pid>/stat.
std::optional<double> processorSeconds(pid_t process) {
    std::ifstream stat(fmt::format("/proc/{}/stat", process));
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which is in parentheses and may hold spaces.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // utime and stime are the 14th and 15th fields; the state, the 3rd, comes first here.
    for (int index = 3; index < 14 && fields >> field; ++index) {
    }
    double user = 0;
    double system = 0;
    if (!(fields >> user >> system)) {
        return std::nullopt;
    }
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The program started, up to its first poll.
struct Started {
    pid_t process = 0;
    int output = -1;
    Launch launch;
};

// Ends the program with SIGTERM, killing it when it takes longer than 10 s.
void endProgram(const Started& started) {
    ::kill(started.process, SIGTERM);
    int status = 0;
    const Clock::time_point ending = Clock::now();
    while (::waitpid(started.process, &status, WNOHANG) == 0) {
        if (secondsSince(ending) > 10) {
            ::kill(started.process, SIGKILL);
            ::waitpid(started.process, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(started.output);
}

// Starts the program, waits for its first poll and reads its memory. Throws when it does
// not get that far.
Started start(const ProgramHome& home) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, home.errorLog().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> variables = home.environment();
    std::vector<char*> environment;
    for (std::string& variable : variables) {
        environment.push_back(variable.data());
    }
    environment.push_back(nullptr);
    char program[] = TAVRILUNE_PROGRAM;
    char* arguments[] = {program, nullptr};

    const Clock::time_point start = Clock::now();
    pid_t process = 0;
    const int spawned = posix_spawn(&process, program, &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + std::string(program));
    }

    std::string output;
    std::optional<double> launched;
    std::optional<double> firstPoll;
    while (!firstPoll && secondsSince(start) < 30) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(count));
        if (!launched && output.find("launched\n") != std::string::npos) {
            launched = secondsSince(start);
        }
        if (output.find("first-poll\n") != std::string::npos) {
            firstPoll = secondsSince(start);
        }
    }
    const std::optional<double> resident = statusKilobytes(process, "VmRSS:");
    const std::optional<double> anonymous = statusKilobytes(process, "RssAnon:");
    const std::optional<double> processor = processorSeconds(process);
    const Started started{process, pipeEnds[0], {}};
    if (!launched || !firstPoll || !resident || !anonymous) {
        endProgram(started);
        std::ifstream errors(home.errorLog());
        throw std::runtime_error("the program never reported its first poll: " +
                                 std::string(std::istreambuf_iterator<char>(errors), {}));
    }
    return Started{process, pipeEnds[0],
                   Launch{*launched, *firstPoll, *resident / 1024, *anonymous / 1024, processor.value_or(0)}};
}

// Starts the program, waits for its first poll, reads its memory and ends it.
Launch launchOnce(const ProgramHome& home) {
    const Started started = start(home);
    endProgram(started);
    return started.launch;
}

// Reads the program's output until `line` comes, for up to `seconds`; throws when it
// never does.
void waitForLine(int output, const std::string& line, double seconds) {
    const Clock::time_point start = Clock::now();
    std::string received;
    while (secondsSince(start) < seconds) {
        pollfd readable{output, POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t count = ::read(output, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(count));
        if (received.find(line + "\n") != std::string::npos) {
            return;
        }
    }
    throw std::runtime_error("the program never said " + line);
}

// Drops what the program has written so far and not been read.
void drainOutput(int output) {
    char buffer[256];
    pollfd readable{output, POLLIN, 0};
    while (::poll(&readable, 1, 0) > 0 && ::read(output, buffer, sizeof buffer) > 0) {
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Arg: the number of records in the history.
void StartupToFirstPoll(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display: run it under scripts/x11-session");
        return;
    }
    const ProgramHome home(static_cast<std::size_t>(state.range(0)));
    std::vector<double> launched;
    std::vector<double> seconds;
    std::vector<double> megabytes;
    std::vector<double> privateMegabytes;
    std::vector<double> processor;
    try {
        // The first start on a database it has not opened before may do one-time work
        // and reads the files from disk; a desktop's daily start does neither.
        (void)launchOnce(home);
        for (auto _ : state) {
            const Launch launch = launchOnce(home);
            state.SetIterationTime(launch.firstPollSeconds);
            launched.push_back(launch.launchedSeconds);
            seconds.push_back(launch.firstPollSeconds);
            megabytes.push_back(launch.residentMegabytes);
            privateMegabytes.push_back(launch.privateMegabytes);
            processor.push_back(launch.processorSeconds);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["median_launched_s"] = median(launched);
    state.counters["median_first_poll_s"] = median(seconds);
    state.counters["median_rss_MB"] = median(megabytes);
    state.counters["median_private_MB"] = median(privateMegabytes);
    state.counters["median_first_poll_cpu_s"] = median(processor);
}

BENCHMARK(StartupToFirstPoll)->Arg(10'000)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// Runs one xdotool command line; throws when it fails.
void xdotool(const std::string& arguments) {
    if (std::system(("xdotool " + arguments).c_str()) != 0) {
        throw std::runtime_error("xdotool " + arguments + " failed");
    }
}

// What a command prints, a line each, without its line ends; nothing when it fails.
std::vector<std::string> outputLines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return lines;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) {
            line.pop_back();
        }
        lines.push_back(std::move(line));
    }
    ::pclose(pipe);
    return lines;
}

// The first visible window named exactly `title`, or none.
std::string visibleWindow(const std::string& title) {
    const std::vector<std::string> found = outputLines("xdotool search --onlyvisible --name '^" + title + "$'");
    return found.empty() ? std::string() : found.front();
}

// A window's X, Y, WIDTH and HEIGHT on the screen.
std::map<std::string, int> windowGeometry(const std::string& window) {
    std::map<std::string, int> geometry;
    for (const std::string& line : outputLines("xdotool getwindowgeometry --shell " + window)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            geometry[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
        }
    }
    return geometry;
}

// Waits up to `seconds` for `condition`; throws with `what` when it never holds.
template <typename Condition>
void waitFor(Condition condition, double seconds, const std::string& what) {
    const Clock::time_point start = Clock::now();
    while (!condition()) {
        if (secondsSince(start) > seconds) {
            throw std::runtime_error(what);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// `word` `count` times, a blank between.
std::string repeated(const std::string& word, int count) {
    std::string words;
    for (int n = 0; n < count; ++n) {
        words += (n == 0 ? "" : " ") + word;
    }
    return words;
}

void settle(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The history key opens the card panel; Escape closes it once it has shown.
void useHistoryPanel() {
    xdotool("key alt+v");
    waitFor([] { return !visibleWindow("复制历史").empty(); }, 10, "no history panel");
    settle(1);
    xdotool("key Escape");
    waitFor([] { return visibleWindow("复制历史").empty(); }, 10, "the history panel stayed");
    settle(1);
}

// The program's resident memory and that of the processes it has started and not yet let
// go (text-recognition engines): what it holds, wherever that runs.
double residentMegabytes(pid_t process) {
    double kilobytes = statusKilobytes(process, "VmRSS:").value_or(0);
    for (const pid_t helper : testing::descendantProcesses(process, "")) {
        kilobytes += statusKilobytes(helper, "VmRSS:").value_or(0);
    }
    return kilobytes / 1024;
}

// Launches the program in `home` once an iteration, with the idle release a few seconds
// after the last window hides (longer than each pause between a benchmark's steps, so
// that the release counted is the one after its last step), and hands each launch past
// the history panel's prewarm to `use`. The resident memory is read at each launch and
// once the program has given memory back after `use`: what a day of occasional use
// costs, everything closed for a minute, by which time the program has given back what
// it will. False when a step failed, the benchmark then skipped with its error.
template <typename Use>
bool eachSettledLaunch(benchmark::State& state, const ProgramHome& home, std::vector<double>& launched,
                       std::vector<double>& settled, Use use) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display: run it under scripts/x11-session");
        return false;
    }
    constexpr double releaseSeconds = 4;
    ::setenv("TAVRILUNE_IDLE_RELEASE_SECONDS", fmt::format("{}", releaseSeconds).c_str(), 1);
    try {
        (void)launchOnce(home);
        for (auto _ : state) {
            const Started started = start(home);
            try {
                launched.push_back(started.launch.residentMegabytes);
                settle(1.5); // past the history panel's prewarm
                use(started.process);
                drainOutput(started.output);
                waitForLine(started.output, "memory-released", 30 + releaseSeconds);
                settle(1);
                settled.push_back(residentMegabytes(started.process));
            } catch (...) {
                endProgram(started);
                throw;
            }
            endProgram(started);
        }
    } catch (const std::exception& error) {
        ::unsetenv("TAVRILUNE_IDLE_RELEASE_SECONDS");
        state.SkipWithError(error.what());
        return false;
    }
    ::unsetenv("TAVRILUNE_IDLE_RELEASE_SECONDS");
    return true;
}

// Arg: the number of records in the history. One launch: the history key opens the card
// panel and Escape closes it; a screenshot of a region is copied; a 3-second recording of
// the same region is saved. The resident memory is read after each, once it has closed,
// and once more when the program has given memory back, as it has a minute after
// everything closed.
void ResidentAfterFirstUse(benchmark::State& state) {
    const ProgramHome home(static_cast<std::size_t>(state.range(0)));
    std::vector<double> launched, afterPanel, afterScreenshot, afterRecording, afterIdle;
    const bool ran = eachSettledLaunch(state, home, launched, afterIdle, [&](pid_t process) {
        useHistoryPanel();
        afterPanel.push_back(residentMegabytes(process));

        const auto selectRegion = [] {
            xdotool("mousemove 700 600 key alt+s");
            waitFor([] { return !visibleWindow("Tavrilune 截图").empty(); }, 10, "no capture overlay");
            settle(0.5);
            xdotool("mousemove 400 300 mousedown 1 mousemove 550 400 mousemove 701 501 mouseup 1");
            settle(0.5);
        };
        selectRegion();
        xdotool("key Return");
        waitFor([] { return visibleWindow("Tavrilune 截图").empty(); }, 10, "the overlay stayed");
        settle(1);
        afterScreenshot.push_back(residentMegabytes(process));

        selectRegion();
        // The toolbar's record button under this selection, then "开始录制" in the
        // lower right corner of the record settings.
        xdotool("mousemove 638 556 click 1");
        std::string popover;
        waitFor([&] { return !(popover = visibleWindow("Tavrilune 录制设置")).empty(); }, 10, "no record settings");
        settle(0.5);
        std::map<std::string, int> geometry = windowGeometry(popover);
        xdotool(fmt::format("mousemove {} {} click 1", geometry["X"] + geometry["WIDTH"] - 53,
                            geometry["Y"] + geometry["HEIGHT"] - 26));
        waitFor(
            [&] {
                std::error_code error;
                for (const auto& entry : fs::directory_iterator(home.recordingsFolder(), error)) {
                    if (entry.path().extension() == ".mp4") {
                        return true;
                    }
                }
                return false;
            },
            60, "no recording was saved");
        waitFor([] { return visibleWindow("Tavrilune 截图").empty(); }, 10, "the overlay stayed");
        settle(1);
        afterRecording.push_back(residentMegabytes(process));
        fs::remove_all(home.recordingsFolder());
    });
    if (!ran) {
        return;
    }
    state.counters["median_rss_launched_MB"] = median(launched);
    state.counters["median_rss_after_card_panel_MB"] = median(afterPanel);
    state.counters["median_rss_after_screenshot_MB"] = median(afterScreenshot);
    state.counters["median_rss_after_recording_MB"] = median(afterRecording);
    state.counters["median_rss_60s_after_closing_MB"] = median(afterIdle);
}

BENCHMARK(ResidentAfterFirstUse)->Arg(10'000)->Iterations(3)->Unit(benchmark::kSecond);

// The program's icon in an XEmbed system tray along the top edge, as a desktop panel
// holds one: the dropdown opens from it, and the settings window from its menu.
class Tray {
public:
    Tray() {
        std::vector<std::string> words{"trayer",  "--edge",   "top", "--align",       "right", "--widthtype",
                                       "request", "--height", "24",  "--SetDockType", "true"};
        std::vector<char*> arguments;
        for (std::string& word : words) {
            arguments.push_back(word.data());
        }
        arguments.push_back(nullptr);
        if (posix_spawnp(&process_, "trayer", nullptr, nullptr, arguments.data(), environ) != 0) {
            throw std::runtime_error("cannot start trayer");
        }
        waitFor([] { return !visibleWindow("panel").empty(); }, 10, "trayer never showed its panel");
    }
    ~Tray() {
        ::kill(process_, SIGTERM);
        ::waitpid(process_, nullptr, 0);
    }
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // The program's icon once the tray holds it: its X, Y, WIDTH and HEIGHT.
    std::map<std::string, int> icon() const {
        std::string window;
        waitFor(
            [&] {
                window = iconWindow();
                return !window.empty();
            },
            10, "the tray never took the program's icon");
        return windowGeometry(window);
    }

private:
    static std::string iconWindow() {
        for (const std::string& line : outputLines("xwininfo -tree -id " + visibleWindow("panel"))) {
            const std::size_t start = line.find("0x");
            if (start != std::string::npos && line.find("\"tavrilune\": (") != std::string::npos) {
                return line.substr(start, line.find(' ', start) - start);
            }
        }
        return {};
    }

    pid_t process_ = 0;
};

// Shows the window titled `title` with `open`, leaves it up a second after `use`, and
// closes it with `close`.
template <typename Open, typename Use, typename Close>
void useWindow(const std::string& title, Open open, Use use, Close close) {
    open();
    waitFor([&] { return !visibleWindow(title).empty(); }, 10, "no window " + title);
    settle(1);
    use();
    settle(1);
    close();
    waitFor([&] { return visibleWindow(title).empty(); }, 10, "the window " + title + " stayed");
    settle(1);
}

// Arg: the number of records in the history, a sixth of them pictures. One launch uses
// every panel a day's work meets, one after the other: the history drawer (Alt+V, Right
// held at 100 a second for 60 cards, Escape), the dropdown from the tray icon with its
// picture tab scrolled through 200 pictures, the settings window from the icon's menu,
// and the todo drawer (Alt+T). The resident memory is read after each has closed, and
// once the program has given memory back after the last one.
void ResidentAfterEveryPanel(benchmark::State& state) {
    const ProgramHome home(static_cast<std::size_t>(state.range(0)));
    std::vector<double> launched, afterDrawer, afterDropdown, afterSettings, afterTodos, afterIdle;
    // Up before the program, whose icon it then takes.
    std::optional<Tray> tray;
    try {
        tray.emplace();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const bool ran = eachSettledLaunch(state, home, launched, afterIdle, [&](pid_t process) {
        const std::map<std::string, int> icon = tray->icon();
        const std::string iconCentre =
            fmt::format("{} {}", icon.at("X") + icon.at("WIDTH") / 2, icon.at("Y") + icon.at("HEIGHT") / 2);

        useWindow(
            "复制历史", [] { xdotool("key alt+v"); }, [] { xdotool("key --delay 10 " + repeated("Right", 60)); },
            [] { xdotool("key Escape"); });
        afterDrawer.push_back(residentMegabytes(process));

        // Tab twice from the favourites to the pictures; two tiles a row.
        useWindow(
            "Tavrilune", [&] { xdotool("mousemove " + iconCentre + " click 1"); },
            [] {
                xdotool("key --delay 200 Tab Tab");
                settle(1);
                xdotool("key --delay 30 " + repeated("Down", 100));
            },
            [&] { xdotool("mousemove " + iconCentre + " click 1"); });
        afterDropdown.push_back(residentMegabytes(process));

        // "设置", the menu's first item, just below the icon.
        useWindow(
            "设置",
            [&] {
                xdotool("mousemove " + iconCentre + " click 3");
                settle(1);
                xdotool(fmt::format("mousemove {} {} click 1", icon.at("X") - 97, icon.at("Y") + 21));
            },
            // Closed as the window manager closes a window.
            [] {}, [] { xdotool("key alt+F4"); });
        afterSettings.push_back(residentMegabytes(process));

        useWindow(
            "待办", [] { xdotool("key alt+t"); }, [] {}, [] { xdotool("key Escape"); });
        afterTodos.push_back(residentMegabytes(process));
    });
    if (!ran) {
        return;
    }
    state.counters["median_rss_launched_MB"] = median(launched);
    state.counters["median_rss_after_drawer_MB"] = median(afterDrawer);
    state.counters["median_rss_after_dropdown_MB"] = median(afterDropdown);
    state.counters["median_rss_after_settings_MB"] = median(afterSettings);
    state.counters["median_rss_after_todos_MB"] = median(afterTodos);
    state.counters["median_rss_settled_MB"] = median(afterIdle);
    std::vector<double> growth;
    for (std::size_t n = 0; n < afterIdle.size(); ++n) {
        growth.push_back(afterIdle[n] - launched[n]);
    }
    state.counters["median_settled_over_launch_MB"] = median(growth);
}

BENCHMARK(ResidentAfterEveryPanel)->Arg(10'000)->Iterations(3)->Unit(benchmark::kSecond);

// Arg: the number of long texts (of 900 KB each) among 10,000 texts. What storing them
// costs in memory: the resident memory after launching (the history panel prewarmed)
// and once the card panel has shown them, against a history of as many short texts,
// per MB of long text stored. The copies a history keeps of a text (its window, each
// panel's page, the views' previews) show here.
void ResidentPerStoredMegabyte(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display: run it under scripts/x11-session");
        return;
    }
    const auto longTexts = static_cast<std::size_t>(state.range(0));
    const ProgramHome shortHome(10'000, ProgramHome::Contents::texts);
    const ProgramHome longHome(10'000, ProgramHome::Contents::texts, longTexts);
    const double storedMegabytes = static_cast<double>(longTexts * ProgramHome::longTextBytes) / (1024.0 * 1024.0);
    // The resident memory after launching and after the card panel has been open.
    const auto measure = [](const ProgramHome& home) {
        const Started started = start(home);
        try {
            settle(2); // past the history panel's prewarm
            const double launched = residentMegabytes(started.process);
            useHistoryPanel();
            const std::pair<double, double> result{launched, residentMegabytes(started.process)};
            endProgram(started);
            return result;
        } catch (...) {
            endProgram(started);
            throw;
        }
    };
    std::vector<double> launchGrowth, panelGrowth, launchedLong;
    try {
        (void)launchOnce(shortHome);
        (void)launchOnce(longHome);
        for (auto _ : state) {
            const auto [shortLaunched, shortPanel] = measure(shortHome);
            const auto [longLaunched, longPanel] = measure(longHome);
            launchedLong.push_back(longLaunched);
            launchGrowth.push_back((longLaunched - shortLaunched) / storedMegabytes);
            panelGrowth.push_back((longPanel - shortPanel) / storedMegabytes);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["stored_MB"] = storedMegabytes;
    state.counters["median_rss_launched_MB"] = median(launchedLong);
    state.counters["median_launch_growth_per_stored_MB"] = median(launchGrowth);
    state.counters["median_panel_growth_per_stored_MB"] = median(panelGrowth);
}

BENCHMARK(ResidentPerStoredMegabyte)->Arg(12)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace
} // namespace tavrilune

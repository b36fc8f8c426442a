// Start-up of the real program on a history of 10,000 realistic records: the time from
// launch until the first clipboard poll has run, and the resident memory at that moment;
// the time until launching is over is given as well. The program is the release build's;
// it needs an X display, which `make bench` gives.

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
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench/RecordGenerator.h"
#include "core/clipboard/ClipboardRecordFactory.h"
#include "core/settings/AppSettings.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"

extern char** environ;

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A home folder whose support folder holds a database of `count` distinct records made
// the way captures make them, written through the store as captures are, with the image
// files they name. Removed at exit.
class ProgramHome {
public:
    explicit ProgramHome(std::size_t count) {
        char pattern[] = "/tmp/tavrilune-startup-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        home_ = pattern;
        const fs::path support = supportFolder();
        fs::create_directories(support / "Images");
        fs::permissions(support, fs::perms::owner_all);
        fill(count);
    }
    ~ProgramHome() {
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;

    fs::path supportFolder() const { return home_ / ".local" / "share" / "Tavrilune"; }
    fs::path errorLog() const { return home_ / "stderr.txt"; }

    // The benchmark's environment with the home folders replaced and the first poll
    // reported on standard output.
    std::vector<std::string> environment() const {
        std::vector<std::string> result;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            const std::string name = variable.substr(0, variable.find('='));
            if (name != "HOME" && !name.starts_with("XDG_")) {
                result.push_back(variable);
            }
        }
        result.push_back("HOME=" + home_.string());
        result.push_back("XDG_DATA_HOME=" + (home_ / ".local" / "share").string());
        result.push_back("XDG_CONFIG_HOME=" + (home_ / ".config").string());
        result.push_back("XDG_CACHE_HOME=" + (home_ / ".cache").string());
        return result;
    }

private:
    void fill(std::size_t count) {
        PosixFileSystem files;
        SystemClock clock;
        RandomUuidSource uuids;
        const fs::path support = supportFolder();
        SQLiteDatabaseStore store(support / "database.sqlite3", support / "Images", support / "QRCodes", files, clock,
                                  uuids);
        store.open();
        store.saveSettings(AppSettings::defaults());

        // Captured over the last four weeks, inside the default retention, oldest first.
        const ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
        const double span = 28 * 86'400.0;
        const Date start = clock.now().addingSeconds(-span);
        bench::Generator generate(20240611);
        std::set<std::string> hashes;
        while (hashes.size() < count) {
            const Date date = start.addingSeconds(span * static_cast<double>(hashes.size()) / static_cast<double>(count));
            ClipboardRecord record = capture(generate, date, limits);
            if (!hashes.insert(record.contentHash).second) {
                continue;
            }
            if (generate.chance(0.9)) {
                record.sourceApplicationName = bench::kSources[generate.below(std::size(bench::kSources))];
            }
            if (generate.chance(0.02)) {
                record.favoritedAt = date.addingSeconds(60);
            }
            store.upsertRecord(record, limits);
        }
        store.ensureBackupIfNeeded();
        store.close();
    }

    // Six in ten are texts, then links, images and file lists.
    ClipboardRecord capture(bench::Generator& generate, Date date, const ClipboardHistoryLimits& limits) {
        const std::size_t roll = generate.below(100);
        if (roll < 60) {
            return ClipboardRecordFactory::record(ClipboardPayload::text(generate.text()), date, limits);
        }
        if (roll < 75) {
            return ClipboardRecordFactory::record(ClipboardPayload::text(generate.link()), date, limits);
        }
        if (roll < 90) {
            const std::string bytes =
                bench::pngBytes(static_cast<std::uint32_t>(200 + generate.below(2400)),
                                static_cast<std::uint32_t>(200 + generate.below(1400)), 4'000 + generate.below(60'000));
            ClipboardRecord record = ClipboardRecordFactory::record(
                ClipboardPayload::image(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "png"), date, limits);
            const std::string name = generate.uuid().uuidString() + ".png";
            std::ofstream(supportFolder() / "Images" / name, std::ios::binary) << bytes;
            fs::permissions(supportFolder() / "Images" / name, fs::perms::owner_read | fs::perms::owner_write);
            record.imagePath = name;
            return record;
        }
        std::vector<std::string> paths;
        std::string list = generate.files();
        for (std::size_t begin = 0; begin <= list.size();) {
            const std::size_t end = std::min(list.find('\n', begin), list.size());
            paths.push_back(list.substr(begin, end - begin));
            begin = end + 1;
        }
        return ClipboardRecordFactory::record(ClipboardPayload::files(std::move(paths)), date, limits);
    }

    fs::path home_;
};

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
};

// Starts the program, waits for its first poll, reads its memory and ends it with
// SIGTERM. Throws when it does not get that far.
Launch launchOnce(const ProgramHome& home) {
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

    ::kill(process, SIGTERM);
    int status = 0;
    const Clock::time_point ending = Clock::now();
    while (::waitpid(process, &status, WNOHANG) == 0) {
        if (secondsSince(ending) > 10) {
            ::kill(process, SIGKILL);
            ::waitpid(process, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(pipeEnds[0]);
    if (!launched || !firstPoll || !resident || !anonymous) {
        std::ifstream errors(home.errorLog());
        throw std::runtime_error("the program never reported its first poll: " +
                                 std::string(std::istreambuf_iterator<char>(errors), {}));
    }
    return Launch{*launched, *firstPoll, *resident / 1024, *anonymous / 1024};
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
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["median_launched_s"] = median(launched);
    state.counters["median_first_poll_s"] = median(seconds);
    state.counters["median_rss_MB"] = median(megabytes);
    state.counters["median_private_MB"] = median(privateMegabytes);
}

BENCHMARK(StartupToFirstPoll)->Arg(10'000)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavrilune

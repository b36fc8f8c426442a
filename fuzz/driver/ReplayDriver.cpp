// The replay driver: the main() that the test build links a fuzz target into. It runs
// every file of the corpus folders (or single files) named on the command line through
// LLVMFuzzerTestOneInput, then `--runs` inputs mutated from them by a generator seeded
// with `--seed`, so that a failure found in CI comes back on the next run with the same
// arguments. Before it dies of a sanitizer report, an abort or a fatal signal it writes
// the input at fault into `--crash-dir` and names the file on standard error.
//
//   fuzz_<name> [--runs=N] [--seed=S] [--max-len=BYTES] [--crash-dir=DIR] PATH...

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional in a target, as with libFuzzer.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
// Present only when the program is built with a sanitizer.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Options {
    std::uint64_t runs = 0;
    std::uint64_t seed = 1;
    std::size_t maxLength = 64 * 1024;
    fs::path crashDirectory;
    std::vector<fs::path> paths;
};

// What the crash handlers write out; set before every input, read only when dying.
const std::uint8_t* currentData = nullptr;
std::size_t currentSize = 0;
std::array<char, 4096> currentName{};
std::array<char, 4096> crashPath{};

bool startsWith(std::string_view text, std::string_view prefix, std::string_view& value) {
    if (!text.starts_with(prefix)) {
        return false;
    }
    value = text.substr(prefix.size());
    return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string_view value;
        if (startsWith(argument, "--runs=", value)) {
            options.runs = std::strtoull(std::string(value).c_str(), nullptr, 10);
        } else if (startsWith(argument, "--seed=", value)) {
            options.seed = std::strtoull(std::string(value).c_str(), nullptr, 10);
        } else if (startsWith(argument, "--max-len=", value)) {
            options.maxLength = std::strtoull(std::string(value).c_str(), nullptr, 10);
        } else if (startsWith(argument, "--crash-dir=", value)) {
            options.crashDirectory = fs::path(value);
        } else if (argument.starts_with("-")) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return false;
        } else {
            options.paths.emplace_back(argument);
        }
    }
    return !options.paths.empty();
}

Bytes readFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Corpus files in a stable order, so that a seed means the same mutations everywhere.
bool collectInputs(const std::vector<fs::path>& paths, std::vector<fs::path>& files) {
    for (const fs::path& path : paths) {
        std::error_code error;
        if (fs::is_regular_file(path, error)) {
            files.push_back(path);
            continue;
        }
        if (!fs::is_directory(path, error)) {
            std::fprintf(stderr, "no corpus at %s\n", path.c_str());
            return false;
        }
        std::vector<fs::path> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
            if (entry.is_regular_file()) {
                entries.push_back(entry.path());
            }
        }
        std::sort(entries.begin(), entries.end());
        files.insert(files.end(), entries.begin(), entries.end());
    }
    return true;
}

void writeError(const char* text) {
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Async-signal-safe: only open, write and close.
void writeCurrentInput() {
    if (currentData == nullptr) {
        return;
    }
    writeError("fuzz replay: failed on ");
    writeError(currentName.data());
    writeError("\n");
    if (crashPath[0] == '\0') {
        return;
    }
    const int fd = ::open(crashPath.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    std::size_t written = 0;
    while (written < currentSize) {
        const ssize_t count = ::write(fd, currentData + written, currentSize - written);
        if (count <= 0) {
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    ::close(fd);
    writeError("fuzz replay: the input is saved as ");
    writeError(crashPath.data());
    writeError("\n");
}

void onFatalSignal(int signal) {
    writeCurrentInput();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void installCrashHandlers() {
    if (__sanitizer_set_death_callback != nullptr) {
        __sanitizer_set_death_callback(writeCurrentInput);
    }
    // Contract failures abort; sanitizers leave SIGABRT to the program.
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        std::signal(signal, onFatalSignal);
    }
}

void copyInto(std::array<char, 4096>& buffer, const std::string& text) {
    const std::size_t length = std::min(text.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), text.data(), length);
    buffer[length] = '\0';
}

// `name` says which input runs; `fileName` is what a failure is saved as.
void describeCurrentInput(const Options& options, const std::string& name, const std::string& fileName) {
    copyInto(currentName, name);
    copyInto(crashPath, options.crashDirectory.empty() ? std::string() : (options.crashDirectory / fileName).string());
}

void runOne(const Bytes& input) {
    // A copy of exactly the input's size, so that AddressSanitizer sees any read past it.
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[std::max<std::size_t>(input.size(), 1)]);
    std::copy(input.begin(), input.end(), exact.get());
    currentData = exact.get();
    currentSize = input.size();
    LLVMFuzzerTestOneInput(exact.get(), input.size());
    currentData = nullptr;
}

// A small deterministic mutator in the manner of libFuzzer's: a few stacked edits of a
// corpus entry, biased towards the values that break parsers (bounds, signs, brackets).
class Mutator {
public:
    Mutator(std::uint64_t seed, std::size_t maxLength) : random_(seed), maxLength_(maxLength) {}

    Bytes mutate(const std::vector<Bytes>& corpus) {
        Bytes data = corpus.empty() ? Bytes{} : corpus[below(corpus.size())];
        const std::size_t edits = 1 + below(5);
        for (std::size_t i = 0; i < edits; ++i) {
            edit(data, corpus);
        }
        if (data.size() > maxLength_) {
            data.resize(maxLength_);
        }
        return data;
    }

private:
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(random_() % bound); }

    void insert(Bytes& data, const Bytes& piece) {
        const std::size_t at = below(data.size() + 1);
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
    }

    Bytes interestingInteger() {
        static constexpr std::array<std::uint64_t, 12> values = {
            0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF};
        const std::uint64_t value = values[below(values.size())];
        const std::size_t width = std::size_t{1} << below(4);
        const bool bigEndian = below(2) == 0;
        Bytes bytes(width);
        for (std::size_t i = 0; i < width; ++i) {
            bytes[bigEndian ? width - 1 - i : i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        return bytes;
    }

    Bytes interestingText() {
        static constexpr std::array<std::string_view, 16> texts = {
            "-1", "0", "1e308",   "-0.0", "4294967296", "9223372036854775808", "NaN", "\"", "{\"", "[[[",
            "}",  "]", "\\u0000", "%",    "\r\n",       "\xE4\xB8\xAD"};
        const std::string_view text = texts[below(texts.size())];
        return Bytes(text.begin(), text.end());
    }

    void edit(Bytes& data, const std::vector<Bytes>& corpus) {
        switch (below(data.empty() ? 3 : 11)) {
        case 0: {
            Bytes random(1 + below(16));
            for (std::uint8_t& byte : random) {
                byte = static_cast<std::uint8_t>(random_());
            }
            insert(data, random);
            return;
        }
        case 1: insert(data, interestingInteger()); return;
        case 2: insert(data, interestingText()); return;
        case 3: data[below(data.size())] ^= static_cast<std::uint8_t>(1u << below(8)); return;
        case 4: data[below(data.size())] = static_cast<std::uint8_t>(random_()); return;
        case 5: data[below(data.size())] += below(2) == 0 ? 1 : 0xFF; return;
        case 6: {
            const std::size_t at = below(data.size());
            const std::size_t length = 1 + below(std::min<std::size_t>(data.size() - at, 64));
            data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + length));
            return;
        }
        case 7: {
            const std::size_t at = below(data.size());
            const std::size_t length = 1 + below(std::min<std::size_t>(data.size() - at, 64));
            insert(data, Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                               data.begin() + static_cast<std::ptrdiff_t>(at + length)));
            return;
        }
        case 8: {
            const Bytes value = interestingInteger();
            const std::size_t at = below(data.size());
            for (std::size_t i = 0; i < value.size() && at + i < data.size(); ++i) {
                data[at + i] = value[i];
            }
            return;
        }
        case 9: data.resize(below(data.size())); return;
        default: {
            if (corpus.empty()) {
                return;
            }
            // Splice: this input's head with another's tail.
            const Bytes& other = corpus[below(corpus.size())];
            data.resize(below(data.size() + 1));
            data.insert(data.end(), other.begin() + static_cast<std::ptrdiff_t>(below(other.size() + 1)), other.end());
            return;
        }
        }
    }

    std::mt19937_64 random_;
    std::size_t maxLength_;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--runs=N] [--seed=S] [--max-len=BYTES] [--crash-dir=DIR] CORPUS-OR-FILE...\n",
                     argv[0]);
        return 2;
    }
    std::vector<fs::path> files;
    if (!collectInputs(options.paths, files)) {
        return 2;
    }
    if (!options.crashDirectory.empty()) {
        std::error_code ignored;
        fs::create_directories(options.crashDirectory, ignored);
    }
    if (LLVMFuzzerInitialize != nullptr) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    installCrashHandlers();
    const std::string program = fs::path(argv[0]).filename().string();
    const auto started = std::chrono::steady_clock::now();

    std::vector<Bytes> corpus;
    std::size_t longest = 0;
    for (const fs::path& file : files) {
        corpus.push_back(readFile(file));
        longest = std::max(longest, corpus.back().size());
        describeCurrentInput(options, file.string(), program + "-" + file.filename().string());
        runOne(corpus.back());
    }

    Mutator mutator(options.seed, std::max(options.maxLength, longest));
    for (std::uint64_t run = 0; run < options.runs; ++run) {
        const Bytes input = mutator.mutate(corpus);
        const std::string mutation = "seed" + std::to_string(options.seed) + "-run" + std::to_string(run);
        describeCurrentInput(options, "mutation " + std::to_string(run) + " of seed " + std::to_string(options.seed),
                             program + "-" + mutation);
        runOne(input);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "%s: %zu corpus files and %llu mutations (seed %llu) passed in %.1f s\n", program.c_str(),
                 files.size(), static_cast<unsigned long long>(options.runs),
                 static_cast<unsigned long long>(options.seed), seconds);
    return 0;
}

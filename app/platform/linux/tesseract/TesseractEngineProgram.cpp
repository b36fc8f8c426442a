// The engine program: the one piece of Tavrilune that links the tesseract engine. The
// recognizer starts one for each engine it needs, with the language data folder and the
// languages as arguments and a socket on descriptor 3, and ends it by closing the socket
// (or by a kill). The library cannot be unloaded from a process once loaded; kept in a
// process of its own, the engine, its models and its allocations cost the program nothing
// before the first capture and nothing once it is let go.
//
// It answers "ready" or why not once the languages have loaded, then every request of
// TesseractEngineChannel.h in turn. Asked for a copy, it forks: the copy starts with the
// languages loaded and answers on a socket of its own. An engine outlives its copies: once
// its socket has closed it waits for them to end, so that its own parent, waiting for it,
// accounts for them.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include "app/platform/linux/tesseract/TesseractEngine.h"
#include "app/platform/linux/tesseract/TesseractEngineChannel.h"

namespace tavrilune::tesseract_engine {

namespace {

struct TextDeleter {
    void operator()(char* text) const { delete[] text; }
};
using OwnedText = std::unique_ptr<char, TextDeleter>;

constexpr int kScreenResolution = 96;

// One thread per engine: the recognizer runs several engines side by side, and each
// spreading its work over every core would make them fight over the cores. The engine's
// parallel constructs do not reach the runtime (see GOMP_parallel below); this holds any
// that would to one thread as well. Declared here rather than through omp.h, whose
// declarations of the thread queries defined below differ between GCC's and LLVM's.
extern "C" void omp_set_max_active_levels(int levels);
void runOnThisThreadOnly() { omp_set_max_active_levels(0); }

// The number of the last request a stop signal named.
volatile std::sig_atomic_t stoppedRequest = 0;

void noteStop(int /*signal*/, siginfo_t* info, void* /*context*/) { stoppedRequest = info->si_value.sival_int; }

// Copies that end are waited for at once.
void waitForEndedCopies(int /*signal*/) {
    const int saved = errno;
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    errno = saved;
}

void waitForEveryCopy() {
    for (;;) {
        if (::waitpid(-1, nullptr, 0) < 0 && errno != EINTR) {
            return;
        }
    }
}

bool cancelRequested(void* request, int /*words*/) {
    return stoppedRequest == *static_cast<const std::sig_atomic_t*>(request);
}

TextPixelBox boxAt(const tesseract::ResultIterator& iterator, tesseract::PageIteratorLevel level) {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (!iterator.BoundingBox(level, &left, &top, &right, &bottom)) {
        return {};
    }
    return {left, top, right - left, bottom - top};
}

std::vector<ReadLine> readLines(tesseract::ResultIterator& iterator) {
    std::vector<ReadLine> lines;
    iterator.Begin();
    do {
        if (iterator.Empty(tesseract::RIL_SYMBOL)) {
            continue;
        }
        const OwnedText text(iterator.GetUTF8Text(tesseract::RIL_SYMBOL));
        if (!text || *text == '\0') {
            continue;
        }
        if (lines.empty() || iterator.IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            lines.push_back({{boxAt(iterator, tesseract::RIL_TEXTLINE), {}}, {}});
        }
        ReadLine& read = lines.back();
        TextLine& line = read.line;
        if (line.words.empty() || iterator.IsAtBeginningOf(tesseract::RIL_WORD)) {
            // The engine counts blanks before a line's first word too (indentation);
            // between lines only the line break counts.
            const int spaces = line.words.empty() ? 0 : iterator.BlanksBeforeWord();
            line.words.push_back({boxAt(iterator, tesseract::RIL_WORD), {}, spaces});
            read.wordConfidences.push_back(iterator.Confidence(tesseract::RIL_WORD));
        }
        line.words.back().symbols.push_back({boxAt(iterator, tesseract::RIL_SYMBOL), text.get()});
    } while (iterator.Next(tesseract::RIL_SYMBOL));
    return lines;
}

// Blocks whose lines are not text: pictures, rules and specks.
bool holdsText(tesseract::PolyBlockType type) {
    switch (type) {
    case tesseract::PT_FLOWING_IMAGE:
    case tesseract::PT_HEADING_IMAGE:
    case tesseract::PT_PULLOUT_IMAGE:
    case tesseract::PT_HORZ_LINE:
    case tesseract::PT_VERT_LINE:
    case tesseract::PT_NOISE: return false;
    default: return true;
    }
}

class TesseractEngine {
public:
    bool init(const char* dataPath, const char* languages) {
        if (api_.Init(dataPath, languages, tesseract::OEM_LSTM_ONLY) != 0) {
            return false;
        }
        // Without it the engine spaces every Chinese word apart ("截图 文字 识别").
        api_.SetVariable("preserve_interword_spaces", "1");
        // The engine's diagnostics ("Estimating resolution as …") would go to stderr.
        api_.SetVariable("debug_file", "/dev/null");
        return true;
    }

    ~TesseractEngine() { api_.End(); }
    TesseractEngine() = default;
    TesseractEngine(const TesseractEngine&) = delete;
    TesseractEngine& operator=(const TesseractEngine&) = delete;

    void setPage(const PageImage& page) {
        api_.SetImage(page.rgba, page.width, page.height, 4, page.bytesPerLine);
        // Screens show about 96 pixels an inch. Left to guess from the glyphs, the layout
        // takes large text for a fine print and splits its lines into columns.
        api_.SetSourceResolution(kScreenResolution);
    }

    std::vector<LayoutLine> layoutLines() {
        api_.SetPageSegMode(tesseract::PSM_AUTO);
        const std::unique_ptr<tesseract::PageIterator> iterator(api_.AnalyseLayout());
        std::vector<LayoutLine> lines;
        if (!iterator) {
            return lines;
        }
        int block = -1;
        bool text = false;
        do {
            if (iterator->IsAtBeginningOf(tesseract::RIL_BLOCK)) {
                ++block;
                text = holdsText(iterator->BlockType());
            }
            if (!text) {
                continue;
            }
            int left = 0;
            int top = 0;
            int right = 0;
            int bottom = 0;
            if (iterator->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
                lines.push_back({{left, top, right - left, bottom - top}, std::max(block, 0)});
            }
        } while (iterator->Next(tesseract::RIL_TEXTLINE));
        return lines;
    }

    // Nothing when a stop signal named `request` meanwhile.
    std::optional<std::vector<ReadLine>> recognize(const TextPixelBox& area, std::sig_atomic_t request) {
        api_.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        api_.SetRectangle(area.x, area.y, area.width, area.height);
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = &cancelRequested;
        monitor.cancel_this = &request;
        const int status = api_.Recognize(&monitor);
        if (stoppedRequest == request) {
            // Reading the results now would recognise the page again, unmonitored.
            api_.Clear();
            return std::nullopt;
        }
        if (status != 0) {
            throw std::runtime_error("文字识别引擎未能读取这张图片。");
        }
        const std::unique_ptr<tesseract::ResultIterator> iterator(api_.GetIterator());
        if (!iterator) {
            return std::vector<ReadLine>();
        }
        return readLines(*iterator);
    }

    void clear() { api_.Clear(); }

private:
    tesseract::TessBaseAPI api_;
};

// A copy's end of its socket and a pidfd of it, both for the recognizer.
struct Copy {
    int socket = -1;
    int process = -1;
};

// Forks this engine into a copy that goes on serving on kProgramSocket, now a socket of its
// own: nothing in the copy, the copy for the recognizer here.
std::optional<Copy> forkCopy() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::runtime_error("文字识别引擎无法复制自己。");
    }
    const pid_t copy = ::fork();
    if (copy == 0) {
        ::dup2(ends[1], channel::kProgramSocket);
        ::close(ends[0]);
        ::close(ends[1]);
        stoppedRequest = 0;
        return std::nullopt;
    }
    ::close(ends[1]);
    const int process = copy > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, copy, 0)) : -1;
    if (process < 0) {
        if (copy > 0) {
            ::kill(copy, SIGKILL);
        }
        ::close(ends[0]);
        throw std::runtime_error("文字识别引擎无法复制自己。");
    }
    return Copy{ends[0], process};
}

// Answers the requests on `socket` until it closes; false when it closed mid-answer.
bool serve(TesseractEngine& engine, int socket) {
    using channel::Answer;
    using channel::Request;
    channel::Reader request;
    while (request.receive(socket)) {
        channel::Writer answer;
        std::optional<Copy> copy;
        const auto kind = static_cast<Request>(request.number());
        const auto number = static_cast<std::sig_atomic_t>(request.number());
        try {
            switch (kind) {
            case Request::setPage: {
                const int width = request.integer();
                const int height = request.integer();
                const std::span<const std::uint8_t> pixels = request.rest();
                if (request.spoiled() || width <= 0 || height <= 0 ||
                    pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
                    throw std::runtime_error("文字识别引擎收到了损坏的图片。");
                }
                engine.setPage({pixels.data(), width, height, width * 4});
                answer.number(static_cast<std::uint32_t>(Answer::done));
                break;
            }
            case Request::layoutLines: {
                const std::vector<LayoutLine> lines = engine.layoutLines();
                answer.number(static_cast<std::uint32_t>(Answer::done));
                answer.layoutLines(lines);
                break;
            }
            case Request::recognize: {
                const TextPixelBox area = request.box();
                const std::optional<std::vector<ReadLine>> lines = engine.recognize(area, number);
                answer.number(static_cast<std::uint32_t>(lines ? Answer::done : Answer::stopped));
                if (lines) {
                    answer.readLines(*lines);
                }
                break;
            }
            case Request::clear:
                engine.clear();
                answer.number(static_cast<std::uint32_t>(Answer::done));
                break;
            case Request::copy:
                copy = forkCopy();
                if (!copy) {
                    continue; // this is the copy: its recognizer speaks first
                }
                answer.number(static_cast<std::uint32_t>(Answer::done));
                break;
            default: throw std::runtime_error("文字识别引擎收到了未知的请求。");
            }
        } catch (const std::exception& error) {
            answer = channel::Writer();
            answer.number(static_cast<std::uint32_t>(Answer::failed));
            answer.text(error.what());
        }
        const int descriptors[] = {copy ? copy->socket : -1, copy ? copy->process : -1};
        const bool sent = answer.send(socket, {}, copy ? std::span<const int>(descriptors) : std::span<const int>());
        if (copy) {
            ::close(copy->socket);
            ::close(copy->process);
        }
        if (!sent) {
            return false;
        }
    }
    return true;
}

} // namespace

} // namespace tavrilune::tesseract_engine

// The engine's parallel loops and sections, run on this thread. The OpenMP runtime, held
// to one thread, still makes a team of one for each and ends it at a barrier that wakes
// its (absent) waiters with a system call: the engine's network runs such a construct for
// every step of every line, and the runtime and those calls took a tenth of the engine's
// processor time. Run here, a loop does its whole range and the sections come one after
// another in order, as in a team of one, whose one thread is number 0. The program exports
// these definitions, so the engine library's calls bind to them ahead of the runtime's;
// they are every OpenMP entry point the library imports, and a test holds the library in
// use to that. TAVRILUNE_ENGINE_OPENMP_RUNTIME builds the engine without them, for the
// tests and the benchmark to compare.
#ifndef TAVRILUNE_ENGINE_OPENMP_RUNTIME
namespace {

// The sections of the construct running on this thread: the next one's number (from 1)
// and their count.
struct Sections {
    unsigned next = 0;
    unsigned count = 0;
};
thread_local Sections runningSections;

} // namespace

extern "C" void GOMP_parallel(void (*body)(void*), void* data, unsigned /*threads*/, unsigned /*flags*/) { body(data); }

extern "C" void GOMP_parallel_sections(void (*body)(void*), void* data, unsigned /*threads*/, unsigned count,
                                       unsigned /*flags*/) {
    const Sections outer = runningSections;
    runningSections = {1, count};
    body(data);
    runningSections = outer;
}

// The next section to run, 0 once all have run.
extern "C" unsigned GOMP_sections_next() {
    return runningSections.next <= runningSections.count ? runningSections.next++ : 0;
}

extern "C" void GOMP_sections_end_nowait() {}

extern "C" int omp_get_num_threads() { return 1; }

extern "C" int omp_get_thread_num() { return 0; }
#endif

int main(int argc, char** argv) {
    using namespace tavrilune::tesseract_engine;
    if (argc != 3) {
        return 2;
    }
    struct sigaction stop {};
    stop.sa_sigaction = &noteStop;
    stop.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&stop.sa_mask);
    sigaction(channel::kStopSignal, &stop, nullptr);
    struct sigaction ended {};
    ended.sa_handler = &waitForEndedCopies;
    ended.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&ended.sa_mask);
    sigaction(SIGCHLD, &ended, nullptr);
    runOnThisThreadOnly();

    const int socket = channel::kProgramSocket;
    TesseractEngine engine;
    channel::Writer ready;
    if (!engine.init(argv[1], argv[2])) {
        ready.number(static_cast<std::uint32_t>(channel::Answer::failed));
        ready.text(std::string("tesseract could not load ") + argv[2] + " from " + argv[1]);
        ready.send(socket);
        return 1;
    }
    // The languages have loaded into huge pages (the recognizer asks the allocator for
    // them); what comes next, a page's buffers and a copy's own memory, goes into small
    // pages, which hold no more than is written into them.
    ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    ready.number(static_cast<std::uint32_t>(channel::Answer::done));
    if (!ready.send(socket)) {
        return 1;
    }
    const bool served = serve(engine, socket);
    waitForEveryCopy();
    // What the engine holds goes with the process; freeing it piece by piece would only
    // delay the end.
    std::_Exit(served ? 0 : 1);
}

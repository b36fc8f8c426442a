// One first use of text recognition, in a process that has read no text before, as right
// after the program's launch: the capture opens and starts loading the recognizer, the
// region takes DELAY milliseconds to choose, then the OCR button is pressed. Prints the
// milliseconds from the press to the text and the number of lines read. A negative DELAY
// loads nothing ahead.
//
//   first_text_recognition MODULE DELAY

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include <QThreadPool>

#include "app/platform/linux/TesseractTextRecognizer.h"
#include "bench/SharedFixtures.h"
#include "bench/TextRecognitionPage.h"
#include "tests/support/WaitableExecutor.h"

int main(int argc, char** argv) {
    using namespace tavrilune;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODULE DELAY\n", argv[0]);
        return 2;
    }
    const long delay = std::atol(argv[2]);
    // The application the page was drawn with goes last, before main returns.
    const struct ReleaseShared {
        ~ReleaseShared() { bench::releaseShared(); }
    } releaseShared;
    const QImage crop = bench::textCrop();

    auto executor = std::make_shared<testing::WaitableExecutor>();
    TesseractTextRecognizer::Dependencies dependencies;
    dependencies.enginePath = argv[1];
    dependencies.mainExecutor = executor;
    dependencies.runDetached = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
    dependencies.log = [](DiagnosticLogLevel, std::string_view) {};
    TesseractTextRecognizer recognizer(std::move(dependencies));

    const auto opened = std::chrono::steady_clock::now();
    if (delay >= 0) {
        recognizer.prepare({"en-US", "zh-Hans"}, {}, {});
    }
    std::this_thread::sleep_until(opened + std::chrono::milliseconds(std::max(delay, 0L)));
    const auto pressed = std::chrono::steady_clock::now();
    std::optional<PersistenceResult<ScreenshotOCRResult>> outcome;
    std::chrono::steady_clock::time_point answered;
    recognizer.recognize(crop, {"en-US", "zh-Hans"}, {}, [&](PersistenceResult<ScreenshotOCRResult> result) {
        answered = std::chrono::steady_clock::now();
        outcome.emplace(std::move(result));
    });
    // The preparation's answer may come first.
    for (std::size_t posts = 1; !outcome; ++posts) {
        executor->drainAfter(posts);
    }
    if (!outcome->succeeded()) {
        std::fprintf(stderr, "recognition failed\n");
        return 1;
    }
    std::printf("%.1f %zu\n", std::chrono::duration<double, std::milli>(answered - pressed).count(),
                outcome->value().analysis->lines().size());
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}

#include "app/platform/fake/FakeTextRecognizer.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/support/CancellationError.h"
#include "core/support/Text.h"

namespace tavrilune {

struct FakeTextRecognizer::Waiting {
    std::uint64_t id = 0;
    Completion completion;
    std::unique_ptr<std::stop_callback<std::function<void()>>> onStop;
};

FakeTextRecognizer::FakeTextRecognizer(std::shared_ptr<MainExecutor> executor)
    : executor_(std::move(executor)), self_(std::make_shared<FakeTextRecognizer*>(this)) {}

FakeTextRecognizer::~FakeTextRecognizer() { *self_ = nullptr; }

void FakeTextRecognizer::recognize(QImage image, std::vector<std::string> locales, std::stop_token stop,
                                   Completion completion) {
    calls_.push_back(std::move(locales));
    images_.push_back(std::move(image));
    if (!script_.empty()) {
        PersistenceResult<ScreenshotOCRResult> outcome = std::move(script_.front());
        script_.pop_front();
        answer(std::move(completion), std::move(outcome));
        return;
    }
    auto waiting = std::make_unique<Waiting>();
    waiting->id = nextID_++;
    waiting->completion = std::move(completion);
    // The stop may come from any thread: the answer goes through the executor.
    std::function<void()> onStop = [executor = executor_, weakSelf = std::weak_ptr(self_), id = waiting->id] {
        executor->post([weakSelf, id] {
            const auto self = weakSelf.lock();
            if (self && *self) {
                (*self)->cancelWaiting(id);
            }
        });
    };
    waiting->onStop = std::make_unique<std::stop_callback<std::function<void()>>>(stop, std::move(onStop));
    waiting_.push_back(std::move(waiting));
}

void FakeTextRecognizer::prepare(std::vector<std::string> locales, std::stop_token stop, Prepared prepared) {
    preparations_.push_back({std::move(locales), std::move(stop)});
    if (prepared) {
        executor_->post([prepared = std::move(prepared)] { prepared(true); });
    }
}

void FakeTextRecognizer::answerNext(ScreenshotOCRResult result) {
    script_.push_back(PersistenceResult<ScreenshotOCRResult>::success(std::move(result)));
}

void FakeTextRecognizer::failNext(std::exception_ptr error) {
    script_.push_back(PersistenceResult<ScreenshotOCRResult>::failure(std::move(error)));
}

bool FakeTextRecognizer::complete(ScreenshotOCRResult result) {
    return answerOldest(PersistenceResult<ScreenshotOCRResult>::success(std::move(result)));
}

bool FakeTextRecognizer::fail(std::exception_ptr error) {
    return answerOldest(PersistenceResult<ScreenshotOCRResult>::failure(std::move(error)));
}

bool FakeTextRecognizer::answerOldest(PersistenceResult<ScreenshotOCRResult> outcome) {
    if (waiting_.empty()) {
        return false;
    }
    const std::unique_ptr<Waiting> waiting = std::move(waiting_.front());
    waiting_.pop_front();
    answer(waiting->completion, std::move(outcome));
    return true;
}

void FakeTextRecognizer::cancelWaiting(std::uint64_t id) {
    const auto found =
        std::find_if(waiting_.begin(), waiting_.end(), [id](const auto& waiting) { return waiting->id == id; });
    if (found == waiting_.end()) {
        return;
    }
    Completion completion = std::move((*found)->completion);
    waiting_.erase(found);
    completion(PersistenceResult<ScreenshotOCRResult>::failure(std::make_exception_ptr(CancellationError())));
}

void FakeTextRecognizer::answer(Completion completion, PersistenceResult<ScreenshotOCRResult> outcome) {
    executor_->post([completion = std::move(completion), outcome = std::move(outcome)]() mutable {
        completion(std::move(outcome));
    });
}

ScreenshotOCRResult FakeTextRecognizer::resultFor(const std::string& text) {
    std::vector<TextLine> lines;
    int top = 0;
    for (std::size_t start = 0; start <= text.size(); top += 30) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::u32string piece = Text::toUtf32(text.substr(start, end - start));
        start = end + 1;
        TextLine line;
        int left = 0;
        for (std::size_t wordStart = 0; wordStart < piece.size();) {
            const std::size_t wordEnd = std::min(piece.find(U' ', wordStart), piece.size());
            if (wordEnd > wordStart) {
                TextWord word{
                    {left, top, static_cast<int>(wordEnd - wordStart) * 10, 20}, {}, line.words.empty() ? 0 : 1};
                for (std::size_t at = wordStart; at < wordEnd; ++at, left += 10) {
                    word.symbols.push_back({{left, top, 10, 20}, Text::toUtf8(piece.substr(at, 1))});
                }
                left += 10;
                line.words.push_back(std::move(word));
            }
            wordStart = wordEnd + 1;
        }
        if (line.words.empty()) {
            continue;
        }
        line.box = {0, top, left - 10, 20};
        lines.push_back(std::move(line));
    }
    auto analysis = std::make_shared<const TextAnalysis>(1000, top, std::move(lines));
    std::string transcript = analysis->transcript();
    return {std::move(analysis), std::move(transcript)};
}

} // namespace tavrilune

#include "app/capture/ocr/ScreenshotTranslationProvider.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrilune::ScreenshotTranslationProvider {

namespace {

std::vector<TranslationSession::BatchItem> batchItems(const std::vector<ScreenshotTranslationSegment>& segments) {
    std::vector<TranslationSession::BatchItem> items;
    items.reserve(segments.size());
    for (const ScreenshotTranslationSegment& segment : segments) {
        items.push_back({segment.sourceText, segment.id.uuidString()});
    }
    return items;
}

// Each segment's translation, found by its identifier; the first response filed under an
// identifier wins, should the system answer one twice.
std::vector<ScreenshotTranslatedSegment> translatedSegments(
    const std::vector<ScreenshotTranslationSegment>& segments,
    const std::vector<TranslationSession::BatchResponse>& responses) {
    std::unordered_map<std::string, std::string> filed;
    for (const TranslationSession::BatchResponse& response : responses) {
        if (response.clientIdentifier) {
            filed.emplace(*response.clientIdentifier, response.targetText);
        }
    }
    std::vector<ScreenshotTranslatedSegment> translated;
    translated.reserve(segments.size());
    for (const ScreenshotTranslationSegment& segment : segments) {
        const auto found = filed.find(segment.id.uuidString());
        translated.push_back(
            {segment.id, segment.sourceText, found != filed.end() ? found->second : segment.sourceText});
    }
    return translated;
}

std::string joinedLines(const std::vector<ScreenshotTranslatedSegment>& segments) {
    std::string text;
    for (std::size_t index = 0; index < segments.size(); ++index) {
        if (index > 0) {
            text += '\n';
        }
        text += segments[index].translatedText;
    }
    return text;
}

} // namespace

QCoro::Task<ScreenshotTranslationResult> translate(std::shared_ptr<TranslationSession> session,
                                                   PreparingLanguages setPreparingLanguages,
                                                   ScreenshotTranslationRequest request, std::stop_token stop) {
    setPreparingLanguages(true);
    try {
        co_await session->prepare(stop);
    } catch (...) {
        setPreparingLanguages(false);
        throw;
    }
    setPreparingLanguages(false);

    ScreenshotTranslationResult result{request.id, request.text, {}, request.scope, request.pair, {}};
    if (request.segments.empty()) {
        result.translatedText = co_await session->translate(request.text, stop);
        co_return result;
    }
    const std::vector<TranslationSession::BatchResponse> responses =
        co_await session->translateBatch(batchItems(request.segments), stop);
    result.segments = translatedSegments(request.segments, responses);
    result.translatedText = joinedLines(result.segments);
    co_return result;
}

} // namespace tavrilune::ScreenshotTranslationProvider

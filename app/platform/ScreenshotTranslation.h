#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/support/Uuid.h"

namespace tavrilune {

// A language as a language identifier names it: "en", "zh-Hans".
struct ScreenshotTranslationLanguage {
    std::string identifier;

    friend bool operator==(const ScreenshotTranslationLanguage&, const ScreenshotTranslationLanguage&) = default;
};

struct ScreenshotTranslationPair {
    ScreenshotTranslationLanguage source;
    ScreenshotTranslationLanguage target;

    friend bool operator==(const ScreenshotTranslationPair&, const ScreenshotTranslationPair&) = default;
};

enum class ScreenshotTranslationScope {
    // Text the user selected on the live text.
    selection,
    // The whole recognised text.
    fullTranscript,
};

// A piece of a request translated on its own and answered under its id.
struct ScreenshotTranslationSegment {
    Uuid id;
    std::string sourceText;

    friend bool operator==(const ScreenshotTranslationSegment&, const ScreenshotTranslationSegment&) = default;
};

struct ScreenshotTranslatedSegment {
    // The segment's.
    Uuid id;
    std::string sourceText;
    std::string translatedText;

    friend bool operator==(const ScreenshotTranslatedSegment&, const ScreenshotTranslatedSegment&) = default;
};

// A request without segments is translated as one text, one with segments as a batch.
struct ScreenshotTranslationRequest {
    Uuid id;
    std::string text;
    ScreenshotTranslationScope scope = ScreenshotTranslationScope::selection;
    ScreenshotTranslationPair pair;
    std::vector<ScreenshotTranslationSegment> segments;

    friend bool operator==(const ScreenshotTranslationRequest&, const ScreenshotTranslationRequest&) = default;
};

struct ScreenshotTranslationResult {
    Uuid requestID;
    // The request's text.
    std::string sourceText;
    std::string translatedText;
    ScreenshotTranslationScope scope = ScreenshotTranslationScope::selection;
    ScreenshotTranslationPair pair;
    // Empty when the request had no segments.
    std::vector<ScreenshotTranslatedSegment> segments;

    friend bool operator==(const ScreenshotTranslationResult&, const ScreenshotTranslationResult&) = default;
};

// Where the translation of the recognised text stands.
struct ScreenshotTranslationState {
    enum class Case { translating, ready, failed, idle };

    Case kind = Case::idle;
    // The scope of `translating` and `ready`.
    ScreenshotTranslationScope scope = ScreenshotTranslationScope::selection;
    // The message of `failed`.
    std::string text;

    static ScreenshotTranslationState idle() { return {}; }
    static ScreenshotTranslationState translating(ScreenshotTranslationScope scope) {
        return {Case::translating, scope, {}};
    }
    static ScreenshotTranslationState ready(ScreenshotTranslationScope scope) { return {Case::ready, scope, {}}; }
    static ScreenshotTranslationState failed(std::string text) {
        return {Case::failed, ScreenshotTranslationScope::selection, std::move(text)};
    }

    friend bool operator==(const ScreenshotTranslationState&, const ScreenshotTranslationState&) = default;
};

} // namespace tavrilune

template <>
struct std::hash<tavrilune::ScreenshotTranslationLanguage> {
    std::size_t operator()(const tavrilune::ScreenshotTranslationLanguage& language) const noexcept {
        return std::hash<std::string>{}(language.identifier);
    }
};

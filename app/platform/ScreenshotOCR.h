#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "core/capture/TextAnalysis.h"

namespace tavrilune {

// What one recognition of a selection yields: the analysis the live text lays over the
// selection, shared by reference, and the transcript the popover shows.
struct ScreenshotOCRResult {
    std::shared_ptr<const TextAnalysis> analysis;
    // The analysis's text with white space and line breaks trimmed from both ends.
    std::string transcript;

    // The same analysis object and the same transcript.
    friend bool operator==(const ScreenshotOCRResult&, const ScreenshotOCRResult&) = default;
};

// Where recognition of the current selection stands.
struct ScreenshotOCRState {
    enum class Case { idle, recognizing, ready, empty, failed };

    Case kind = Case::idle;
    // The whole message the popover shows; only `failed` has one.
    std::string text;

    static ScreenshotOCRState idle() { return {}; }
    static ScreenshotOCRState recognizing() { return {Case::recognizing, {}}; }
    static ScreenshotOCRState ready() { return {Case::ready, {}}; }
    static ScreenshotOCRState empty() { return {Case::empty, {}}; }
    static ScreenshotOCRState failed(std::string text) { return {Case::failed, std::move(text)}; }

    friend bool operator==(const ScreenshotOCRState&, const ScreenshotOCRState&) = default;
};

// Why text could not be recognised at all.
class ScreenshotOCRError : public std::runtime_error {
public:
    enum class Case { unsupported };

    // The engine or every language it could read is missing.
    static ScreenshotOCRError unsupported() {
        return ScreenshotOCRError(Case::unsupported, "此系统不支持文字识别（缺少 tesseract 语言数据）。");
    }

    Case errorCase() const { return case_; }
    // What the user reads after "文字识别失败：".
    std::string description() const { return what(); }

private:
    ScreenshotOCRError(Case errorCase, const char* description) : std::runtime_error(description), case_(errorCase) {}

    Case case_;
};

} // namespace tavrilune

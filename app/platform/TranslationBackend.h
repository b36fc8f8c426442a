#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/platform/ScreenshotTranslation.h"

namespace tavrilune {

// Translation of one language pair on this machine. Its operations resume on the main
// thread; each throws the system's error unchanged, or `CancellationError` once `stop`
// has been requested.
class TranslationSession {
public:
    struct BatchItem {
        std::string sourceText;
        std::string clientIdentifier;
    };
    struct BatchResponse {
        std::string targetText;
        // The item's identifier, when the system echoed it.
        std::optional<std::string> clientIdentifier;
    };

    virtual ~TranslationSession() = default;

    // Makes the pair's languages available; the system may ask the user to download them.
    virtual QCoro::Task<> prepare(std::stop_token stop) = 0;
    virtual QCoro::Task<std::string> translate(std::string text, std::stop_token stop) = 0;
    // Every response of the batch, in the order they arrived.
    virtual QCoro::Task<std::vector<BatchResponse>> translateBatch(std::vector<BatchItem> items,
                                                                   std::stop_token stop) = 0;
};

// The system's on-device translator. Main thread.
class TranslationBackend {
public:
    virtual ~TranslationBackend() = default;
    // Whether this system can translate at all; without it nothing asks for a session.
    virtual bool isAvailable() const = 0;
    virtual std::unique_ptr<TranslationSession> session(ScreenshotTranslationPair pair) = 0;
};

} // namespace tavrilune

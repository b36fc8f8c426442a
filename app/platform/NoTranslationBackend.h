#pragma once

#include "app/platform/TranslationBackend.h"

namespace tavrilune {

// The translator of a build without an on-device translator: unavailable, and a session
// asked of it anyway fails every operation with "当前构建未提供离线翻译。".
class NoTranslationBackend final : public TranslationBackend {
public:
    bool isAvailable() const override;
    std::unique_ptr<TranslationSession> session(ScreenshotTranslationPair pair) override;
};

} // namespace tavrilune

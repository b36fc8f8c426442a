#pragma once

#include <functional>
#include <memory>

#include "app/capture/session/UIElementDetection.h"
#include "app/platform/AccessibilityTree.h"
#include "core/support/Clock.h"
#include "core/support/MainExecutor.h"

namespace tavrilune {

// Element detection through the accessibility tree: each request runs the detector on a
// worker (never the main thread, since the other application may be slow to answer) and
// its result comes back through the main executor.
class AccessibilityUIElementDetection final : public UIElementDetection {
public:
    // Runs a job on some worker thread; jobs may run at the same time.
    using DetachedRunner = std::function<void(std::function<void()>)>;

    AccessibilityUIElementDetection(std::shared_ptr<AccessibilityTree> tree, std::shared_ptr<const Clock> clock,
                                    std::shared_ptr<MainExecutor> mainExecutor, DetachedRunner runDetached);

    void detect(const UIElementDetectionRequest& request, Completion completion) override;

private:
    std::shared_ptr<AccessibilityTree> tree_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<MainExecutor> mainExecutor_;
    DetachedRunner runDetached_;
};

} // namespace tavrilune

#include "app/capture/detection/AccessibilityUIElementDetection.h"

#include <utility>

#include "app/capture/detection/ScreenshotUIElementDetector.h"

namespace tavrilune {

AccessibilityUIElementDetection::AccessibilityUIElementDetection(std::shared_ptr<AccessibilityTree> tree,
                                                                 std::shared_ptr<const Clock> clock,
                                                                 std::shared_ptr<MainExecutor> mainExecutor,
                                                                 DetachedRunner runDetached)
    : tree_(std::move(tree)),
      clock_(std::move(clock)),
      mainExecutor_(std::move(mainExecutor)),
      runDetached_(std::move(runDetached)) {}

void AccessibilityUIElementDetection::detect(const UIElementDetectionRequest& request, Completion completion) {
    // The job holds what it uses, so an abandoned detection finishes safely on its own.
    runDetached_([tree = tree_, clock = clock_, executor = mainExecutor_, request,
                  completion = std::move(completion)]() mutable {
        const std::optional<ScreenshotRect> element = ScreenshotUIElementDetector::detect(
            *tree, *clock, request.point, request.processID, request.accessibilityScreenTop, request.windowRect,
            request.screenBounds);
        // The tree goes back with the answer, so that a tree this job outlived is let go
        // on the main thread it belongs to.
        executor->post([completion = std::move(completion), element, tree = std::move(tree)] { completion(element); });
    });
}

} // namespace tavrilune

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/platform/AccessibilityTree.h"
#include "core/support/Clock.h"
#include "core/support/fake/ManualClock.h"

namespace tavrilune {

// Accessibility trees for tests: named nodes with roles and frames. Every call takes
// `latency` on the test's clock, so a test spends a detection's budget without waiting.
class FakeAccessibilityTree final : public AccessibilityTree {
public:
    struct Node {
        std::string role;
        std::optional<ScreenshotRect> frame;
        std::optional<std::string> parent;
        // Names; an empty name stands for an entry that is no element.
        std::vector<std::string> children;
        // The hit test answers this node and does not look at its children, as a web
        // area whose content does not answer hit tests.
        bool hidesChildrenFromHitTest = false;
    };

    explicit FakeAccessibilityTree(ManualClock& clock) : clock_(clock) {}

    // Adds a node under `parent` (none for an application's root), after its siblings.
    Node& add(const std::string& name, const std::string& role, std::optional<ScreenshotRect> frame,
              const std::optional<std::string>& parent);
    Node& node(const std::string& name) { return nodes_.at(name); }

    bool trusted = true;
    // Seconds every call takes on the clock.
    double latency = 0;
    // Process → its application node.
    std::map<std::int32_t, std::string> applications;
    // Window owner → the process that answers for it.
    std::map<std::int32_t, std::int32_t> hostProcesses;
    // Answers of the next hit tests, oldest first (none: nothing found); once they are
    // used up, the hit test descends through the frames holding the point.
    std::vector<std::optional<std::string>> hitTestAnswers;
    // Operations ("frame", "children" ...) that fail.
    std::set<std::string> failingCalls;
    // Called with the operation's name after its latency, before it answers.
    std::function<void(const std::string&)> onCall;

    std::vector<std::string> calls;

    int callCount(const std::string& operation) const;

    bool isTrusted(double timeout) override;
    std::int32_t applicationPID(std::int32_t windowOwner) override;
    std::optional<AccessibleElement> application(std::int32_t processID, double timeout) override;
    std::optional<AccessibleElement> elementAt(const AccessibleElement& application, Point point,
                                               double timeout) override;
    std::string role(const AccessibleElement& element, double timeout) override;
    std::optional<ScreenshotRect> frame(const AccessibleElement& element, double timeout) override;
    std::optional<AccessibleElement> parent(const AccessibleElement& element, double timeout) override;
    std::optional<std::vector<std::optional<AccessibleElement>>> children(const AccessibleElement& element, int start,
                                                                          int count, double timeout) override;

    static AccessibleElement element(const std::string& name) { return AccessibleElement{"fake", name}; }

private:
    // Records the call and spends its time; false when the call fails.
    bool call(const std::string& operation, double timeout);
    const Node* find(const AccessibleElement& element) const;

    ManualClock& clock_;
    std::map<std::string, Node> nodes_;
};

} // namespace tavrilune

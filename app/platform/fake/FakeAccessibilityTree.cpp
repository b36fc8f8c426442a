#include "app/platform/fake/FakeAccessibilityTree.h"

#include <algorithm>

namespace tavrilune {

FakeAccessibilityTree::Node& FakeAccessibilityTree::add(const std::string& name, const std::string& role,
                                                        std::optional<ScreenshotRect> frame,
                                                        const std::optional<std::string>& parent) {
    Node& node = nodes_[name];
    node.role = role;
    node.frame = frame;
    node.parent = parent;
    if (parent) {
        nodes_.at(*parent).children.push_back(name);
    }
    return node;
}

int FakeAccessibilityTree::callCount(const std::string& operation) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), operation));
}

bool FakeAccessibilityTree::call(const std::string& operation, double timeout) {
    calls.push_back(operation);
    // A call that would take longer than its timeout gives up when the timeout ends.
    clock_.advance(std::min(latency, timeout));
    if (onCall) {
        onCall(operation);
    }
    return latency <= timeout && !failingCalls.contains(operation);
}

const FakeAccessibilityTree::Node* FakeAccessibilityTree::find(const AccessibleElement& element) const {
    const auto node = nodes_.find(element.path);
    return node != nodes_.end() ? &node->second : nullptr;
}

bool FakeAccessibilityTree::isTrusted(double timeout) { return call("isTrusted", timeout) && trusted; }

std::int32_t FakeAccessibilityTree::applicationPID(std::int32_t windowOwner) {
    const auto host = hostProcesses.find(windowOwner);
    return host != hostProcesses.end() ? host->second : windowOwner;
}

std::optional<AccessibleElement> FakeAccessibilityTree::application(std::int32_t processID, double timeout) {
    const auto application = applications.find(processID);
    if (!call("application", timeout) || application == applications.end()) {
        return std::nullopt;
    }
    return element(application->second);
}

std::optional<AccessibleElement> FakeAccessibilityTree::elementAt(const AccessibleElement& application, Point point,
                                                                  double timeout) {
    if (!call("elementAt", timeout)) {
        return std::nullopt;
    }
    if (!hitTestAnswers.empty()) {
        const std::optional<std::string> answer = hitTestAnswers.front();
        hitTestAnswers.erase(hitTestAnswers.begin());
        return answer ? std::optional(element(*answer)) : std::nullopt;
    }
    std::optional<std::string> hit;
    const Node* current = find(application);
    while (current != nullptr && !current->hidesChildrenFromHitTest) {
        const auto child =
            std::find_if(current->children.begin(), current->children.end(), [&](const std::string& name) {
                const Node* node = name.empty() ? nullptr : find(element(name));
                return node != nullptr && node->frame && node->frame->contains(point.x, point.y);
            });
        if (child == current->children.end()) {
            break;
        }
        hit = *child;
        current = find(element(*child));
    }
    return hit ? std::optional(element(*hit)) : std::nullopt;
}

std::string FakeAccessibilityTree::role(const AccessibleElement& element, double timeout) {
    const Node* node = find(element);
    return call("role", timeout) && node != nullptr ? node->role : std::string();
}

std::optional<ScreenshotRect> FakeAccessibilityTree::frame(const AccessibleElement& element, double timeout) {
    const Node* node = find(element);
    return call("frame", timeout) && node != nullptr ? node->frame : std::nullopt;
}

std::optional<AccessibleElement> FakeAccessibilityTree::parent(const AccessibleElement& element, double timeout) {
    const Node* node = find(element);
    if (!call("parent", timeout) || node == nullptr || !node->parent) {
        return std::nullopt;
    }
    return FakeAccessibilityTree::element(*node->parent);
}

std::optional<std::vector<std::optional<AccessibleElement>>> FakeAccessibilityTree::children(
    const AccessibleElement& element, int start, int count, double timeout) {
    const Node* node = find(element);
    if (!call("children", timeout) || node == nullptr) {
        return std::nullopt;
    }
    std::vector<std::optional<AccessibleElement>> page;
    const int end = std::min(start + count, static_cast<int>(node->children.size()));
    for (int index = start; index < end; ++index) {
        const std::string& name = node->children[static_cast<std::size_t>(index)];
        page.push_back(name.empty() ? std::nullopt : std::optional(FakeAccessibilityTree::element(name)));
    }
    return page;
}

} // namespace tavrilune

#include "core/capture/ScreenshotUIElementPolicy.h"

#include <cmath>
#include <functional>
#include <set>

namespace tavrilune {
namespace {

using RoleSet = std::set<std::string, std::less<>>;

const RoleSet& preferredRoles() {
    static const RoleSet roles{"AXButton", "AXCheckBox", "AXComboBox",    "AXDisclosureTriangle", "AXImage",
                               "AXLink",   "AXMenuItem", "AXPopUpButton", "AXRadioButton",        "AXRow",
                               "AXSlider", "AXTab",      "AXTextArea",    "AXTextField",          "AXCell"};
    return roles;
}

const RoleSet& containerRoles() {
    static const RoleSet roles{"AXColumn",     "AXGroup", "AXList",     "AXOutline", "AXScrollArea",
                               "AXSplitGroup", "AXTable", "AXTabGroup", "AXToolbar", "AXWebArea"};
    return roles;
}

const RoleSet& ignoredRoles() {
    static const RoleSet roles{"AXApplication", "AXWindow", "AXMenuBar", "AXMenuBarItem", "AXMenu", "AXDockItem"};
    return roles;
}

// The toolbar is a container but never a descent root.
const RoleSet& descentRootRoles() {
    static const RoleSet roles{"AXWebArea", "AXGroup", "AXScrollArea", "AXSplitGroup", "AXTable",
                               "AXOutline", "AXList",  "AXTabGroup",   "AXColumn"};
    return roles;
}

bool contains(const RoleSet& roles, std::string_view role) { return roles.find(role) != roles.end(); }

} // namespace

namespace ScreenshotUIElementPolicy {

bool isPreferredRole(std::string_view role) { return contains(preferredRoles(), role); }
bool isContainerRole(std::string_view role) { return contains(containerRoles(), role); }
bool isIgnoredRole(std::string_view role) { return contains(ignoredRoles(), role); }
bool isLeafTextRole(std::string_view role) { return role == "AXStaticText"; }

bool isWindowSized(const ScreenshotRect& element, const ScreenshotRect& window) {
    const double windowArea = window.width * window.height;
    if (windowArea == 0 || std::isnan(windowArea)) {
        return true;
    }
    return std::abs(element.width * element.height / windowArea) >= maximumWindowAreaRatio;
}

std::vector<Candidate> appendingCandidate(std::vector<Candidate> candidates, Candidate candidate) {
    if (candidates.size() >= maximumCandidates) {
        return candidates;
    }
    candidates.push_back(std::move(candidate));
    return candidates;
}

bool shouldDescend(std::string_view role) { return contains(descentRootRoles(), role); }

bool hasRemainingBudget(std::uint64_t elapsedNanoseconds) { return elapsedNanoseconds < maximumDetectNanoseconds; }

std::optional<ScreenshotRect> pickBestCandidate(const std::vector<Candidate>& candidates) {
    const auto firstWhere = [&](auto&& predicate) -> const Candidate* {
        const auto found = std::find_if(candidates.begin(), candidates.end(), predicate);
        return found == candidates.end() ? nullptr : &*found;
    };
    const Candidate* chosen = firstWhere([](const Candidate& c) { return isPreferredRole(c.role); });
    if (!chosen) {
        chosen = firstWhere([](const Candidate& c) { return !isContainerRole(c.role) && !isLeafTextRole(c.role); });
    }
    if (!chosen) {
        chosen = firstWhere([](const Candidate& c) { return !isLeafTextRole(c.role); });
    }
    if (!chosen && !candidates.empty()) {
        chosen = &candidates.front();
    }
    if (!chosen) {
        return std::nullopt;
    }
    return chosen->rect;
}

} // namespace ScreenshotUIElementPolicy

namespace ScreenshotAXHostProcess {

std::optional<std::string> hostBundlePath(std::string_view helperPath) {
    const std::size_t frameworks = helperPath.find("/Contents/Frameworks/");
    if (frameworks == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view host = helperPath.substr(0, frameworks);
    if (!host.ends_with(".app")) {
        return std::nullopt;
    }
    return std::string(host);
}

} // namespace ScreenshotAXHostProcess

} // namespace tavrilune

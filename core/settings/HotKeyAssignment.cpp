#include "core/settings/HotKeyAssignment.h"

#include <algorithm>

namespace tavrilune {
namespace {

using Kind = HotKeySlot::Kind;

// The fixed slot's field; quick actions have none.
template <typename Set>
auto* fixedSlot(Set& set, Kind kind) {
    switch (kind) {
    case Kind::history: return &set.history;
    case Kind::todo: return &set.todo;
    case Kind::collage: return &set.collage;
    case Kind::screenshot: return &set.screenshot;
    case Kind::ocrScreenshot: return &set.ocrScreenshot;
    case Kind::pin: return &set.pin;
    case Kind::copy: return &set.copy;
    case Kind::previousScreenshotRegion: return &set.previousScreenshotRegion;
    case Kind::nextScreenshotRegion: return &set.nextScreenshotRegion;
    case Kind::favorite: return &set.favorite;
    case Kind::quickAction: break;
    }
    return static_cast<decltype(&set.history)>(nullptr);
}

template <typename Bindings>
auto firstBinding(Bindings& bindings, const HotKeySlot& slot) {
    const std::optional<Uuid> id = slot.quickActionID();
    return std::find_if(bindings.begin(), bindings.end(),
                        [&](const QuickActionBinding& binding) { return id && binding.id == *id; });
}

} // namespace

HotKeyAssignmentSet HotKeyAssignmentSet::from(const AppSettings& settings) {
    return HotKeyAssignmentSet{
        settings.historyHotKey,
        settings.todoHotKey,
        settings.collageHotKey,
        settings.screenshotHotKey,
        settings.ocrScreenshotHotKey,
        settings.pinHotKey,
        settings.copyHotKey,
        settings.previousScreenshotRegionHotKey,
        settings.nextScreenshotRegionHotKey,
        settings.quickActions,
        settings.favoriteHotKey,
    };
}

std::vector<HotKeySlot> HotKeyAssignmentSet::allSlots() const {
    std::vector<HotKeySlot> slots{
        HotKeySlot::screenshot(),
        HotKeySlot::ocrScreenshot(),
        HotKeySlot::history(),
        HotKeySlot::todo(),
        HotKeySlot::collage(),
        HotKeySlot::pin(),
        HotKeySlot::copy(),
        HotKeySlot::previousScreenshotRegion(),
        HotKeySlot::nextScreenshotRegion(),
    };
    for (const QuickActionBinding& binding : quickActions) {
        slots.push_back(HotKeySlot::quickAction(binding.id));
    }
    slots.push_back(HotKeySlot::favorite());
    return slots;
}

HotKey HotKeyAssignmentSet::hotKey(const HotKeySlot& slot) const {
    if (const HotKey* field = fixedSlot(*this, slot.kind())) {
        return *field;
    }
    const auto binding = firstBinding(quickActions, slot);
    return binding == quickActions.end() ? HotKey::unset() : binding->hotKey;
}

void HotKeyAssignmentSet::set(const HotKey& hotKey, const HotKeySlot& slot) {
    if (HotKey* field = fixedSlot(*this, slot.kind())) {
        *field = hotKey;
        return;
    }
    const auto binding = firstBinding(quickActions, slot);
    if (binding != quickActions.end()) {
        binding->hotKey = hotKey;
    }
}

std::string HotKeyAssignmentSet::settingsTitle(const HotKeySlot& slot) const {
    if (slot.kind() == Kind::quickAction) {
        const auto binding = firstBinding(quickActions, slot);
        if (binding != quickActions.end()) {
            return binding->title();
        }
    }
    return std::string(slot.settingsTitle());
}

std::vector<HotKeySlot> HotKeyAssignmentSet::occupiedSlots(const HotKey& candidate) const {
    std::vector<HotKeySlot> occupied;
    for (const HotKeySlot& slot : allSlots()) {
        if (hotKey(slot).conflicts(candidate)) {
            occupied.push_back(slot);
        }
    }
    return occupied;
}

namespace HotKeyAssignmentPolicy {

HotKeyAssignResult assign(const HotKey& hotKey, const HotKeySlot& target, const HotKeyAssignmentSet& set) {
    if (!hotKey.isAssigned()) {
        HotKeyAssignmentSet cleared = set;
        cleared.set(HotKey::unset(), target);
        return {std::move(cleared), {}, false, std::nullopt};
    }

    std::vector<HotKeySlot> others = set.occupiedSlots(hotKey);
    std::erase(others, target);

    const bool takesScreenshotKey = target != HotKeySlot::screenshot() &&
                                    std::find(others.begin(), others.end(), HotKeySlot::screenshot()) != others.end();
    if (takesScreenshotKey) {
        return {set, {}, true, HotKeySlot::screenshot()};
    }

    HotKeyAssignmentSet assigned = set;
    assigned.set(hotKey, target);
    for (const HotKeySlot& slot : others) {
        assigned.set(HotKey::unset(), slot);
    }
    return {std::move(assigned), std::move(others), false, std::nullopt};
}

SanitizedAssignment sanitizeLoaded(const HotKeyAssignmentSet& set) {
    SanitizedAssignment result{set, {}};
    std::vector<HotKeyConflictPolicy::Token> seen;
    for (const HotKeySlot& slot : set.allSlots()) {
        const HotKey hotKey = set.hotKey(slot);
        if (!hotKey.isAssigned()) {
            continue;
        }
        const HotKeyConflictPolicy::Token token{hotKey.keyCode, hotKey.normalizedModifierFlags()};
        if (std::find(seen.begin(), seen.end(), token) != seen.end()) {
            result.set.set(HotKey::unset(), slot);
            result.cleared.push_back(slot);
        } else {
            seen.push_back(token);
        }
    }
    return result;
}

} // namespace HotKeyAssignmentPolicy

} // namespace tavrilune

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/HotKey.h"
#include "core/model/QuickAction.h"
#include "core/settings/AppSettings.h"

namespace tavrilune {

// One combination per fixed slot plus the quick-action bindings: everything that can
// clash when the user records a shortcut.
struct HotKeyAssignmentSet {
    HotKey history;
    HotKey todo;
    HotKey collage;
    HotKey screenshot;
    HotKey ocrScreenshot;
    HotKey pin;
    HotKey copy;
    HotKey previousScreenshotRegion;
    HotKey nextScreenshotRegion;
    std::vector<QuickActionBinding> quickActions;
    HotKey favorite;

    static HotKeyAssignmentSet from(const AppSettings& settings);

    // Every slot in priority order: the capture slots first, then the panels and the
    // overlay shortcuts, the quick actions in list order, the favourite toggle last.
    // Whoever comes first keeps a shared combination.
    std::vector<HotKeySlot> allSlots() const;

    // A quick-action slot reads and writes the first binding with its id; an id no
    // binding carries reads as unset and ignores writes.
    HotKey hotKey(const HotKeySlot& slot) const;
    void set(const HotKey& hotKey, const HotKeySlot& slot);
    std::string settingsTitle(const HotKeySlot& slot) const;

    // The slots, in allSlots order, whose combination conflicts with the given one.
    std::vector<HotKeySlot> occupiedSlots(const HotKey& hotKey) const;

    friend bool operator==(const HotKeyAssignmentSet&, const HotKeyAssignmentSet&) = default;
};

struct HotKeyAssignResult {
    HotKeyAssignmentSet set;
    // Slots that lost their combination to make room, in allSlots order.
    std::vector<HotKeySlot> cleared;
    bool rejected = false;
    std::optional<HotKeySlot> blockedBy;

    friend bool operator==(const HotKeyAssignResult&, const HotKeyAssignResult&) = default;
};

namespace HotKeyAssignmentPolicy {

// Stores the combination into the target slot and takes it away from every other
// holder, except that the screenshot key is never taken by another slot: that attempt
// is refused and names the screenshot slot. An unset combination just clears the target.
HotKeyAssignResult assign(const HotKey& hotKey, const HotKeySlot& target, const HotKeyAssignmentSet& set);

struct SanitizedAssignment {
    HotKeyAssignmentSet set;
    std::vector<HotKeySlot> cleared;

    friend bool operator==(const SanitizedAssignment&, const SanitizedAssignment&) = default;
};

// Stored settings may hold clashes written by older versions or by hand; of the slots
// sharing a combination, the earliest in allSlots keeps it and the others are cleared.
SanitizedAssignment sanitizeLoaded(const HotKeyAssignmentSet& set);

} // namespace HotKeyAssignmentPolicy

} // namespace tavrilune

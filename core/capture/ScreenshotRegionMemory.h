#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/ScreenshotAnnotation.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/support/Json.h"
#include "core/support/Uuid.h"

// The recent capture regions a later session can step back to, newest first. The
// memory owns no files: operations that drop a snapshot return the PNG names that are
// no longer referenced, and deleting them is the caller's job.
namespace tavrilune {

// The frozen full screen a region was selected on, with what was drawn on the region.
struct ScreenshotScreenSnapshot {
    // A bare file name in the snapshot folder.
    std::string imageFileName;
    ScreenshotRect screenFrame;
    std::optional<std::string> displayUUID;
    std::vector<ScreenshotAnnotation> annotations;

    // Stores the frame standardized.
    static ScreenshotScreenSnapshot make(ScreenshotScreenSnapshot fields);

    friend bool operator==(const ScreenshotScreenSnapshot&, const ScreenshotScreenSnapshot&) = default;
};

JsonValue toJson(const ScreenshotScreenSnapshot& snapshot);
template <>
ScreenshotScreenSnapshot fromJson<ScreenshotScreenSnapshot>(const JsonValue& value);

struct ScreenshotRegionMemoryEntry {
    std::string id;
    // Against the snapshot's screen frame when there is a snapshot, else against the
    // screen the region was selected on.
    ScreenshotRect selection;
    std::optional<ScreenshotScreenSnapshot> snapshot;

    // Stores the selection standardized.
    static ScreenshotRegionMemoryEntry make(ScreenshotRegionMemoryEntry fields);

    friend bool operator==(const ScreenshotRegionMemoryEntry&, const ScreenshotRegionMemoryEntry&) = default;
};

JsonValue toJson(const ScreenshotRegionMemoryEntry& entry);
template <>
ScreenshotRegionMemoryEntry fromJson<ScreenshotRegionMemoryEntry>(const JsonValue& value);

struct ScreenshotRegionMemory {
    // Newest first, at most `capacity`.
    std::vector<ScreenshotRegionMemoryEntry> entries;

    static constexpr std::size_t capacity = 5;

    static ScreenshotRegionMemory empty() { return {}; }
    // The valid entries in order, then the first five of them.
    static ScreenshotRegionMemory fromEntries(std::vector<ScreenshotRegionMemoryEntry> entries);
    // The older stored form, a bare list of rectangles: the first five, then the valid
    // ones, each with a stable id made from its position and its numbers.
    static ScreenshotRegionMemory fromRegions(const std::vector<ScreenshotRect>& regions);
    // "legacy-<position>-<x>-<y>-<width>-<height>", each number as the lower-case hex
    // digits of its IEEE-754 bits.
    static std::string legacyID(std::size_t position, const ScreenshotRect& standardizedRect);

    // The entries' selections in order.
    std::vector<ScreenshotRect> regions() const;
    // Replaces the whole memory with fromRegions(regions).
    void setRegions(const std::vector<ScreenshotRect>& regions);

    // Puts a confirmed selection at the front, reusing the entry (id and snapshot) of an
    // equal region. Returns the snapshot names of entries pushed out beyond capacity.
    std::vector<std::string> remember(const ScreenshotRect& selection, UuidSource& ids);
    std::vector<std::string> remember(const ScreenshotRect& selection);

    std::optional<ScreenshotRegionMemoryEntry> entry(std::string_view id) const;
    std::vector<std::string> snapshotFileNames() const;
    // Returns the replaced snapshot's name when it differs from the new one.
    std::optional<std::string> setSnapshot(ScreenshotScreenSnapshot snapshot, std::string_view entryID);
    // Writes an edited region back in place and drops other entries that became the
    // same region, returning their snapshot names.
    std::vector<std::string> updateEntry(std::string_view id, const ScreenshotRect& selection,
                                         std::vector<ScreenshotAnnotation> annotations);
    std::optional<std::string> removeSnapshot(std::string_view entryID);
    void removeSnapshots(const std::set<std::string>& fileNames);
    std::vector<std::string> clearSnapshots();

    // Steps the recall position by delta, wrapping round. A position outside the list
    // means nothing has been recalled yet: stepping back then starts at the oldest entry,
    // stepping forward at the newest.
    std::optional<ScreenshotRegionMemoryEntry> cycleEntry(int& position, int delta) const;
    std::optional<ScreenshotRect> cycle(int& position, int delta) const;

    friend bool operator==(const ScreenshotRegionMemory&, const ScreenshotRegionMemory&) = default;
};

// Writes "entries" and, for older readers, "regions". Reading takes "entries" when
// present and not null, else "regions"; any defect inside fails the whole memory.
JsonValue toJson(const ScreenshotRegionMemory& memory);
template <>
ScreenshotRegionMemory fromJson<ScreenshotRegionMemory>(const JsonValue& value);

} // namespace tavrilune

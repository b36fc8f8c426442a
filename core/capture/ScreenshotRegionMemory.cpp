#include "core/capture/ScreenshotRegionMemory.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

namespace tavrilune {
namespace {

const JsonValue& requireArray(const JsonValue& value, std::string_view what) {
    if (!value.is_array()) {
        throw JsonDecodingError(fmt::format("{}: expected an array", what));
    }
    return value;
}

std::string bitPatternHex(double value) { return fmt::format("{:x}", std::bit_cast<std::uint64_t>(value)); }

} // namespace

// MARK: Snapshot and entry

ScreenshotScreenSnapshot ScreenshotScreenSnapshot::make(ScreenshotScreenSnapshot fields) {
    fields.screenFrame = fields.screenFrame.standardized();
    return fields;
}

JsonValue toJson(const ScreenshotScreenSnapshot& snapshot) {
    JsonValue annotations = JsonValue::array();
    for (const ScreenshotAnnotation& annotation : snapshot.annotations) {
        annotations.push_back(toJson(annotation));
    }

    JsonValue object{
        {"imageFileName", snapshot.imageFileName},
        {"screenFrame", toJson(snapshot.screenFrame)},
        {"annotations", std::move(annotations)},
    };
    if (snapshot.displayUUID) {
        object["displayUUID"] = *snapshot.displayUUID;
    }
    return object;
}

template <>
ScreenshotScreenSnapshot fromJson<ScreenshotScreenSnapshot>(const JsonValue& value) {
    ScreenshotScreenSnapshot snapshot;
    snapshot.imageFileName = Json::readString(Json::requiredMember(value, "imageFileName"), "imageFileName");
    snapshot.screenFrame = fromJson<ScreenshotRect>(Json::requiredMember(value, "screenFrame"));
    if (const JsonValue* found = Json::member(value, "displayUUID")) {
        snapshot.displayUUID = Json::readString(*found, "displayUUID");
    }
    for (const JsonValue& element : requireArray(Json::requiredMember(value, "annotations"), "annotations")) {
        snapshot.annotations.push_back(fromJson<ScreenshotAnnotation>(element));
    }
    return snapshot;
}

ScreenshotRegionMemoryEntry ScreenshotRegionMemoryEntry::make(ScreenshotRegionMemoryEntry fields) {
    fields.selection = fields.selection.standardized();
    return fields;
}

JsonValue toJson(const ScreenshotRegionMemoryEntry& entry) {
    JsonValue object{{"id", entry.id}, {"selection", toJson(entry.selection)}};
    if (entry.snapshot) {
        object["snapshot"] = toJson(*entry.snapshot);
    }
    return object;
}

template <>
ScreenshotRegionMemoryEntry fromJson<ScreenshotRegionMemoryEntry>(const JsonValue& value) {
    ScreenshotRegionMemoryEntry entry;
    entry.id = Json::readString(Json::requiredMember(value, "id"), "id");
    entry.selection = fromJson<ScreenshotRect>(Json::requiredMember(value, "selection"));
    if (const JsonValue* found = Json::member(value, "snapshot")) {
        entry.snapshot = fromJson<ScreenshotScreenSnapshot>(*found);
    }
    return entry;
}

// MARK: Memory

ScreenshotRegionMemory ScreenshotRegionMemory::fromEntries(std::vector<ScreenshotRegionMemoryEntry> entries) {
    ScreenshotRegionMemory memory;
    for (ScreenshotRegionMemoryEntry& entry : entries) {
        if (memory.entries.size() == capacity) {
            break;
        }
        if (ScreenshotSelectionPolicy::isValidSelection(entry.selection)) {
            memory.entries.push_back(std::move(entry));
        }
    }
    return memory;
}

ScreenshotRegionMemory ScreenshotRegionMemory::fromRegions(const std::vector<ScreenshotRect>& regions) {
    // Cut first, filter second: positions, and so the ids, stay those of the stored list.
    ScreenshotRegionMemory memory;
    const std::size_t count = std::min(regions.size(), capacity);
    for (std::size_t position = 0; position < count; ++position) {
        if (!ScreenshotSelectionPolicy::isValidSelection(regions[position])) {
            continue;
        }
        const ScreenshotRect rect = regions[position].standardized();
        memory.entries.push_back(ScreenshotRegionMemoryEntry{legacyID(position, rect), rect, std::nullopt});
    }
    return memory;
}

std::string ScreenshotRegionMemory::legacyID(std::size_t position, const ScreenshotRect& standardizedRect) {
    return fmt::format("legacy-{}-{}-{}-{}-{}", position, bitPatternHex(standardizedRect.x),
                       bitPatternHex(standardizedRect.y), bitPatternHex(standardizedRect.width),
                       bitPatternHex(standardizedRect.height));
}

std::vector<ScreenshotRect> ScreenshotRegionMemory::regions() const {
    std::vector<ScreenshotRect> result;
    result.reserve(entries.size());
    for (const ScreenshotRegionMemoryEntry& entry : entries) {
        result.push_back(entry.selection);
    }
    return result;
}

void ScreenshotRegionMemory::setRegions(const std::vector<ScreenshotRect>& newRegions) {
    *this = fromRegions(newRegions);
}

std::vector<std::string> ScreenshotRegionMemory::remember(const ScreenshotRect& selection, UuidSource& ids) {
    if (!ScreenshotSelectionPolicy::isValidSelection(selection)) {
        return {};
    }
    const ScreenshotRect region = selection.standardized();
    if (!entries.empty() && entries.front().selection == region) {
        return {};
    }

    const auto sameRegion = [&](const ScreenshotRegionMemoryEntry& entry) { return entry.selection == region; };
    const auto existing = std::find_if(entries.begin(), entries.end(), sameRegion);
    ScreenshotRegionMemoryEntry front =
        existing != entries.end() ? *existing
                                  : ScreenshotRegionMemoryEntry{ids.next().uuidString(), region, std::nullopt};
    std::erase_if(entries, sameRegion);
    entries.insert(entries.begin(), std::move(front));

    std::vector<std::string> dropped;
    for (std::size_t i = capacity; i < entries.size(); ++i) {
        if (entries[i].snapshot) {
            dropped.push_back(entries[i].snapshot->imageFileName);
        }
    }
    if (entries.size() > capacity) {
        entries.resize(capacity);
    }
    return dropped;
}

std::vector<std::string> ScreenshotRegionMemory::remember(const ScreenshotRect& selection) {
    RandomUuidSource ids;
    return remember(selection, ids);
}

std::optional<ScreenshotRegionMemoryEntry> ScreenshotRegionMemory::entry(std::string_view id) const {
    for (const ScreenshotRegionMemoryEntry& candidate : entries) {
        if (candidate.id == id) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::vector<std::string> ScreenshotRegionMemory::snapshotFileNames() const {
    std::vector<std::string> names;
    for (const ScreenshotRegionMemoryEntry& candidate : entries) {
        if (candidate.snapshot) {
            names.push_back(candidate.snapshot->imageFileName);
        }
    }
    return names;
}

std::optional<std::string> ScreenshotRegionMemory::setSnapshot(ScreenshotScreenSnapshot snapshot,
                                                               std::string_view entryID) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == entryID; });
    if (found == entries.end()) {
        return std::nullopt;
    }
    std::optional<std::string> previous;
    if (found->snapshot && found->snapshot->imageFileName != snapshot.imageFileName) {
        previous = found->snapshot->imageFileName;
    }
    found->snapshot = std::move(snapshot);
    return previous;
}

std::vector<std::string> ScreenshotRegionMemory::updateEntry(std::string_view id, const ScreenshotRect& selection,
                                                             std::vector<ScreenshotAnnotation> annotations) {
    if (!ScreenshotSelectionPolicy::isValidSelection(selection)) {
        return {};
    }
    const ScreenshotRect region = selection.standardized();
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == id; });
    if (found == entries.end()) {
        return {};
    }

    found->selection = region;
    if (found->snapshot) {
        found->snapshot->annotations = std::move(annotations);
    }

    std::vector<std::string> dropped;
    std::vector<ScreenshotRegionMemoryEntry> kept;
    kept.reserve(entries.size());
    for (ScreenshotRegionMemoryEntry& candidate : entries) {
        if (candidate.id != id && candidate.selection == region) {
            if (candidate.snapshot) {
                dropped.push_back(candidate.snapshot->imageFileName);
            }
            continue;
        }
        kept.push_back(std::move(candidate));
    }
    entries = std::move(kept);
    return dropped;
}

std::optional<std::string> ScreenshotRegionMemory::removeSnapshot(std::string_view entryID) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == entryID; });
    if (found == entries.end() || !found->snapshot) {
        return std::nullopt;
    }
    std::string name = std::move(found->snapshot->imageFileName);
    found->snapshot.reset();
    return name;
}

void ScreenshotRegionMemory::removeSnapshots(const std::set<std::string>& fileNames) {
    if (fileNames.empty()) {
        return;
    }
    for (ScreenshotRegionMemoryEntry& candidate : entries) {
        if (candidate.snapshot && fileNames.contains(candidate.snapshot->imageFileName)) {
            candidate.snapshot.reset();
        }
    }
}

std::vector<std::string> ScreenshotRegionMemory::clearSnapshots() {
    std::vector<std::string> names = snapshotFileNames();
    for (ScreenshotRegionMemoryEntry& candidate : entries) {
        candidate.snapshot.reset();
    }
    return names;
}

std::optional<ScreenshotRegionMemoryEntry> ScreenshotRegionMemory::cycleEntry(int& position, int delta) const {
    if (entries.empty()) {
        return std::nullopt;
    }
    // Wide arithmetic: a caller's delta near the int limits must not overflow.
    const long long count = static_cast<long long>(entries.size());
    const long long current = position;
    long long next = 0;
    if (current >= 0 && current < count) {
        next = (((current + delta) % count) + count) % count;
    } else {
        next = delta < 0 ? count - 1 : 0;
    }
    position = static_cast<int>(next);
    return entries[static_cast<std::size_t>(next)];
}

std::optional<ScreenshotRect> ScreenshotRegionMemory::cycle(int& position, int delta) const {
    const auto found = cycleEntry(position, delta);
    if (!found) {
        return std::nullopt;
    }
    return found->selection;
}

JsonValue toJson(const ScreenshotRegionMemory& memory) {
    JsonValue entries = JsonValue::array();
    JsonValue regions = JsonValue::array();
    for (const ScreenshotRegionMemoryEntry& entry : memory.entries) {
        entries.push_back(toJson(entry));
        regions.push_back(toJson(entry.selection));
    }
    return JsonValue{{"entries", std::move(entries)}, {"regions", std::move(regions)}};
}

template <>
ScreenshotRegionMemory fromJson<ScreenshotRegionMemory>(const JsonValue& value) {
    if (const JsonValue* found = Json::member(value, "entries")) {
        std::vector<ScreenshotRegionMemoryEntry> entries;
        for (const JsonValue& element : requireArray(*found, "entries")) {
            entries.push_back(fromJson<ScreenshotRegionMemoryEntry>(element));
        }
        return ScreenshotRegionMemory::fromEntries(std::move(entries));
    }
    std::vector<ScreenshotRect> regions;
    if (const JsonValue* found = Json::member(value, "regions")) {
        for (const JsonValue& element : requireArray(*found, "regions")) {
            regions.push_back(fromJson<ScreenshotRect>(element));
        }
    }
    return ScreenshotRegionMemory::fromRegions(regions);
}

} // namespace tavrilune

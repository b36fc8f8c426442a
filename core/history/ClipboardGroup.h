#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/ClipboardRecord.h"
#include "core/support/Date.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// A favourites folder ("收藏夹"). Lists identify it by `id`.
struct ClipboardGroup {
    Uuid id;
    std::string name;
    // Index into the folder palette; 0 to 7 as new folders are given, any value as read.
    std::int64_t colorIndex = 0;
    // Decides the colour of the next new folder.
    Date createdAt;
    // Decides the folder order.
    Date updatedAt;

    ClipboardGroup() = default;
    // Without `updatedAt` the folder counts as last changed when it was created.
    ClipboardGroup(Uuid id, std::string name, std::int64_t colorIndex, Date createdAt,
                   std::optional<Date> updatedAt = std::nullopt);

    // Names compare by canonical equivalence, so a name typed decomposed equals the same
    // name composed; every other field compares exactly.
    friend bool operator==(const ClipboardGroup& a, const ClipboardGroup& b);
};

// A folder as a card: its size and a few of its members for thumbnails.
struct ClipboardGroupSummary {
    // The most preview records a summary carries: the most recently added members.
    static constexpr std::size_t previewLimit = 4;

    ClipboardGroup group;
    std::int64_t memberCount = 0;
    std::vector<ClipboardRecord> previewRecords;

    friend bool operator==(const ClipboardGroupSummary&, const ClipboardGroupSummary&) = default;
};

// The colour and naming rules of new folders. The colours themselves belong to the views.
namespace ClipboardGroupPalette {

inline constexpr std::int64_t count = 8;

// Any stored index as a palette position: its non-negative remainder modulo 8.
std::int64_t normalized(std::int64_t index);

// The colour after that of the most recently created folder (the first of several
// created at the same moment), so that new folders take the colours in turn; 0 when
// there is none.
std::int64_t nextColorIndex(const std::vector<ClipboardGroup>& groups);

// The first non-empty line of the record's preview, trimmed and cut to `maximumLength`
// user-perceived characters; "新收藏夹" when there is no record or the line is blank.
// A negative length counts as 0.
std::string defaultName(const std::optional<ClipboardRecord>& record, std::int64_t maximumLength);

} // namespace ClipboardGroupPalette

} // namespace tavrilune

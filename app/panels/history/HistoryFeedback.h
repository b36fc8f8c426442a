#pragma once

#include <cstdint>
#include <string>

#include "core/theme/ThemePaletteRole.h"

namespace tavrilune {

// The value of a history panel's feedback banner. Two banners are equal when case and
// payload are, which decides whether a banner's own timer may still clear it.
struct HistoryFeedback {
    enum class Case {
        historyDeleted,
        groupCreated,
        groupCollecting,
        groupCollectingStopped,
        groupDeleted,
        addedToGroup,
        removedFromGroup,
        favoritedRecords,
        unfavoritedRecords,
        todoCreated,
        qrCodeCreated,
        qrCodeCreatedAndCopied,
        recordDeleted,
        todoDeleted,
        qrCodeCopied,
        qrCodeDeleted,
        // The QR picture could not be read or put on the clipboard.
        qrCodeCopyFailed,
        pinFailed,
        persistenceFailed,
        dragAcceptedNatively,
        dragPastedToTarget,
        dragCopiedToClipboardOnly,
        dragCancelled,
        dragNeedsPermission,
        // A dropped card could not even be put on the clipboard.
        dragCopyFailed,
    };

    Case feedbackCase = Case::persistenceFailed;
    // The count of the counting cases.
    std::int64_t count = 0;
    // The folder name of the folder cases.
    std::string name;

    static HistoryFeedback of(Case feedbackCase) { return HistoryFeedback{feedbackCase, 0, {}}; }
    static HistoryFeedback historyDeleted(std::int64_t count) { return {Case::historyDeleted, count, {}}; }
    static HistoryFeedback groupCreated(std::int64_t count) { return {Case::groupCreated, count, {}}; }
    static HistoryFeedback groupCollecting(std::string name) { return {Case::groupCollecting, 0, std::move(name)}; }
    static HistoryFeedback groupCollectingStopped(std::string name) {
        return {Case::groupCollectingStopped, 0, std::move(name)};
    }
    static HistoryFeedback groupDeleted(std::string name) { return {Case::groupDeleted, 0, std::move(name)}; }
    static HistoryFeedback addedToGroup(std::string name, std::int64_t count) {
        return {Case::addedToGroup, count, std::move(name)};
    }
    static HistoryFeedback removedFromGroup(std::string name) { return {Case::removedFromGroup, 0, std::move(name)}; }
    static HistoryFeedback favoritedRecords(std::int64_t count) { return {Case::favoritedRecords, count, {}}; }
    static HistoryFeedback unfavoritedRecords(std::int64_t count) { return {Case::unfavoritedRecords, count, {}}; }

    std::string message() const;
    // A symbol name of the icon table.
    std::string systemImage() const;
    ThemePaletteRole tint() const;

    friend bool operator==(const HistoryFeedback&, const HistoryFeedback&) = default;
};

} // namespace tavrilune

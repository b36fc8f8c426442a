#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/model/ClipboardHistoryLimits.h"
#include "core/model/ClipboardRecord.h"

namespace tavrilune {

// What the clipboard coordinator needs of the state store: its settings for capture,
// the daily maintenance, the capture banner and the insertion of captured payloads.
// Main thread only.
class ClipboardIngestionSink {
public:
    virtual ~ClipboardIngestionSink() = default;

    virtual bool isMonitoringPaused() const = 0;
    virtual ClipboardHistoryLimits historyLimits() const = 0;

    // Expiry and budget clean-up; returns at once and does its work itself.
    virtual void cleanupExpiredRecords() = 0;

    // The short banner for a capture that was skipped.
    virtual void showClipboardFeedback(const std::string& message) = 0;

    // Turns the payload into a record and stores it. `completion` is called once, later,
    // on the main thread, with whether a record was stored.
    virtual void insertClipboardPayload(ClipboardPayload payload, std::optional<std::string> sourceApplicationName,
                                        std::optional<std::string> sourceApplicationBundleIdentifier,
                                        std::function<void(bool)> completion) = 0;
};

} // namespace tavrilune

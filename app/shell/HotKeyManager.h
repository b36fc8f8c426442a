#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/GlobalHotKeyBackend.h"
#include "app/shell/ShortcutRecordingState.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/settings/HotKeyAssignment.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// Keeps the global hot keys registered: the five panel and capture slots under ids 1 to
// 5 and one key per quick-action binding under ids from 100 upwards, and calls the
// action of the slot whose key was pressed. A new assignment is kept only when every
// key of it registered; otherwise the previous one is restored. Main thread only.
class HotKeyManager {
public:
    static constexpr std::uint32_t historyID = 1;
    static constexpr std::uint32_t todoID = 2;
    static constexpr std::uint32_t collageID = 3;
    static constexpr std::uint32_t screenshotID = 4;
    static constexpr std::uint32_t ocrScreenshotID = 5;
    static constexpr std::uint32_t firstQuickActionID = 100;

    struct Actions {
        std::function<void()> onHistory;
        std::function<void()> onTodo;
        std::function<void()> onCollage;
        std::function<void()> onScreenshot;
        std::function<void()> onOCRScreenshot;
        std::function<void(const QuickActionBinding&)> onQuickAction;
    };

    // Where the manager's lines go; the program's diagnostic log unless a test listens.
    using LogSink = std::function<void(DiagnosticLogLevel, std::string_view message)>;
    static LogSink diagnosticLog();

    HotKeyManager(HotKeyAssignmentSet assignments, Actions actions, std::shared_ptr<GlobalHotKeyBackend> backend,
                  const ShortcutRecordingState& recordingState, LogSink log = diagnosticLog());
    HotKeyManager(const HotKeyManager&) = delete;
    HotKeyManager& operator=(const HotKeyManager&) = delete;

    // Receives one message per registration pass in which some key failed.
    std::function<void(const std::string& message)> onRegistrationFailure;

    // Installs the press handler if needed and registers every assigned key. False when
    // presses cannot be received; nothing is registered then.
    bool start();
    // Validates the set and re-registers under it; false leaves the previous set in force.
    bool update(const HotKeyAssignmentSet& assignments);
    // While suspended nothing is registered; resuming registers the current set.
    void setSuspended(bool suspended);

    const HotKeyAssignmentSet& assignments() const { return assignments_; }
    bool isSuspended() const { return isSuspended_; }
    // Hot-key id -> binding id, as handed out by the latest registration pass.
    const std::map<std::uint32_t, Uuid>& quickActionIDs() const { return quickActionIDs_; }
    std::uint32_t nextQuickActionID() const { return nextQuickActionID_; }
    std::size_t registeredCount() const { return registeredHotKeys_.size(); }

private:
    struct RegistrationBatch {
        std::vector<GlobalHotKeyBackend::Registration> registrations;
        bool hasFailure = false;
    };

    bool installHandlerIfNeeded();
    RegistrationBatch registerAvailable();
    void unregisterAll();
    void unregister(const std::vector<GlobalHotKeyBackend::Registration>& registrations);
    std::optional<GlobalHotKeyBackend::Registration> registerHotKey(const HotKey& hotKey, std::uint32_t id,
                                                                    std::string_view name);
    void handleHotKey(std::uint32_t id);

    HotKeyAssignmentSet assignments_;
    Actions actions_;
    std::shared_ptr<GlobalHotKeyBackend> backend_;
    const ShortcutRecordingState& recordingState_;
    LogSink log_;
    std::map<std::uint32_t, Uuid> quickActionIDs_;
    std::uint32_t nextQuickActionID_ = firstQuickActionID;
    bool handlerInstalled_ = false;
    std::vector<GlobalHotKeyBackend::Registration> registeredHotKeys_;
    bool isSuspended_ = false;
    // The press handler holds this weakly: a press still queued when the manager is gone
    // must find nothing to call.
    std::shared_ptr<HotKeyManager*> self_;
};

} // namespace tavrilune

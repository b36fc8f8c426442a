#include "app/shell/HotKeyManager.h"

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "app/diagnostics/DiagnosticLogger.h"
#include "core/model/HotKeyDisplay.h"

namespace tavrilune {

namespace {

constexpr std::string_view failureSuffix = "快捷键注册失败，可能被其他应用占用，请更换组合。";

struct FixedSlot {
    std::uint32_t id;
    HotKey HotKeyAssignmentSet::*key;
    std::string_view name;
    std::string_view logName;
};

constexpr FixedSlot fixedSlots[] = {
    {HotKeyManager::historyID, &HotKeyAssignmentSet::history, "历史", "history"},
    {HotKeyManager::todoID, &HotKeyAssignmentSet::todo, "待办", "todo"},
    {HotKeyManager::collageID, &HotKeyAssignmentSet::collage, "拼图", "collage"},
    {HotKeyManager::screenshotID, &HotKeyAssignmentSet::screenshot, "截图", "screenshot"},
    {HotKeyManager::ocrScreenshotID, &HotKeyAssignmentSet::ocrScreenshot, "截图 OCR", "ocrScreenshot"},
};

const char* boolText(bool value) { return value ? "true" : "false"; }

// The checks that refuse a set before anything is touched.
bool isAcceptable(const HotKeyAssignmentSet& set) {
    std::vector<HotKey> keys;
    for (const auto& slot : fixedSlots) {
        keys.push_back(set.*slot.key);
    }
    for (const auto& binding : set.quickActions) {
        keys.push_back(binding.hotKey);
    }
    if (!HotKeyConflictPolicy::areDistinct(keys)) {
        return false;
    }
    const bool positionsValid = std::all_of(set.quickActions.begin(), set.quickActions.end(), [](const auto& binding) {
        return binding.position >= 1 && binding.position <= 5;
    });
    if (!positionsValid) {
        return false;
    }
    std::set<Uuid> ids;
    for (const auto& binding : set.quickActions) {
        if (!ids.insert(binding.id).second) {
            return false;
        }
    }
    return true;
}

} // namespace

HotKeyManager::LogSink HotKeyManager::diagnosticLog() {
    return [](DiagnosticLogLevel level, std::string_view message) {
        DiagnosticLogger::log(level, DiagnosticLogCategory::hotkey, message);
    };
}

HotKeyManager::HotKeyManager(HotKeyAssignmentSet assignments, Actions actions,
                             std::shared_ptr<GlobalHotKeyBackend> backend, const ShortcutRecordingState& recordingState,
                             LogSink log)
    : assignments_(std::move(assignments)),
      actions_(std::move(actions)),
      backend_(std::move(backend)),
      recordingState_(recordingState),
      log_(std::move(log)),
      self_(std::make_shared<HotKeyManager*>(this)) {}

bool HotKeyManager::start() {
    if (!installHandlerIfNeeded()) {
        return false;
    }
    auto batch = registerAvailable();
    registeredHotKeys_ = std::move(batch.registrations);
    log_(DiagnosticLogLevel::info,
         fmt::format("start registered={} failed={}", registeredHotKeys_.size(), boolText(batch.hasFailure)));
    return true;
}

bool HotKeyManager::update(const HotKeyAssignmentSet& assignments) {
    if (!isAcceptable(assignments)) {
        return false;
    }
    auto previous = std::exchange(assignments_, assignments);
    unregisterAll();
    auto batch = registerAvailable();
    if (batch.hasFailure) {
        unregister(batch.registrations);
        assignments_ = std::move(previous);
        quickActionIDs_.clear();
        if (!isSuspended_) {
            registeredHotKeys_ = registerAvailable().registrations;
        }
        log_(DiagnosticLogLevel::error, "update rolled back after register failure");
        return false;
    }
    if (isSuspended_) {
        unregister(batch.registrations);
        quickActionIDs_.clear();
        return true;
    }
    registeredHotKeys_ = std::move(batch.registrations);
    log_(DiagnosticLogLevel::info, fmt::format("update applied registered={}", registeredHotKeys_.size()));
    return true;
}

void HotKeyManager::setSuspended(bool suspended) {
    if (suspended == isSuspended_) {
        return;
    }
    isSuspended_ = suspended;
    if (suspended) {
        unregisterAll();
        log_(DiagnosticLogLevel::info, "suspended for shortcut recording");
        return;
    }
    registeredHotKeys_ = registerAvailable().registrations;
    log_(DiagnosticLogLevel::info,
         fmt::format("resumed after shortcut recording registered={}", registeredHotKeys_.size()));
}

bool HotKeyManager::installHandlerIfNeeded() {
    if (handlerInstalled_) {
        return true;
    }
    std::weak_ptr<HotKeyManager*> weakSelf = self_;
    const int status = backend_->installHandler([weakSelf](std::uint32_t id) {
        if (const auto self = weakSelf.lock()) {
            (*self)->handleHotKey(id);
        }
    });
    log_(status == 0 ? DiagnosticLogLevel::info : DiagnosticLogLevel::error,
         fmt::format("handler install status={}", status));
    handlerInstalled_ = status == 0;
    return handlerInstalled_;
}

HotKeyManager::RegistrationBatch HotKeyManager::registerAvailable() {
    quickActionIDs_.clear();
    struct Entry {
        HotKey key;
        std::uint32_t id;
        std::string name;
    };
    std::vector<Entry> entries;
    for (const auto& slot : fixedSlots) {
        entries.push_back({assignments_.*slot.key, slot.id, std::string(slot.name)});
    }
    // Every binding takes a fresh id, assigned or not, so a press left over from an
    // earlier pass can never reach a different binding.
    for (const auto& binding : assignments_.quickActions) {
        const std::uint32_t id = nextQuickActionID_++;
        quickActionIDs_[id] = binding.id;
        entries.push_back({binding.hotKey, id, binding.title()});
    }

    RegistrationBatch batch;
    std::vector<std::string> failedNames;
    for (const auto& entry : entries) {
        if (!entry.key.isAssigned()) {
            continue;
        }
        if (const auto registration = registerHotKey(entry.key, entry.id, entry.name)) {
            batch.registrations.push_back(*registration);
        } else {
            failedNames.push_back(entry.name);
        }
    }
    if (!failedNames.empty()) {
        batch.hasFailure = true;
        if (onRegistrationFailure) {
            onRegistrationFailure(fmt::format("{}{}", fmt::join(failedNames, "、"), failureSuffix));
        }
    }
    return batch;
}

void HotKeyManager::unregisterAll() {
    unregister(registeredHotKeys_);
    registeredHotKeys_.clear();
    quickActionIDs_.clear();
}

void HotKeyManager::unregister(const std::vector<GlobalHotKeyBackend::Registration>& registrations) {
    for (const auto registration : registrations) {
        backend_->unregisterHotKey(registration);
    }
}

std::optional<GlobalHotKeyBackend::Registration> HotKeyManager::registerHotKey(const HotKey& hotKey, std::uint32_t id,
                                                                               std::string_view name) {
    const auto result = backend_->registerHotKey(hotKey, id);
    log_(result.status == 0 ? DiagnosticLogLevel::info : DiagnosticLogLevel::error,
         fmt::format("register id={} combo={} status={}", name, diagnosticToken(hotKey), result.status));
    if (result.status != 0) {
        return std::nullopt;
    }
    return result.registration;
}

void HotKeyManager::handleHotKey(std::uint32_t id) {
    const bool suppressed = recordingState_.suppressesGlobalActions();
    const auto fixed = std::find_if(std::begin(fixedSlots), std::end(fixedSlots),
                                    [id](const FixedSlot& slot) { return slot.id == id; });
    const std::string logName =
        fixed != std::end(fixedSlots) ? std::string(fixed->logName) : fmt::format("quickAction-{}", id);
    log_(DiagnosticLogLevel::info, fmt::format("pressed id={} suppressed={}", logName, boolText(suppressed)));
    if (suppressed) {
        return;
    }
    const auto call = [](const std::function<void()>& action) {
        if (action) {
            action();
        }
    };
    switch (id) {
    case historyID: return call(actions_.onHistory);
    case todoID: return call(actions_.onTodo);
    case collageID: return call(actions_.onCollage);
    case screenshotID: return call(actions_.onScreenshot);
    case ocrScreenshotID: return call(actions_.onOCRScreenshot);
    default: break;
    }
    const auto mapped = quickActionIDs_.find(id);
    if (mapped == quickActionIDs_.end()) {
        return;
    }
    const auto& bindings = assignments_.quickActions;
    const auto binding = std::find_if(bindings.begin(), bindings.end(),
                                      [&mapped](const QuickActionBinding& b) { return b.id == mapped->second; });
    if (binding != bindings.end() && actions_.onQuickAction) {
        actions_.onQuickAction(*binding);
    }
}

} // namespace tavrilune

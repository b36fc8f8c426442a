#include "app/platform/fake/FakeGlobalHotKeyBackend.h"

#include <algorithm>
#include <utility>

namespace tavrilune {

int FakeGlobalHotKeyBackend::installHandler(std::function<void(std::uint32_t)> onPressed) {
    ++installCalls_;
    if (installStatus == 0) {
        onPressed_ = std::move(onPressed);
    }
    return installStatus;
}

GlobalHotKeyBackend::RegisterResult FakeGlobalHotKeyBackend::registerHotKey(const HotKey& hotKey, std::uint32_t id) {
    ++registerCalls_;
    if (whileRegistering) {
        whileRegistering(hotKey);
    }
    const bool taken = std::any_of(takenByOthers.begin(), takenByOthers.end(),
                                   [&hotKey](const HotKey& other) { return other.conflicts(hotKey); });
    if (taken) {
        return {takenStatus, 0};
    }
    const Registration registration = nextRegistration_++;
    registrations_[registration] = Entry{hotKey, id};
    return {0, registration};
}

void FakeGlobalHotKeyBackend::unregisterHotKey(Registration registration) { registrations_.erase(registration); }

std::vector<FakeGlobalHotKeyBackend::Entry> FakeGlobalHotKeyBackend::registered() const {
    std::vector<Entry> entries;
    for (const auto& [registration, entry] : registrations_) {
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::uint32_t> FakeGlobalHotKeyBackend::registeredIDs() const {
    std::vector<std::uint32_t> ids;
    for (const auto& [registration, entry] : registrations_) {
        ids.push_back(entry.id);
    }
    return ids;
}

void FakeGlobalHotKeyBackend::deliverPresses() {
    auto presses = std::exchange(pending_, {});
    for (const auto id : presses) {
        if (onPressed_) {
            onPressed_(id);
        }
    }
}

} // namespace tavrilune

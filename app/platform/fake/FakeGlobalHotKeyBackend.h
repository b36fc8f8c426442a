#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "app/platform/GlobalHotKeyBackend.h"

namespace tavrilune {

// Global hot keys for tests: keeps the registrations in a table, refuses chosen
// combinations, and holds presses until the test delivers them, as the real system
// hands them over only after the call that saw them has returned.
class FakeGlobalHotKeyBackend final : public GlobalHotKeyBackend {
public:
    struct Entry {
        HotKey hotKey;
        std::uint32_t id = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    int installHandler(std::function<void(std::uint32_t id)> onPressed) override;
    RegisterResult registerHotKey(const HotKey& hotKey, std::uint32_t id) override;
    void unregisterHotKey(Registration registration) override;

    // What installHandler answers.
    int installStatus = 0;
    // Combinations (compared by key code and the four modifier bits) that another
    // application holds, and the status their registration gets.
    std::vector<HotKey> takenByOthers;
    int takenStatus = 10;
    // Runs inside every registration call, as code the system calls back meanwhile would.
    std::function<void(const HotKey&)> whileRegistering;

    bool isInstalled() const { return static_cast<bool>(onPressed_); }
    int installCalls() const { return installCalls_; }
    // The registrations in force, in registration order.
    std::vector<Entry> registered() const;
    // Ids in force, in registration order.
    std::vector<std::uint32_t> registeredIDs() const;
    int registerCalls() const { return registerCalls_; }

    // Queues a press of the registration with this id; `deliverPresses` hands them over.
    void press(std::uint32_t id) { pending_.push_back(id); }
    void deliverPresses();

private:
    std::function<void(std::uint32_t)> onPressed_;
    std::map<Registration, Entry> registrations_;
    Registration nextRegistration_ = 1;
    std::vector<std::uint32_t> pending_;
    int installCalls_ = 0;
    int registerCalls_ = 0;
};

} // namespace tavrilune

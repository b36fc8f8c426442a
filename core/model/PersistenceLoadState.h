#pragma once

#include <string>
#include <utility>

namespace tavrilune {

// How loading the stored data at launch went. Two corrupt states are equal when their
// messages are. Header-only so that libraries which only report the state (the
// diagnostics) need not link the model library.
class PersistenceLoadState {
public:
    enum class Kind {
        // The main file was read and decoded.
        loaded,
        // Neither the main file nor the backup exists; an empty database is used.
        missing,
        // The main file was unusable or absent and the backup was read instead.
        recoveredFromBackup,
        // The stored data is damaged or cannot be made safe.
        corrupt,
    };

    static PersistenceLoadState loaded() { return PersistenceLoadState(Kind::loaded); }
    static PersistenceLoadState missing() { return PersistenceLoadState(Kind::missing); }
    static PersistenceLoadState recoveredFromBackup() { return PersistenceLoadState(Kind::recoveredFromBackup); }
    // `message` is shown to the user.
    static PersistenceLoadState corrupt(std::string message) {
        return PersistenceLoadState(Kind::corrupt, std::move(message));
    }

    Kind kind() const { return kind_; }
    // The user-facing message of a corrupt state; empty for the other states.
    const std::string& message() const { return message_; }

    friend bool operator==(const PersistenceLoadState&, const PersistenceLoadState&) = default;

private:
    explicit PersistenceLoadState(Kind kind, std::string message = {}) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

} // namespace tavrilune

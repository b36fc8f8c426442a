#pragma once

#include <stdexcept>
#include <string>

namespace tavrilune {

// A change the store could not write; the specific reason is in persistenceMessage.
class AppStatePersistenceError : public std::runtime_error {
public:
    enum class Case { saveFailed };

    explicit AppStatePersistenceError(Case errorCase = Case::saveFailed);

    static AppStatePersistenceError saveFailed() { return AppStatePersistenceError(Case::saveFailed); }

    Case errorCase() const { return case_; }
    std::string description() const { return what(); }

    friend bool operator==(const AppStatePersistenceError& a, const AppStatePersistenceError& b) {
        return a.case_ == b.case_;
    }

private:
    Case case_;
};

} // namespace tavrilune

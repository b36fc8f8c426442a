#pragma once

#include <cstdint>
#include <stdexcept>

namespace tavrilune {

// A stored form written by a newer version of the program than this one knows how to
// read. It carries the version that was read and has no user-facing sentence: the
// caller words the failure to load.
class PersistentDatabaseError : public std::runtime_error {
public:
    enum class Case { unsupportedSchemaVersion };

    static PersistentDatabaseError unsupportedSchemaVersion(std::int64_t version);

    Case errorCase() const { return Case::unsupportedSchemaVersion; }
    std::int64_t version() const { return version_; }

    friend bool operator==(const PersistentDatabaseError& a, const PersistentDatabaseError& b) {
        return a.version_ == b.version_;
    }

private:
    explicit PersistentDatabaseError(std::int64_t version);

    std::int64_t version_;
};

} // namespace tavrilune

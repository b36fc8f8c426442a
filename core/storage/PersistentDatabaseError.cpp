#include "core/storage/PersistentDatabaseError.h"

#include <fmt/format.h>

namespace tavrilune {

PersistentDatabaseError::PersistentDatabaseError(std::int64_t version)
    : std::runtime_error(fmt::format("unsupported schema version {}", version)), version_(version) {}

PersistentDatabaseError PersistentDatabaseError::unsupportedSchemaVersion(std::int64_t version) {
    return PersistentDatabaseError(version);
}

} // namespace tavrilune

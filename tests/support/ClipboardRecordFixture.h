#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/model/ClipboardRecord.h"

namespace tavrilune::testing {

// A record for tests and benchmarks. Without a hash, one is derived from the visible
// fields: "<kind>:<preview>:<text>:<urlString>:<imagePath>", absent values empty.
inline ClipboardRecord recordFixture(Uuid id, ClipboardKind kind, std::string preview,
                                     std::optional<std::string> text = std::nullopt,
                                     std::optional<std::string> urlString = std::nullopt,
                                     std::optional<std::string> imagePath = std::nullopt,
                                     std::optional<std::string> sourceApplicationName = std::nullopt,
                                     std::optional<std::string> sourceApplicationBundleIdentifier = std::nullopt,
                                     std::optional<std::string> contentHash = std::nullopt, Date createdAt = Date{},
                                     std::optional<Date> lastUsedAt = std::nullopt,
                                     std::optional<Date> favoritedAt = std::nullopt) {
    std::string hash;
    if (contentHash) {
        hash = std::move(*contentHash);
    } else {
        hash.append(rawValue(kind)).append(":").append(preview);
        hash.append(":").append(text.value_or(""));
        hash.append(":").append(urlString.value_or(""));
        hash.append(":").append(imagePath.value_or(""));
    }
    return ClipboardRecord{id,
                           kind,
                           std::move(preview),
                           std::move(text),
                           std::move(urlString),
                           std::move(imagePath),
                           std::move(sourceApplicationName),
                           std::move(sourceApplicationBundleIdentifier),
                           std::move(hash),
                           createdAt,
                           lastUsedAt,
                           favoritedAt};
}

} // namespace tavrilune::testing

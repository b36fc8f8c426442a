#pragma once

#include <string>
#include <string_view>

#include "core/storage/PersistentModels.h"

// Stored absolute paths that still point into the support folder of the program's
// former name, rewritten to point into the current one. Only the stored image paths of
// records and QR codes and the collage background image are paths the program itself
// made; texts and links may merely mention such a folder and are left alone.
namespace tavrilune::SupportPathMigration {

inline constexpr std::string_view legacySupportFolderName = "Oberlinth";
inline constexpr std::string_view modernSupportFolderName = "Tavrilune";

// Every occurrence of "/Application Support/Oberlinth/", matched literally and with its
// letter case, becomes "/Application Support/Tavrilune/"; any other path is returned
// as given.
std::string rewriteAbsolutePath(std::string_view path);

// Rewrites the record image paths, the QR-code image paths and the collage background
// image path in place. True when at least one of them changed.
bool migrateStoredPaths(PersistentDatabase& database);

} // namespace tavrilune::SupportPathMigration

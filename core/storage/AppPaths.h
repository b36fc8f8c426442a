#pragma once

#include <filesystem>

#include "core/support/FileSystem.h"

// Where the program keeps its own files: one per-user support folder,
// $XDG_DATA_HOME/Tavrilune (~/.local/share/Tavrilune by default). Earlier versions
// used "Oberlinth" beside it; whenever the location is asked for while the support
// folder holds no database, what is left of that folder is moved over. Nothing is
// cached, so every caller, on any thread, sees the folder as it is now.
namespace tavrilune::AppPaths {

// The support folder of this user. Never fails; never creates the folder except as
// the destination of moving the legacy folder into place.
std::filesystem::path supportDirectory();

// The same under `baseDirectory` (the data home) with the given file system. Every
// file-system error of the move is swallowed: the worst outcome is a move retried on
// the next call.
std::filesystem::path supportDirectory(const std::filesystem::path& baseDirectory, FileSystem& fileSystem);

} // namespace tavrilune::AppPaths

#pragma once

#include <filesystem>

#include "core/support/Date.h"
#include "core/support/FileSystem.h"

// The private folder of a recording's temporary files ("Tavrilune-Record-…" MP4s,
// "Tavrilune-GIF-…" frame spools): under the user's cache folder rather than /tmp, which
// other users share, is often a small tmpfs and would make installing into ~/Videos a
// copy instead of a rename.
namespace tavrilune::ScreenRecordTemporaryFolder {

// $XDG_CACHE_HOME/Tavrilune/tmp (normally ~/.cache/Tavrilune/tmp).
std::filesystem::path defaultPath();

// Creates `folder` (0700, parents too) or tightens an existing one to 0700, and returns
// it. Throws FileSystemError, with ELOOP when it is a symbolic link and EACCES when
// another user owns it.
std::filesystem::path prepare(FileSystem& files, const std::filesystem::path& folder);

// Entries older than this are left-overs: a crash's, or files whose messages are stale.
inline constexpr double kStaleAge = 10 * 24 * 60 * 60;

// Removes the entries directly in `folder` named "Tavrilune-…" and last modified more
// than kStaleAge before `now`: folders with their contents, links as links. The folder
// is opened without following a link and must be this user's own (see
// openPrivateFolder); everything is removed relative to it. Anything that cannot be
// removed stays. Answers why the folder was refused (a link, not a folder, another
// user's, unreadable); nothing when it was swept or does not exist.
std::optional<FileSystemError> sweep(FileSystem& files, const std::filesystem::path& folder, Date now);

} // namespace tavrilune::ScreenRecordTemporaryFolder

#pragma once

#include <filesystem>

// The per-user base folders of the XDG base-directory layout. A variable that is unset,
// empty or relative is ignored, as the layout asks, and the default under the home
// folder is used instead.
namespace tavrilune::XdgBaseDirectories {

// $HOME, else the password database's entry for the real user, else "/".
std::filesystem::path home();
// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path dataHome();
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path configHome();
// $XDG_CACHE_HOME, else ~/.cache.
std::filesystem::path cacheHome();

} // namespace tavrilune::XdgBaseDirectories

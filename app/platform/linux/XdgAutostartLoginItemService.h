#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/platform/LoginItemService.h"
#include "core/support/FileSystem.h"

namespace tavrilune {

// The login item as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/local.tavrilune.desktop,
// that starts this very executable. The entry's place is looked up on every call, so a
// changed environment is followed.
class XdgAutostartLoginItemService final : public LoginItemService {
public:
    static constexpr std::string_view entryID = "local.tavrilune";

    explicit XdgAutostartLoginItemService(std::shared_ptr<FileSystem> fileSystem = std::make_shared<PosixFileSystem>());

    static std::filesystem::path entryPath();

    // Enabled while the entry exists and neither hides itself nor is switched off for
    // GNOME sessions; otherwise not registered.
    LaunchAtLoginStatus status() override;
    // Writes the entry atomically (0644, as desktop sessions expect to read it) or removes
    // it; an entry that is a symbolic link is left alone and refused.
    void setEnabled(bool enabled) override;

    // The entry's text for a program at `program`.
    static std::string desktopEntry(const std::filesystem::path& program);
    // `program` as the Exec value: one quoted argument with the quoting characters
    // escaped, "%" doubled so that no field code is read into it, then escaped once more
    // as a key-file string.
    static std::string execValue(const std::filesystem::path& program);
    // Whether the entry's text leaves it switched on.
    static bool isEnabledEntry(std::string_view content);

private:
    std::shared_ptr<FileSystem> fileSystem_;
};

} // namespace tavrilune

#pragma once

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Desktop entries (.desktop files) of installed applications, as the freedesktop menu
// and icon rules find them. Plain file reads; any thread.
namespace tavrilune {

struct DesktopEntry {
    // Name[zh_CN], else Name.
    std::optional<std::string> name;
    // An icon name in the icon theme, or an absolute file path.
    std::optional<std::string> icon;
    std::optional<std::string> startupWMClass;

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

namespace DesktopEntries {

// $XDG_DATA_HOME (else ~/.local/share), then $XDG_DATA_DIRS (else /usr/local/share
// and /usr/share).
std::vector<std::filesystem::path> xdgDataDirectories();

// A line, key or value of a desktop entry (or of an icon theme's index) without the
// spaces, tabs and carriage return around it.
std::string_view trimmedBlanks(std::string_view text);

// The [Desktop Entry] group of a .desktop file's text.
DesktopEntry parse(std::string_view text);

} // namespace DesktopEntries

// Every desktop entry of the data folders, read once when made: lookups after that touch
// no file. Made on any thread; const afterwards, so any thread may look up.
class DesktopEntryIndex {
public:
    explicit DesktopEntryIndex(const std::vector<std::filesystem::path>& dataDirectories);

    // The index, as a thread of its own reads it: a data folder may sit on a slow disk.
    // The program reads it once and hands it to every part that names or draws an
    // application.
    using Reading = std::shared_future<std::shared_ptr<const DesktopEntryIndex>>;
    static Reading readInBackground(std::vector<std::filesystem::path> dataDirectories);

    // The entry of an application identity: applications/<id>.desktop in the data
    // folders in order, then the same lower-cased, else the first entry whose
    // StartupWMClass equals the identity ignoring case.
    std::optional<DesktopEntry> find(const std::string& identity) const;

private:
    // A data folder's entries by file name without ".desktop", in name order: the same
    // entry wins a class lookup every time, whatever the directory's order.
    using Folder = std::map<std::string, DesktopEntry>;
    std::vector<Folder> folders_;
};

} // namespace tavrilune

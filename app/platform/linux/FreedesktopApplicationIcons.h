#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/ApplicationIcons.h"
#include "app/platform/linux/DesktopEntries.h"

namespace tavrilune {

// Icons as the freedesktop icon-theme rules find them: the desktop entry's Icon= as a
// file path or a name looked up in the theme, the themes it inherits, hicolor, then
// /usr/share/pixmaps. PNG and XPM through QImageReader, SVG through QSvgRenderer; the
// theme's index files are read once. Any thread, a lookup waiting until the desktop
// entries are read; never touches QIcon.
class FreedesktopApplicationIcons final : public ApplicationIcons {
public:
    // `themeName` is the desktop's icon theme (read on the main thread by the caller).
    // `desktopEntries` are those of `dataDirectories`; without them they are read here.
    FreedesktopApplicationIcons(
        std::string themeName,
        std::vector<std::filesystem::path> dataDirectories = DesktopEntries::xdgDataDirectories(),
        DesktopEntryIndex::Reading desktopEntries = {});

    QImage applicationIcon(const std::string& identity, int pixelSize) override;
    QImage themedIcon(const QString& iconName, int pixelSize) override;

    // An icon file drawn to fit `pixelSize` square; null when it cannot be read.
    static QImage loadIconFile(const QString& path, int pixelSize);

private:
    struct ThemeDirectory {
        std::string path;
        int size = 0;
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;
        enum class Type { fixed, scalable, threshold } type = Type::threshold;
    };
    struct Theme {
        std::vector<ThemeDirectory> directories;
        std::vector<std::string> inherits;
    };

    std::optional<std::filesystem::path> findIconFile(const std::string& name, int pixelSize);
    std::optional<std::filesystem::path> findInTheme(const Theme& theme, const std::string& themeName,
                                                     const std::string& name, int pixelSize);
    const std::optional<Theme>& theme(const std::string& name);
    std::vector<std::string> themeChain();

    std::string themeName_;
    std::vector<std::filesystem::path> iconRoots_;
    std::mutex mutex_;
    DesktopEntryIndex::Reading desktopEntries_;
    std::map<std::string, std::optional<Theme>> themes_;
};

} // namespace tavrilune

#pragma once

#include <QImage>
#include <QString>
#include <string>

namespace tavrilune {

// Icons of installed applications and of file types, from the desktop's icon theme.
// Lookups read files and may take a while: call them off the main thread. A miss is a
// null image; nothing is remembered here.
class ApplicationIcons {
public:
    virtual ~ApplicationIcons() = default;
    // The icon of the application with this identity (its desktop-file id or window
    // class), `pixelSize` square.
    virtual QImage applicationIcon(const std::string& identity, int pixelSize) = 0;
    // An icon of the theme by name ("application-pdf"), `pixelSize` square.
    virtual QImage themedIcon(const QString& iconName, int pixelSize) = 0;
};

} // namespace tavrilune

#pragma once

#include <functional>

#include <QDBusConnection>

#include "app/platform/FileReveal.h"

namespace tavrilune {

// Asks the session's file manager over D-Bus (org.freedesktop.FileManager1.ShowItems);
// when none answers, opens the item's folder with the desktop's default handler. Returns
// at once: the answer is awaited on the event loop.
class FreedesktopFileReveal final : public FileReveal {
public:
    using FolderOpener = std::function<void(const std::filesystem::path& folder)>;

    static constexpr int callTimeoutMilliseconds = 2000;

    // `openFolder` defaults to xdg-open.
    explicit FreedesktopFileReveal(QDBusConnection connection = QDBusConnection::sessionBus(),
                                   FolderOpener openFolder = {});

    void reveal(const std::filesystem::path& item) override;

private:
    QDBusConnection connection_;
    FolderOpener openFolder_;
};

} // namespace tavrilune

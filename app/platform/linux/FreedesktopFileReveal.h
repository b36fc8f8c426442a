#pragma once

#include <functional>

#include <QDBusConnection>

#include "app/platform/FileReveal.h"

namespace tavrilune {

// Asks the session's file manager over D-Bus (org.freedesktop.FileManager1.ShowItems);
// when none answers, opens the item's folder with the desktop's default handler. Returns
// at once: the answers are awaited on the event loop, the folder opener's for as long as
// it runs, so that a failure it reports late is still the answer.
class FreedesktopFileReveal final : public FileReveal {
public:
    // Opens the folder and says, as a reveal's completion does, whether it was shown.
    using FolderOpener = std::function<void(const std::filesystem::path& folder, Completion done)>;

    static constexpr int callTimeoutMilliseconds = 2000;

    // `openFolder` defaults to xdg-open.
    explicit FreedesktopFileReveal(QDBusConnection connection = QDBusConnection::sessionBus(),
                                   FolderOpener openFolder = {});

    void reveal(const std::filesystem::path& item, Completion completion) override;

private:
    QDBusConnection connection_;
    FolderOpener openFolder_;
};

} // namespace tavrilune

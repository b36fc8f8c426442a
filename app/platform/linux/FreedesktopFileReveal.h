#pragma once

#include "app/platform/FileReveal.h"

namespace tavrilune {

// Asks the session's file manager over D-Bus (org.freedesktop.FileManager1.ShowItems);
// when none answers, opens the item's folder with the desktop's default handler.
class FreedesktopFileReveal final : public FileReveal {
public:
    void reveal(const std::filesystem::path& item) override;
};

} // namespace tavrilune

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clipboard/Pasteboard.h"

class QMimeData;

namespace tavrilune::PasteboardMimeData {

// Where a representation goes in the QMimeData that Qt serves on X11 (the clipboard and
// drags alike): the format Qt maps the requested target back to, or nothing for targets
// Qt derives itself.
std::optional<std::string> mimeFormat(std::string_view type);

// The items as one data set: each format once, the first item's first.
std::unique_ptr<QMimeData> mimeData(const std::vector<PasteboardItem>& items);

} // namespace tavrilune::PasteboardMimeData

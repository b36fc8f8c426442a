#pragma once

#include <optional>
#include <string>

#include "core/model/ClipboardRecord.h"

namespace tavrilune {

// The record's link when it parses as a URL under strict rules and names a scheme; it
// is then safe to hand to a todo or to the desktop's URL handler.
std::optional<std::string> recordLink(const ClipboardRecord& record);

} // namespace tavrilune

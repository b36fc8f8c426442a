#pragma once

#include <string>

#include "core/model/ClipboardRecord.h"
#include "core/support/Date.h"

namespace tavrilune {

// The size shown on a history card: "<n> 个字符" for text and links (user-perceived
// characters of the full text, or of the preview when there is no text), "图片" for
// images, "<n> 个项目" for file lists.
std::string panelCharacterCountText(const ClipboardRecord& record);

// How long ago `date` was at `now`: "刚刚" under a minute (and for dates in the
// future), then whole minutes, hours and days ("3 分钟前", "400 天前").
std::string panelRelativeAge(Date date, Date now);

} // namespace tavrilune

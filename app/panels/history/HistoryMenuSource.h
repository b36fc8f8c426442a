#pragma once

#include <vector>

#include <QString>

#include "app/panels/history/HistoryMenuEntry.h"

namespace tavrilune {

// Where a mouse surface finds the entries of its context menu: asked on every right
// press, with the key the surface was given. An empty list shows no menu. Implemented by
// QObjects, which the surface takes as a plain object property.
class HistoryMenuSource {
public:
    virtual ~HistoryMenuSource() = default;
    virtual std::vector<HistoryMenuEntry> contextMenuItems(const QString& key) = 0;
};

} // namespace tavrilune

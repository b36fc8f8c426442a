#pragma once

#include <cstdint>
#include <vector>

#include "core/model/HistoryQuery.h"
#include "core/model/QRCodeRecord.h"
#include "core/model/TodoItem.h"
#include "core/settings/AppSettings.h"

namespace tavrilune {

// Everything the application needs from the database at start-up, read at once.
struct SQLiteLoadResult {
    AppSettings settings = AppSettings::defaults();
    HistoryPage historyPage;
    // Newest first.
    std::vector<TodoItem> todos;
    // Newest first.
    std::vector<QRCodeRecord> qrCodes;
    HistoryUsage usage;
    // The store's revision at the time of the load.
    std::int64_t changeCount = 0;

    friend bool operator==(const SQLiteLoadResult&, const SQLiteLoadResult&) = default;
};

} // namespace tavrilune

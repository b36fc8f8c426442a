// Rows another program, an older version or a damaged disk left in a sound database:
// fuzzed cells of any storage class in the records, todos, QR codes, folders, settings and
// metadata tables. Every read of the start-up and the panels (the first page and the
// pages after it, searches, totals, todos, QR codes, folders, the budget preview) returns
// or fails with the store's documented errors, and a page never holds more than asked.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/PersistentDatabaseError.h"
#include "core/storage/SQLiteDatabaseError.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/FileSystem.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "fuzz/support/FuzzFiles.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::isDocumented;
using tavrilune::fuzz::require;

namespace {

struct Table {
    const char* name;
    int columns;
};

constexpr std::array<Table, 7> kTables = {{{"clipboard_records", 15},
                                           {"todos", 10},
                                           {"qr_codes", 5},
                                           {"clipboard_groups", 5},
                                           {"clipboard_group_members", 3},
                                           {"settings", 3},
                                           {"metadata", 2}}};

struct Folder {
    std::filesystem::path images = fuzz::scratchFolder() / "Images";
    std::filesystem::path qrCodes = fuzz::scratchFolder() / "QRCodes";
    std::filesystem::path sound = fuzz::scratchFolder() / "sound.sqlite3";
    std::filesystem::path database = fuzz::scratchFolder() / "database.sqlite3";
    PosixFileSystem files;
    ManualClock clock;
    SequentialUuidSource uuids;

    // The empty database the program makes, once per process; each run starts from a copy.
    Folder() {
        SQLiteDatabaseStore store(sound, images, qrCodes, files, clock, uuids);
        store.open();
        store.close();
    }
};

Folder& folder() {
    static Folder instance;
    return instance;
}

SQLiteBinding cell(FuzzInput& input) {
    switch (input.byte() % 5) {
    case 0: return SQLiteBinding::optionalText(std::nullopt);
    case 1: return SQLiteBinding::int64(static_cast<std::int64_t>(input.integer()));
    case 2: return SQLiteBinding::doubleValue(input.number());
    case 3: return SQLiteBinding::text(input.text());
    default: return SQLiteBinding::blob(input.sizedBytes());
    }
}

void insertRows(SQLiteDatabaseStore& store, FuzzInput& input) {
    while (!input.empty()) {
        const Table& table = kTables[input.byte() % kTables.size()];
        std::vector<SQLiteBinding> cells;
        std::string placeholders;
        for (int column = 0; column < table.columns; ++column) {
            cells.push_back(cell(input));
            placeholders += column == 0 ? "?" : ", ?";
        }
        try {
            store.execute(std::string("INSERT OR REPLACE INTO ") + table.name + " VALUES (" + placeholders + ")",
                          cells);
        } catch (const SQLiteDatabaseError&) {
            // A constraint refused the row; the others still go in.
        }
    }
}

template <typename Read>
void read(Read read) {
    try {
        read();
    } catch (...) {
        isDocumented<SQLiteDatabaseError, JsonDecodingError, PersistentDatabaseError>(std::current_exception());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Folder& shared = folder();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ignored;
        std::filesystem::remove(shared.database.string() + suffix, ignored);
    }
    shared.files.copyFile(shared.sound, shared.database, 0600);
    SQLiteDatabaseStore store(shared.database, shared.images, shared.qrCodes, shared.files, shared.clock, shared.uuids);
    store.open();
    FuzzInput input(data, size);
    HistoryQuery query;
    query.limit = 1 + input.byte() % 4;
    query.kind = allHistoryQueryKinds()[input.byte() % allHistoryQueryKinds().size()];
    query.favoritesOnly = input.flag();
    query.excludingFolderMembers = input.flag();
    const std::string search = input.text();
    insertRows(store, input);

    read([&] { store.load(query); });
    read([&] {
        std::optional<HistoryCursor> cursor;
        for (int page = 0; page < 8; ++page) {
            HistoryQuery next = query;
            next.cursor = cursor;
            const HistoryPage result = store.fetchHistoryPage(next);
            require(std::ssize(result.records) <= query.limit, "a page holds at most the records asked for");
            if (!result.hasMore || !result.nextCursor) {
                break;
            }
            cursor = result.nextCursor;
        }
    });
    read([&] {
        HistoryQuery searched = query;
        searched.query = search;
        store.fetchHistoryPage(searched);
    });
    read([&] { store.fetchUsage(); });
    read([&] { store.fetchTodos(); });
    read([&] { store.fetchQRCodes(); });
    read([&] { store.fetchGroups(); });
    read([&] { store.previewCleanup(ClipboardHistoryLimits::defaults()); });
    read([&] { store.loadSettings(); });
    store.close();
    return 0;
}

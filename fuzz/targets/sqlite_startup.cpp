// Start-up over a damaged database: fuzzed bytes as "database.sqlite3" (with, as the
// first byte says, a backup, a write-ahead log and a JSON database beside it). The
// start-up must end in open, recover, quarantine or refuse: the database opened, the
// backup copied in with the damaged file kept under its corrupt name, the damaged file
// moved to its quarantine name (with what it still holds salvaged into a new database),
// or every file left byte for byte. A start-up that ends corrupt refuses writes and
// leaves the files as they are. No check copy stays behind.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "fuzz/support/FuzzFiles.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/StartupFolder.h"

using namespace tavrilune;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::require;
using Files = std::map<std::string, std::string>;

namespace {

bool keptUnder(const Files& files, std::string_view suffix, const std::string& bytes) {
    for (const auto& [name, contents] : files) {
        if (name.starts_with("database.") && name.ends_with(suffix) && contents == bytes) {
            return true;
        }
    }
    return false;
}

bool holds(const Files& files, const std::string& name, const std::string& bytes) {
    const auto found = files.find(name);
    return found != files.end() && found->second == bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t beside = input.byte();
    const auto piece = [&input] {
        const std::vector<std::uint8_t> bytes = input.sizedBytes();
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string database = piece();
    const std::optional<std::string> backup = (beside & 1) ? std::optional(piece()) : std::nullopt;
    const std::optional<std::string> log = (beside & 2) ? std::optional(piece()) : std::nullopt;
    const std::optional<std::string> json = (beside & 4) ? std::optional(input.restText()) : std::nullopt;

    fuzz::StartupFolder folder;
    fuzz::writeFile(folder.file("database.sqlite3"), database);
    if (backup) {
        fuzz::writeFile(folder.file("database.sqlite3.bak"), *backup);
    }
    if (log) {
        fuzz::writeFile(folder.file("database.sqlite3-wal"), *log);
    }
    if (json) {
        fuzz::writeFile(folder.file("database.json"), *json);
    }

    DatabasePersistenceCoordinator& coordinator = folder.coordinator();
    const PersistenceSnapshot snapshot = coordinator.load();
    const PersistenceLoadState::Kind kind = snapshot.loadState.kind();
    const bool usingSQLite = coordinator.isUsingSQLite();
    if (kind == PersistenceLoadState::Kind::corrupt) {
        try {
            coordinator.saveSettings(AppSettings::defaults());
            fuzz::fail("a start-up that ends corrupt refuses writes");
        } catch (const SQLiteDatabaseError&) {
        }
    }
    // The files are read only once no connection of this process is open on them: a
    // descriptor of our own on the live database would release SQLite's locks.
    coordinator.forceClose();
    const Files files = folder.files();
    for (const auto& [name, contents] : files) {
        require(name.find("backup-check-") == std::string::npos && name.find(".migrating-") == std::string::npos &&
                    name.find(".salvaging-") == std::string::npos,
                "no check copy or half-made database stays behind");
    }
    const bool quarantined = keptUnder(files, ".corrupt.sqlite3", database);
    if (usingSQLite && kind == PersistenceLoadState::Kind::loaded) {
        if (quarantined) {
            // Salvaged: the damaged file kept whole, what it still held in a new database.
            require(files.contains("database.sqlite3"), "a salvaged database is in place");
            if (backup) {
                require(holds(files, "database.sqlite3.bak", *backup) ||
                            keptUnder(files, ".corrupt.sqlite3.bak", *backup),
                        "a backup that was not used is kept");
            }
        }
        return 0; // opened, or salvaged
    }
    if (usingSQLite && kind == PersistenceLoadState::Kind::recoveredFromBackup) {
        require(quarantined, "a recovered database keeps the damaged file aside");
        require(files.contains("database.sqlite3"), "a recovered database is in place");
        return 0;
    }
    // Closing the last connection folds a log it could read into the file; only a store
    // that was opened had one.
    require(holds(files, "database.sqlite3", database) || quarantined || (usingSQLite && log),
            "the database is left as it was or kept under its quarantine name");
    if (backup) {
        require(holds(files, "database.sqlite3.bak", *backup), "an unused backup is never touched");
    }
    if (json) {
        require(holds(files, "database.json", *json), "the JSON database is never written");
    }
    return 0;
}

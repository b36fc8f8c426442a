// The first start after an update: a fuzzed "database.json" (with, as the first byte
// says, a fuzzed backup beside it, kept read-only as an archive, and the image and QR
// files its records may name) and no SQLite database. The start-up migrates it, keeps
// using JSON, or refuses, and in every case the JSON files keep their bytes: in place,
// or the damaged main file under its corrupt name. A migration that succeeds holds
// exactly the document's records, todos and QR codes and leaves the JSON read-only; one
// that does not leaves no database for the next launch to open.

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "core/storage/PersistentModels.h"
#include "fuzz/support/FuzzFiles.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/StartupFolder.h"

using namespace tavrilune;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::require;
using Files = std::map<std::string, std::string>;

namespace {

std::optional<PersistentDatabase> decoded(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    try {
        return PersistentDatabase::decode(*text);
    } catch (...) {
        return std::nullopt;
    }
}

bool isReadOnly(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const std::string main = input.text();
    const std::optional<std::string> backup = (flags & 1) ? std::optional(input.restText()) : std::nullopt;

    fuzz::StartupFolder folder;
    const auto readOnly = (flags & 2) ? std::filesystem::perms::owner_read
                                      : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    fuzz::writeFile(folder.file("database.json"), main, readOnly);
    if (backup) {
        fuzz::writeFile(folder.file("database.json.bak"), *backup);
    }
    if (flags & 4) {
        std::filesystem::create_directories(folder.file("Images"));
        std::filesystem::create_directories(folder.file("QRCodes"));
        fuzz::writeFile(folder.file("Images") / "picture.png", std::string_view("image"));
        fuzz::writeFile(folder.file("QRCodes") / "code.png", std::string_view("code"));
    }

    DatabasePersistenceCoordinator& coordinator = folder.coordinator();
    const PersistenceSnapshot snapshot = coordinator.load();
    const bool usingSQLite = coordinator.isUsingSQLite();
    std::optional<PersistentDatabase> document = decoded(main);
    if (!document) {
        document = decoded(backup);
    }
    const bool holdsTheDocument = usingSQLite && document &&
                                  coordinator.verifyCounts(std::ssize(document->records), std::ssize(document->todos),
                                                           std::ssize(document->qrCodes));
    // The files are read only once no connection of this process is open on them: a
    // descriptor of our own on the live database would release SQLite's locks.
    coordinator.forceClose();
    const Files files = folder.files();
    bool mainKept = false;
    for (const auto& [name, contents] : files) {
        require(name.find(".migrating-") == std::string::npos, "no half-made database stays behind");
        mainKept = mainKept || ((name == "database.json" || name.ends_with(".corrupt.json")) && contents == main);
    }
    require(mainKept, "the JSON database keeps its bytes, in place or under its corrupt name");
    if (backup) {
        require(files.contains("database.json.bak") && files.at("database.json.bak") == *backup,
                "the JSON backup keeps its bytes");
    }
    if (!usingSQLite) {
        require(!files.contains("database.sqlite3"), "a migration that fails leaves no database behind");
        return 0;
    }
    require(snapshot.loadState.kind() == PersistenceLoadState::Kind::loaded, "a migrated database is loaded");
    require(document.has_value(), "only a readable document is migrated");
    require(holdsTheDocument, "the database holds exactly what the document held");
    for (const char* name : {"database.json", "database.json.bak"}) {
        require(!files.contains(name) || isReadOnly(folder.file(name)),
                "after a migration the JSON is a read-only archive");
    }
    return 0;
}

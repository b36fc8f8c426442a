#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "core/support/FileSystem.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune::fuzz {

// A fresh support folder for one start-up, and the coordinator the program makes at
// launch over it, on the real file system with a clock and identifiers that stand still.
class StartupFolder {
public:
    StartupFolder()
        : coordinator_(
              path() / "database.json", std::nullopt,
              {[this] { return path(); }, fileSystem_, clock_, uuids_, executor_, std::chrono::milliseconds(0)}) {}

    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path file(std::string_view name) const { return path() / name; }
    DatabasePersistenceCoordinator& coordinator() { return coordinator_; }
    FileSystem& fileSystem() { return fileSystem_; }

    // The regular files directly in the folder, by name, with their bytes. Only once the
    // coordinator is closed: reading the live database through a descriptor of this
    // process would release the locks its connection holds.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> contents;
        for (const auto& entry : std::filesystem::directory_iterator(path())) {
            if (entry.is_regular_file()) {
                contents.emplace(entry.path().filename().string(), readWhole(entry.path()));
            }
        }
        return contents;
    }

private:
    static std::string readWhole(const std::filesystem::path& file) {
        PosixFileSystem files;
        return files.readFile(file);
    }

    tavrilune::testing::TemporaryFolder folder_;
    PosixFileSystem fileSystem_;
    ManualClock clock_;
    SequentialUuidSource uuids_;
    ManualExecutor executor_;
    // Last, so that its queue ends before the services above go.
    DatabasePersistenceCoordinator coordinator_;
};

} // namespace tavrilune::fuzz

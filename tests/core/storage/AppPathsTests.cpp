#include "core/storage/AppPaths.h"

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

class AppPathsTest : public ::testing::Test {
protected:
    AppPathsTest() {
        char pattern[] = "/tmp/tavrilune-paths-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        base = pattern;
    }
    ~AppPathsTest() override { fs::remove_all(base); }

    static void touch(const fs::path& path, const std::string& content = "x") {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << content;
    }
    static std::string read(const fs::path& path) {
        std::ifstream stream(path);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    fs::path supportDirectory() { return AppPaths::supportDirectory(base, files); }

    fs::path base;
    fs::path support() const { return base / "Tavrilune"; }
    fs::path legacy() const { return base / "Oberlinth"; }
    PosixFileSystem files;
};

TEST_F(AppPathsTest, ALegacyFolderIsNeverTouchedOnceTheSupportFolderHasADatabase) {
    for (const char* database : {"database.sqlite3", "database.json"}) {
        fs::remove_all(support());
        touch(support() / database);
        touch(legacy() / "database.json", "legacy");
        for (int call = 0; call < 3; ++call) {
            EXPECT_EQ(supportDirectory(), support());
        }
        EXPECT_EQ(read(legacy() / "database.json"), "legacy") << database;
        EXPECT_FALSE(fs::exists(support() / "Images")) << database;
    }
}

TEST_F(AppPathsTest, AMissingSupportFolderReceivesTheLegacyFolderWhole) {
    touch(legacy() / "database.json", "legacy");
    touch(legacy() / "Images" / "a.png");

    EXPECT_EQ(supportDirectory(), support());

    EXPECT_FALSE(fs::exists(legacy()));
    EXPECT_EQ(read(support() / "database.json"), "legacy");
    EXPECT_TRUE(fs::exists(support() / "Images" / "a.png"));
}

TEST_F(AppPathsTest, AnExistingSupportFolderTakesOnlyTheEntriesItLacks) {
    touch(support() / "Logs" / "app.log", "new");
    touch(legacy() / "database.json", "legacy");
    touch(legacy() / "Images" / "a.png");
    touch(legacy() / "Logs" / "app.log", "old");

    supportDirectory();

    EXPECT_EQ(read(support() / "database.json"), "legacy");
    EXPECT_TRUE(fs::exists(support() / "Images" / "a.png"));
    EXPECT_EQ(read(support() / "Logs" / "app.log"), "new");
    // "Logs" could not move, so the legacy folder stays with it.
    EXPECT_EQ(read(legacy() / "Logs" / "app.log"), "old");
    EXPECT_FALSE(fs::exists(legacy() / "database.json"));
}

TEST_F(AppPathsTest, AnEmptiedLegacyFolderIsRemoved) {
    fs::create_directories(support());
    touch(legacy() / ".hidden");
    supportDirectory();
    EXPECT_TRUE(fs::exists(support() / ".hidden"));
    EXPECT_FALSE(fs::exists(legacy()));
}

TEST_F(AppPathsTest, NothingIsCreatedWhenNeitherFolderExists) {
    const fs::path nested = base / "data";
    EXPECT_EQ(AppPaths::supportDirectory(nested, files), nested / "Tavrilune");
    EXPECT_FALSE(fs::exists(nested));
}

TEST_F(AppPathsTest, TheSupportFolderLiesInTheXDGDataHome) {
    const char* savedDataHome = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> dataHome =
        savedDataHome ? std::optional<std::string>(savedDataHome) : std::nullopt;
    const char* savedHome = std::getenv("HOME");
    const std::optional<std::string> home = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
    ::setenv("XDG_DATA_HOME", base.c_str(), 1);
    EXPECT_EQ(AppPaths::supportDirectory(), support());
    // A relative value is not a data home; the default under the home folder is used.
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", base.c_str(), 1);
    EXPECT_EQ(AppPaths::supportDirectory(), base / ".local/share/Tavrilune");
    for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", dataHome}, std::pair{"HOME", home}}) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
}

} // namespace
} // namespace tavrilune

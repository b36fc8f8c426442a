#include "app/platform/FileUserDefaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/support/FileSystem.h"
#include "core/support/fake/FaultInjectingFileSystem.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

class FileUserDefaultsTest : public ::testing::Test {
protected:
    FileUserDefaultsTest() {
        char pattern[] = "/tmp/tavrilune-defaults-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        folder = pattern;
        file = folder / "Tavrilune" / "defaults.json";
    }
    ~FileUserDefaultsTest() override { fs::remove_all(folder); }

    void writeFile(const std::string& content) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << content;
    }
    std::string fileContent() const {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
    fs::path file;
    std::shared_ptr<PosixFileSystem> fileSystem = std::make_shared<PosixFileSystem>();
};

TEST_F(FileUserDefaultsTest, ValuesSurviveARestartInAPrivateFile) {
    {
        FileUserDefaults defaults(file, fileSystem);
        EXPECT_EQ(defaults.string("TavrilunePendingAutoUpdateVersion"), std::nullopt);
        defaults.setString("TavrilunePendingAutoUpdateVersion", "120");
        defaults.setString("TavrilunePendingAutoUpdateDisplayVersion", "1.2 测试");
    }
    struct stat fileStatus {};
    ASSERT_EQ(::stat(file.c_str(), &fileStatus), 0);
    EXPECT_EQ(fileStatus.st_mode & 0777, 0600u);
    struct stat folderStatus {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &folderStatus), 0);
    EXPECT_EQ(folderStatus.st_mode & 0777, 0700u);

    FileUserDefaults reopened(file, fileSystem);
    EXPECT_EQ(reopened.string("TavrilunePendingAutoUpdateDisplayVersion"), "1.2 测试");
    reopened.remove("TavrilunePendingAutoUpdateVersion");
    reopened.remove("TavrilunePendingAutoUpdateDisplayVersion");
    EXPECT_EQ(fileContent(), "{}");
}

TEST_F(FileUserDefaultsTest, DamagedOrForeignContentReadsAsEmptyOrIsSkipped) {
    struct Case {
        const char* content;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {"{\"TavrilunePendingAutoUpdateVersion\":", std::nullopt},
        {"[\"120\"]", std::nullopt},
        {"\xff\xfe", std::nullopt},
        {"{\"TavrilunePendingAutoUpdateVersion\":120,\"other\":\"x\"}", std::nullopt},
        {"{\"TavrilunePendingAutoUpdateVersion\":\"120\",\"other\":[1]}", "120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        writeFile(c.content);
        FileUserDefaults defaults(file, fileSystem);
        EXPECT_EQ(defaults.string("TavrilunePendingAutoUpdateVersion"), c.version);
    }
}

TEST_F(FileUserDefaultsTest, FailedWriteKeepsTheValueForThisRun) {
    FaultInjectingFileSystem failing(*fileSystem);
    failing.failCall("writeAtomically", 1, ENOSPC);
    FileUserDefaults defaults(file, std::shared_ptr<FileSystem>(&failing, [](FileSystem*) {}));
    defaults.setString("TavrilunePendingAutoUpdateVersion", "120");
    EXPECT_EQ(defaults.string("TavrilunePendingAutoUpdateVersion"), "120");
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace tavrilune

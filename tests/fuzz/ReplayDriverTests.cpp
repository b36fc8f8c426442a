// The replay driver that `make test` runs every fuzz target under, tried on a target
// with planted faults: a sanitizer report on one input, an abort (a broken contract) on
// any input holding the byte 0xFF.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TemporaryFolder.h"

extern char** environ;

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

struct Replay {
    bool passed = false;
    std::string errors;
};

Replay replay(const std::vector<std::string>& arguments, const fs::path& errorFile) {
    std::vector<std::string> all{TAVRILUNE_PLANTED_CRASHER};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream stream(errorFile);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0,
            std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>())};
}

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class ReplayDriverTests : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(corpus());
        write(corpus() / "harmless", "hello");
    }
    fs::path corpus() const { return folder_.path() / "corpus"; }
    fs::path crashes() const { return folder_.path() / "crashes"; }
    fs::path errors() const { return folder_.path() / "stderr"; }

    testing::TemporaryFolder folder_;
};

TEST_F(ReplayDriverTests, PassesACorpusThatBreaksNothing) {
    const Replay run = replay({corpus().string()}, errors());
    EXPECT_TRUE(run.passed) << run.errors;
    EXPECT_NE(run.errors.find("1 corpus files and 0 mutations"), std::string::npos) << run.errors;
}

TEST_F(ReplayDriverTests, FailsOnAPlantedCrasherAndKeepsIt) {
    write(corpus() / "planted", "PLANTED");
    const Replay run = replay({"--crash-dir=" + crashes().string(), corpus().string()}, errors());
    EXPECT_FALSE(run.passed);
    EXPECT_NE(run.errors.find("heap-buffer-overflow"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("failed on " + (corpus() / "planted").string()), std::string::npos) << run.errors;
    std::ifstream kept(crashes() / "fuzz_planted_crasher-planted");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), "PLANTED");
}

TEST_F(ReplayDriverTests, SeededMutationsFindTheSameFaultAgainAndKeepTheInput) {
    const std::vector<std::string> arguments{"--runs=2000", "--seed=7", "--crash-dir=" + crashes().string(),
                                             corpus().string()};
    const Replay first = replay(arguments, errors());
    ASSERT_FALSE(first.passed);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(first.errors, match, std::regex("failed on mutation ([0-9]+) of seed 7")))
        << first.errors;
    EXPECT_EQ(first.errors.find("AddressSanitizer"), std::string::npos) << "the abort, not the overflow, ended it";

    const Replay again = replay(arguments, errors());
    EXPECT_FALSE(again.passed);
    EXPECT_NE(again.errors.find(match[0].str()), std::string::npos) << "the same seed fails at the same mutation";

    const fs::path kept = crashes() / ("fuzz_planted_crasher-seed7-run" + match[1].str());
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_FALSE(replay({kept.string()}, errors()).passed) << "the kept input fails on its own";
}

} // namespace
} // namespace tavrilune

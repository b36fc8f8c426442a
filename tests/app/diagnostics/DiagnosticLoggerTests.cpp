#include "app/diagnostics/DiagnosticLogger.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/platform/fake/FakeFileReveal.h"
#include "core/support/fake/ManualClock.h"
#include "tests/support/SmallDisk.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

class DiagnosticLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavrilune-log-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        support = pattern;
        reveal = std::make_shared<FakeFileReveal>();
        logger = std::make_unique<DiagnosticLogger>(support, clock, reveal);
    }
    void TearDown() override {
        logger.reset();
        fs::remove_all(support);
    }

    fs::path current() const { return support / "Logs" / "app.log"; }
    fs::path rotated() const { return support / "Logs" / "app.log.1"; }

    static std::string read(const fs::path& file) {
        std::ifstream stream(file, std::ios::binary);
        std::ostringstream content;
        content << stream.rdbuf();
        return content.str();
    }

    // A message that makes the whole line, line feed included, exactly `bytes` long.
    static std::string messageForLineOf(std::size_t bytes) {
        const std::size_t prefix = std::string("2023-11-14T22:13:20Z INFO  launch ").size();
        return std::string(bytes - prefix - 1, 'x');
    }

    fs::path support;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeFileReveal> reveal;
    std::unique_ptr<DiagnosticLogger> logger;
};

TEST_F(DiagnosticLoggerTest, WritesTimestampOfTheCallNotOfTheWriteToAnOwnerOnlyFile) {
    // Even a process that lets everyone read what it creates keeps the log private.
    const mode_t previousMask = ::umask(0);
    logger->write(DiagnosticLogLevel::warn, DiagnosticLogCategory::paste, "first");
    clock->advance(60);
    logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::paste, "second");
    logger->flush();
    ::umask(previousMask);
    EXPECT_EQ(read(current()), "2023-11-14T22:13:20Z WARN  paste first\n2023-11-14T22:14:20Z INFO  paste second\n");
    struct stat info {};
    ASSERT_EQ(::stat(current().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(DiagnosticLoggerTest, RotatesAtTheLimitKeepingTwoGenerations) {
    fs::create_directories(support / "Logs");
    std::ofstream(current(), std::ios::binary) << std::string(524'000, 'a');
    logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, messageForLineOf(288));
    logger->flush();
    EXPECT_FALSE(fs::exists(rotated()));
    EXPECT_EQ(fs::file_size(current()), 524'288u);

    logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "next");
    logger->flush();
    ASSERT_TRUE(fs::exists(rotated()));
    EXPECT_EQ(fs::file_size(rotated()), 524'288u);
    EXPECT_EQ(read(current()), "2023-11-14T22:13:20Z INFO  launch next\n");

    // A second rotation replaces the older generation rather than adding a third.
    logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, messageForLineOf(524'289));
    logger->flush();
    EXPECT_EQ(fs::file_size(rotated()), 39u);
    EXPECT_EQ(fs::file_size(current()), 524'289u);
    EXPECT_EQ(std::distance(fs::directory_iterator(support / "Logs"), fs::directory_iterator()), 2);
}

TEST_F(DiagnosticLoggerTest, OversizedFirstLineLandsInAnEmptyFile) {
    logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, messageForLineOf(600'000));
    logger->flush();
    EXPECT_EQ(fs::file_size(current()), 600'000u);
    EXPECT_FALSE(fs::exists(rotated()));
}

TEST_F(DiagnosticLoggerTest, LinesAFullDiskRefusesWaitInOrderForRoomAndGoToStandardErrorMeanwhile) {
    testing::SmallDisk disk(support, 64 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here (errno " << disk.error() << ")";
    }
    // A last block the first line fills exactly leaves no room at all once the disk is full.
    logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, messageForLineOf(4096));
    logger->flush();
    disk.fill();

    ::testing::internal::CaptureStderr();
    // Longer than a block, and a line short enough for the room a partial write leaves.
    logger->write(DiagnosticLogLevel::error, DiagnosticLogCategory::persist, std::string(6000, 'x'));
    logger->write(DiagnosticLogLevel::error, DiagnosticLogCategory::persist, "record save failed error=full");
    logger->flush();
    const std::string longLine = "2023-11-14T22:13:20Z ERROR  persist " + std::string(6000, 'x') + "\n";
    const std::string failedLine = "2023-11-14T22:13:20Z ERROR  persist record save failed error=full\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), longLine + failedLine);
    const std::string first = "2023-11-14T22:13:20Z INFO  launch " + messageForLineOf(4096) + "\n";
    EXPECT_TRUE(read(current()) == first) << "a refused line was written in part or out of order";

    disk.drain();
    logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "room again");
    logger->flush();
    EXPECT_TRUE(read(current()) == first + longLine + failedLine + "2023-11-14T22:13:20Z INFO  launch room again\n");
}

TEST_F(DiagnosticLoggerTest, AppLogThatCannotBeOpenedIsLeftAsItIs) {
    // A folder in place of the file cannot be opened for appending; it must survive.
    fs::create_directories(current() / "keep");
    logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "lost");
    logger->flush();
    EXPECT_TRUE(fs::exists(current() / "keep"));
}

TEST_F(DiagnosticLoggerTest, ClearRemovesQueuedLinesAndLaterLinesStartAFreshFile) {
    constexpr int kThreads = 4;
    constexpr int kLinesPerPhase = 200;
    std::atomic<int> threadsPastEarlyPhase{0};
    std::atomic<bool> cleared{false};
    std::atomic<int> linesAfterClear{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&] {
            for (int line = 0; line < kLinesPerPhase; ++line) {
                logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::panel, "early");
            }
            ++threadsPastEarlyPhase;
            // These race with the clear: each lands before it (and is deleted) or after it.
            for (int line = 0; line < kLinesPerPhase; ++line) {
                const bool after = cleared.load();
                logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::panel, "late");
                if (after) {
                    ++linesAfterClear;
                }
            }
        });
    }
    while (threadsPastEarlyPhase.load() < kThreads) {
        std::this_thread::yield();
    }
    logger->clear();
    cleared = true;
    for (auto& thread : threads) {
        thread.join();
    }
    logger->flush();

    std::istringstream lines(fs::exists(current()) ? read(current()) : std::string());
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line, "2023-11-14T22:13:20Z INFO  panel late");
        ++count;
    }
    EXPECT_GE(count, linesAfterClear.load());
    EXPECT_LE(count, kThreads * kLinesPerPhase);
    EXPECT_FALSE(fs::exists(rotated()));
}

TEST_F(DiagnosticLoggerTest, RecreatesTheFolderAndLeavesTheLegacyLogAlone) {
    std::ofstream(support / "launch.log") << "legacy\n";
    logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "one");
    logger->flush();
    fs::remove_all(support / "Logs");
    logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "two");
    EXPECT_EQ(logger->clear(), std::nullopt) << "a rotated log that never existed counts as gone";
    logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "three");
    logger->flush();
    EXPECT_EQ(read(current()), "2023-11-14T22:13:20Z INFO  launch three\n");
    EXPECT_EQ(read(support / "launch.log"), "legacy\n");
}

TEST_F(DiagnosticLoggerTest, ClearingReportsTheRemovalThatFailed) {
    logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "one");
    logger->flush();
    // unlink refuses a folder even to root.
    fs::create_directories(rotated());
    EXPECT_EQ(logger->clear(), EISDIR);
    EXPECT_FALSE(fs::exists(current()));
    EXPECT_TRUE(fs::is_directory(rotated()));
}

TEST_F(DiagnosticLoggerTest, ReadsOnlyValidUtf8AndRevealsTheFolder) {
    std::ofstream(support / "good.txt") << "好\n";
    std::ofstream(support / "bad.txt") << std::string("\xff\xfe", 2);
    EXPECT_EQ(logger->readIfPresent(support / "good.txt"), "好\n");
    EXPECT_EQ(logger->readIfPresent(support / "bad.txt"), std::nullopt);
    EXPECT_EQ(logger->readIfPresent(support / "missing.txt"), std::nullopt);

    logger->revealInFinder({});
    ASSERT_EQ(reveal->revealed.size(), 1u);
    EXPECT_EQ(reveal->revealed.front(), support / "Logs");
    EXPECT_TRUE(fs::is_directory(support / "Logs"));
}

TEST_F(DiagnosticLoggerTest, DestroyingTheLogWritesWhatWasQueued) {
    for (int line = 0; line < 100; ++line) {
        logger->write(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "line");
    }
    logger.reset();
    std::istringstream lines(read(current()));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        ++count;
    }
    EXPECT_EQ(count, 100);
}

} // namespace
} // namespace tavrilune

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/state/AppStateTestSupport.h"
#include "tests/support/SmallDisk.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The support folder on a disk of its own that the test fills up.
class FullDiskTest : public AppStateFixture {
protected:
    std::optional<bool> insertAndSettle(ClipboardPayload payload) {
        auto result =
            started(state->insertClipboardPayload(std::move(payload), std::nullopt, std::nullopt, std::stop_token()));
        settle();
        return *result;
    }

    // The error lines the store logged for the operation, "<operation> failed error=...".
    std::vector<std::string> failuresOf(const std::string& operation) const {
        std::vector<std::string> lines;
        for (const LogLine& line : logLines) {
            if (line.level == DiagnosticLogLevel::error && line.message.starts_with(operation + " failed ")) {
                lines.push_back(line.message);
            }
        }
        return lines;
    }

    SmallDisk disk{support, 2 * 1024 * 1024};
};

TEST_F(FullDiskTest, EachSaveTheFullDiskRefusesIsLoggedAndLosesNothingStoredBeforeOrAfter) {
    if (!disk.mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here (errno " << disk.error() << ")";
    }
    state->load();
    settle();
    ASSERT_TRUE(state->persistenceWritesAllowed());
    ASSERT_EQ(insertAndSettle(ClipboardPayload::text("stored before the disk filled up")), true);

    disk.fill();

    EXPECT_FALSE(state->save());
    EXPECT_EQ(insertAndSettle(ClipboardPayload::text("refused by the full disk")), false);
    EXPECT_EQ(insertAndSettle(ClipboardPayload::image(bytesOf(onePixelPNG()), "png")), false);

    EXPECT_THAT(failuresOf("settings save"),
                ::testing::ElementsAre("settings save failed error=sqlFailed: database or disk is full (sqlite 13)"));
    EXPECT_THAT(failuresOf("record save"),
                ::testing::ElementsAre("record save failed error=sqlFailed: database or disk is full (sqlite 13)"));
    EXPECT_THAT(failuresOf("image save"),
                ::testing::ElementsAre(AllOf(StartsWith("image save failed error=writeAtomically "),
                                             HasSubstr("(errno " + std::to_string(ENOSPC) + ")"))));
    EXPECT_THAT(state->persistenceMessage().value_or(""), StartsWith("保存失败："));
    // A refused record leaves neither a row nor an image file behind.
    ASSERT_EQ(state->records().size(), 1U);
    EXPECT_THAT(namesIn(support / "Images"), ::testing::IsEmpty());

    // With room again, the same kinds of save go through, and a restart opens the
    // database as it was left and finds everything stored before and after.
    disk.drain();
    state->updateSettings([](AppSettings& settings) { settings.theme = AppTheme::paper; });
    EXPECT_TRUE(state->save());
    EXPECT_EQ(insertAndSettle(ClipboardPayload::text("stored once the disk had room")), true);
    state.reset();
    makeState();
    state->load();
    settle();
    ASSERT_TRUE(state->persistenceWritesAllowed());
    std::vector<std::string> texts;
    for (const ClipboardRecord& record : state->records()) {
        texts.push_back(record.text.value_or(""));
    }
    EXPECT_THAT(texts,
                ::testing::UnorderedElementsAre("stored before the disk filled up", "stored once the disk had room"));
    EXPECT_EQ(state->settings().theme, AppTheme::paper);
    // Opened as it was left: no recovery from the backup, no salvage.
    EXPECT_EQ(state->persistenceMessage(), std::nullopt);
}

// Started on a disk with no byte left: SQLite cannot even size its shared memory, which it
// calls an I/O error. The start-up names the full disk, leaves the database as it is, and
// each copy fails for that reason in settings, in the banner of copies and in the log.
TEST_F(FullDiskTest, AStartOnAFullDiskSaysSoAndEachCopyFailsForThatReason) {
    if (!disk.mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here (errno " << disk.error() << ")";
    }
    state->load();
    settle();
    ASSERT_EQ(insertAndSettle(ClipboardPayload::text("stored before the disk filled up")), true);
    state.reset();
    disk.fill();
    makeState();
    state->load();
    settle();

    const std::string sentence = "磁盘空间不足，无法打开 SQLite 数据库，数据库文件未作改动，已停止读写。";
    EXPECT_EQ(state->persistenceLoadState(), PersistenceLoadState::corrupt(sentence));
    EXPECT_EQ(insertAndSettle(ClipboardPayload::text("refused by the full disk")), false);
    EXPECT_EQ(state->persistenceMessage(), "保存失败：" + sentence);
    ASSERT_TRUE(state->clipboardFeedback());
    EXPECT_EQ(state->clipboardFeedback()->message, sentence + "本次记录未写入磁盘。");
    std::vector<std::string> lines;
    for (const LogLine& line : logLines) {
        lines.push_back(line.message);
    }
    EXPECT_THAT(lines,
                ::testing::Contains(StartsWith("load state=corrupt writesAllowed=false reason=diskFull error=")));
    EXPECT_THAT(lines, ::testing::Contains("record save refused state=corrupt reason=diskFull"));

    state.reset();
    disk.drain();
    makeState();
    state->load();
    settle();
    ASSERT_EQ(state->records().size(), 1U);
    EXPECT_EQ(state->records().front().text, std::optional<std::string>("stored before the disk filled up"));
}

TEST_F(FullDiskTest, ACopyOfAStoredImageNeedsNoRoomForItsFileAndMovesItsCardToTheFront) {
    if (!disk.mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here (errno " << disk.error() << ")";
    }
    state->load();
    settle();
    // Larger than what the disk keeps free below, as a photo is.
    const auto pictureOf = [](char fill) {
        return ClipboardPayload::image(bytesOf(onePixelPNG() + std::string(700 * 1024, fill)), "png");
    };
    ASSERT_EQ(insertAndSettle(pictureOf('a')), true);
    clock->advance(1);
    ASSERT_EQ(insertAndSettle(ClipboardPayload::text("copied since")), true);
    const std::vector<std::string> files = namesIn(support / "Images");

    disk.fill(256 * 1024);
    clock->advance(1);
    EXPECT_EQ(insertAndSettle(pictureOf('a')), true);

    ASSERT_EQ(state->records().size(), 2U);
    EXPECT_EQ(state->records().front().kind, ClipboardKind::image);
    EXPECT_EQ(state->records().front().createdAt, clock->now());
    EXPECT_EQ(state->clipboardFeedback(), std::nullopt);
    EXPECT_THAT(failuresOf("image save"), ::testing::IsEmpty());
    EXPECT_EQ(namesIn(support / "Images"), files);

    // A picture that is not stored yet finds no room: the disk is as full as it looks.
    EXPECT_EQ(insertAndSettle(pictureOf('b')), false);
    EXPECT_THAT(failuresOf("image save"), ::testing::ElementsAre(HasSubstr("(errno " + std::to_string(ENOSPC) + ")")));
    EXPECT_EQ(state->records().front().kind, ClipboardKind::image);
}

// Not a byte left: the picture needs no room, but the database's write does, and the
// copy fails the way a refused save does.
TEST_F(FullDiskTest, ACopyOfAStoredImageOnADiskWithNoByteLeftSaysTheSaveFailedAndLogsIt) {
    if (!disk.mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here (errno " << disk.error() << ")";
    }
    state->load();
    settle();
    const ClipboardPayload picture =
        ClipboardPayload::image(bytesOf(onePixelPNG() + std::string(700 * 1024, 'a')), "png");
    ASSERT_EQ(insertAndSettle(picture), true);
    clock->advance(1);
    ASSERT_EQ(insertAndSettle(ClipboardPayload::text("copied since")), true);
    const std::vector<std::string> files = namesIn(support / "Images");

    disk.fill();
    clock->advance(1);
    EXPECT_EQ(insertAndSettle(picture), false);

    EXPECT_EQ(state->persistenceMessage(), "保存失败：SQLite 操作失败：database or disk is full");
    EXPECT_THAT(failuresOf("record save"),
                ::testing::ElementsAre("record save failed error=sqlFailed: database or disk is full (sqlite 13)"));
    EXPECT_EQ(state->clipboardFeedback(), std::nullopt);
    ASSERT_EQ(state->records().size(), 2U);
    EXPECT_EQ(state->records().front().kind, ClipboardKind::text);
    // The picture the stored record names stays.
    EXPECT_EQ(namesIn(support / "Images"), files);
}

} // namespace
} // namespace tavrilune::testing

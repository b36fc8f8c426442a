#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/app/state/AppStateTestSupport.h"
#include "tests/support/ScopedEnvironment.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

using ::testing::StartsWith;

class StateIngestionTest : public AppStateFixture {
protected:
    StateIngestionTest() { useJSONBackend(); }

    std::shared_ptr<std::optional<bool>> insert(ClipboardPayload payload,
                                                std::optional<std::string> source = std::nullopt) {
        return started(
            state->insertClipboardPayload(std::move(payload), std::move(source), std::nullopt, std::stop_token()));
    }

    std::optional<bool> insertAndSettle(ClipboardPayload payload) {
        auto result = insert(std::move(payload));
        settle();
        return *result;
    }

    std::optional<std::string> banner() const {
        return state->clipboardFeedback() ? std::optional(state->clipboardFeedback()->message) : std::nullopt;
    }

    fs::path images() const { return support / "Images"; }
};

TEST_F(StateIngestionTest, ACaptureIsStoredAndTheWindowIsReadBackFromStorage) {
    auto first = insert(ClipboardPayload::text("  hello  "), "编辑器");
    settle();
    ASSERT_EQ(*first, true);
    ASSERT_EQ(state->records().size(), 1u);
    EXPECT_EQ(state->records()[0].text, "hello");
    EXPECT_EQ(state->records()[0].sourceApplicationName, "编辑器");
    EXPECT_EQ(state->historyRevision(), 1u);

    // The same text again merges with the stored record instead of being listed twice.
    EXPECT_EQ(insertAndSettle(ClipboardPayload::text("hello")), true);
    EXPECT_EQ(state->records().size(), 1u);
    EXPECT_EQ(state->historyTotalCount(), 1);
    EXPECT_EQ(state->historyRevision(), 2u);
}

// The window is read back in the job of the write. Panels that ask for another query and
// then for the loaded one again while it runs leave that query in force without a page of
// their own: the window must still show it with the capture.
TEST_F(StateIngestionTest, AQueryChangedBackDuringTheWriteStillShowsTheCapture) {
    useSQLiteBackend(textRecords(3));
    (void)state->refreshHistoryPage(std::nullopt);
    settle();
    ASSERT_EQ(state->records().size(), 3U);

    auto stored = insert(ClipboardPayload::text("captured meanwhile"));
    for (auto& job : std::exchange(detached, {})) {
        job();
    }
    // The preparation's answer: the write and its reads are queued.
    ASSERT_TRUE(executor->runOne());
    HistoryQuery links = AppState::defaultHistoryQuery();
    links.kind = HistoryQuery::Kind::link;
    state->requestHistoryPage(links);
    state->requestHistoryPage(AppState::defaultHistoryQuery());
    settle();

    ASSERT_EQ(*stored, true);
    EXPECT_EQ(state->loadedHistoryQuery(), AppState::defaultHistoryQuery());
    ASSERT_EQ(state->records().size(), 4U);
    EXPECT_EQ(state->records().front().text, "captured meanwhile");
    EXPECT_EQ(state->historyTotalCount(), 4);
    EXPECT_EQ(state->historyUsage().recordCount, 4);
}

// The store keeps what it has read between captures; a commit of another program in
// between must still show in the window a capture reads back, and its cards must act on
// the rows the database holds.
TEST_F(StateIngestionTest, TheWindowReadBackAfterACaptureShowsWhatAnotherProgramCommittedMeanwhile) {
    useSQLiteBackend(textRecords(3));
    ASSERT_EQ(insertAndSettle(ClipboardPayload::text("first capture")), true);
    ASSERT_EQ(state->records().size(), 4U);

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((support / "database.sqlite3").c_str(), &raw), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> otherProgram(raw, sqlite3_close);
    const std::string change =
        fmt::format("UPDATE clipboard_records SET text = 'changed elsewhere', preview = 'changed elsewhere' "
                    "WHERE id = '{}'; DELETE FROM clipboard_records WHERE id = '{}'",
                    uuid(2).uuidString(), uuid(3).uuidString());
    ASSERT_EQ(sqlite3_exec(otherProgram.get(), change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(insertAndSettle(ClipboardPayload::text("second capture")), true);

    std::vector<std::string> texts;
    for (const ClipboardRecord& record : state->records()) {
        texts.push_back(record.text.value_or(""));
    }
    EXPECT_THAT(texts, ::testing::ElementsAre("second capture", "first capture", "text 1", "changed elsewhere"));
    EXPECT_EQ(state->records().back().id, uuid(2));
    EXPECT_EQ(state->historyTotalCount(), 4);
    EXPECT_EQ(state->historyUsage().recordCount, 4);
}

struct SkippedCapture {
    const char* name;
    ClipboardPayload payload;
    std::optional<std::string> banner;
    // The reason of the line that says why the copy was not kept; none for content with
    // nothing to keep.
    std::optional<std::string> reason;
};

class StateSkippedCaptureTest : public StateIngestionTest, public ::testing::WithParamInterface<SkippedCapture> {};

TEST_P(StateSkippedCaptureTest, ShowsItsBannerOrNoneLogsWhyAndStoresNothing) {
    EXPECT_EQ(insertAndSettle(GetParam().payload), false);
    EXPECT_EQ(banner(), GetParam().banner);
    std::vector<std::string> lines;
    if (GetParam().reason) {
        lines.push_back("clipboard capture skipped reason=" + *GetParam().reason + " source=-");
    }
    EXPECT_EQ(messagesOf(DiagnosticLogCategory::paste), lines);
    EXPECT_TRUE(state->records().empty());
    EXPECT_TRUE(namesIn(images()).empty());
    EXPECT_FALSE(fs::exists(support / "database.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateSkippedCaptureTest,
    ::testing::Values(
        SkippedCapture{"BlankText", ClipboardPayload::text(" \n "), std::nullopt, std::nullopt},
        SkippedCapture{"TextOverBudget",
                       ClipboardPayload::text(std::string(ClipboardHistoryLimits::defaultTextItemBytes + 1, 'x')),
                       "文本超过当前单条文本预算，已跳过。", "textTooLarge(maximumBytes: 1048576)"},
        SkippedCapture{"NoFiles", ClipboardPayload::files({}), "无法保存剪贴板内容，请检查磁盘空间和文件权限。",
                       "emptyFiles"},
        SkippedCapture{"UnreadableImage", ClipboardPayload::image(bytesOf("not an image"), "png"),
                       "无法识别剪贴板图片，已跳过。", "invalidImage"},
        SkippedCapture{
            "ImageOverTheStoresBudget",
            ClipboardPayload::image(std::vector<std::uint8_t>(ClipboardHistoryLimits::defaultImageBytes + 1), "png"),
            "图片超过剪贴板历史的大小或像素预算，已跳过。", "imageBudgetExceeded"}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture whose data stops part-way still reads its size: it is kept (its card says
// the picture cannot be shown), and the copy leaves one warning line. A whole one, with
// or without bytes after its end, leaves none.
TEST_F(StateIngestionTest, APictureCutShortIsKeptAndLeavesOneWarningLine) {
    const std::string png = onePixelPNG();
    ASSERT_EQ(insertAndSettle(ClipboardPayload::image(bytesOf(png + "after"), "png")), true);
    EXPECT_THAT(messagesOf(DiagnosticLogCategory::paste), ::testing::IsEmpty());

    const std::string cut = png.substr(0, png.size() - 14);
    ASSERT_EQ(insertAndSettle(ClipboardPayload::image(bytesOf(cut), "png")), true);
    ASSERT_EQ(state->records().size(), 2u);
    EXPECT_THAT(messagesOf(DiagnosticLogCategory::paste),
                ::testing::ElementsAre(::testing::MatchesRegex(fmt::format(
                    R"(clipboard image cut short kept bytes={} file=[0-9a-f]{{64}}\.png source=-)", cut.size()))));
    EXPECT_EQ(banner(), std::nullopt);
}

TEST_F(StateIngestionTest, AnImageOfExactlyTheBudgetIsStoredWithItsSnapshotBesideIt) {
    std::string png = onePixelPNG();
    png.resize(static_cast<std::size_t>(ClipboardHistoryLimits::defaultImageBytes) - 10, '\0');
    const ClipboardPayload payload = ClipboardPayload::image(bytesOf(png), "png", bytesOf("snapshot"));

    ASSERT_EQ(insertAndSettle(payload), true);

    ASSERT_EQ(state->records().size(), 1u);
    const fs::path image = *state->records()[0].imagePath;
    EXPECT_EQ(image.parent_path(), images());
    EXPECT_THAT(image.filename().string(), ::testing::EndsWith(".source.png"));
    EXPECT_EQ(namesIn(images()),
              (std::vector<std::string>{image.filename().string(), image.filename().string() + ".pasteboard"}));
    EXPECT_EQ(readBytes(image.string() + ".pasteboard"), "snapshot");
    EXPECT_EQ(state->managedImageSizes().at(image.string()), static_cast<std::int64_t>(png.size() + 8));
}

TEST_F(StateIngestionTest, AnImageWhoseSnapshotCannotBeWrittenLeavesNoFileBehind) {
    faults->failCall("writeAtomically", 2, ENOSPC);
    EXPECT_EQ(insertAndSettle(ClipboardPayload::image(bytesOf(onePixelPNG()), "png", bytesOf("snapshot"))), false);
    EXPECT_EQ(banner(), "无法保存剪贴板内容，请检查磁盘空间和文件权限。");
    EXPECT_TRUE(namesIn(images()).empty());
}

TEST_F(StateIngestionTest, AnImageTheDiskRefusesIsLoggedWithTheHomeFolderWrittenAsTilde) {
    const ScopedEnvironment home("HOME", folder.path().string());
    faults->failCall("writeAtomically", 1, ENOSPC);
    EXPECT_EQ(insertAndSettle(ClipboardPayload::image(bytesOf(onePixelPNG()), "png")), false);
    EXPECT_THAT(messagesOf(DiagnosticLogCategory::persist),
                ::testing::ElementsAre(::testing::MatchesRegex("image save failed error=writeAtomically "
                                                               "~/Tavrilune/Images/[0-9a-f]{64}\\.png: No "
                                                               "space left on device \\(errno 28\\)")));
}

TEST_F(StateIngestionTest, AFailedStoreRemovesOnlyTheImageThisCaptureCreated) {
    const ClipboardPayload payload = ClipboardPayload::image(bytesOf(onePixelPNG()), "png");
    // The image is the first atomic write, the database the second.
    faults->failCall("writeAtomically", 2, EIO);
    EXPECT_EQ(insertAndSettle(payload), false);
    EXPECT_THAT(state->persistenceMessage().value_or(""), StartsWith("保存失败："));
    EXPECT_TRUE(namesIn(images()).empty());
    EXPECT_EQ(state->historyRevision(), 0u);

    ASSERT_EQ(insertAndSettle(payload), true);
    ASSERT_EQ(namesIn(images()).size(), 1u);
    // The image is there already, so the database is now the first write.
    faults->failCall("writeAtomically", 1, EIO);
    EXPECT_EQ(insertAndSettle(payload), false);
    EXPECT_EQ(namesIn(images()).size(), 1u);
}

TEST_F(StateIngestionTest, ACopyOfAStoredImageOnAFullDiskWritesNothingAndMovesItsCardToTheFront) {
    useSQLiteBackend();
    const ClipboardPayload picture = ClipboardPayload::image(bytesOf(onePixelPNG()), "png", bytesOf("snapshot"));
    ASSERT_EQ(insertAndSettle(picture), true);
    clock->advance(1);
    ASSERT_EQ(insertAndSettle(ClipboardPayload::text("copied since")), true);
    ASSERT_EQ(state->records().front().kind, ClipboardKind::text);
    const std::vector<std::string> files = namesIn(images());

    // No write finds room any more.
    const int writesBefore = faults->callCount("writeAtomically");
    for (int n = 1; n <= 4; ++n) {
        faults->failCall("writeAtomically", n, ENOSPC);
    }
    clock->advance(1);
    EXPECT_EQ(insertAndSettle(picture), true);

    EXPECT_EQ(faults->callCount("writeAtomically"), writesBefore);
    ASSERT_EQ(state->records().size(), 2u);
    EXPECT_EQ(state->records().front().kind, ClipboardKind::image);
    EXPECT_EQ(state->records().front().createdAt, clock->now());
    EXPECT_EQ(banner(), std::nullopt);
    EXPECT_EQ(state->persistenceMessage(), std::nullopt);
    EXPECT_EQ(namesIn(images()), files);

    // A companion with other bytes under the same name is written, and the full disk says so.
    EXPECT_EQ(insertAndSettle(ClipboardPayload::image(bytesOf(onePixelPNG()), "png", bytesOf("SNAPSHOT"))), false);
    EXPECT_EQ(banner(), "无法保存剪贴板内容，请检查磁盘空间和文件权限。");
    EXPECT_EQ(readBytes(images() / (files.front() + ".pasteboard")), "snapshot");
}

// Ingestion does not ask the corruption guard: with storage open, as a migration whose
// counts disagree leaves it, a capture is stored with its file.
TEST_F(StateIngestionTest, TheCorruptionGuardAloneDoesNotKeepACaptureOut) {
    AppStateTestAccess::blockWrites(*state);
    EXPECT_EQ(insertAndSettle(ClipboardPayload::image(bytesOf(onePixelPNG()), "png")), true);
    EXPECT_EQ(insertAndSettle(ClipboardPayload::text("second")), true);
    EXPECT_EQ(banner(), std::nullopt);
    ASSERT_EQ(state->records().size(), 2U);
    EXPECT_EQ(namesIn(images()).size(), 1U);
    EXPECT_TRUE(fs::exists(support / "database.json"));
}

TEST_F(StateIngestionTest, TheSinkAnswersOnALaterTurn) {
    std::optional<bool> answer;
    state->insertClipboardPayload(ClipboardPayload::text(""), std::nullopt, std::nullopt,
                                  [&](bool stored) { answer = stored; });
    EXPECT_FALSE(answer);
    settle();
    EXPECT_EQ(answer, false);
}

TEST_F(StateIngestionTest, OverlappingInsertsPostponeAPendingSettingsSaveToOneSaveAfterTheLast) {
    state->updateSettings([](AppSettings& settings) { settings.screenRecordSettings.durationSeconds = 12; });
    scheduler->advance(0.2);
    auto first = insert(ClipboardPayload::text("one"));
    auto second = insert(ClipboardPayload::text("two"));
    settle();
    ASSERT_EQ(*first, true);
    ASSERT_EQ(*second, true);
    const int writesAfterInserts = settingsWrites();

    scheduler->advance(0.2);
    EXPECT_EQ(settingsWrites(), writesAfterInserts);
    scheduler->advance(0.1);
    EXPECT_EQ(settingsWrites(), writesAfterInserts + 1);
    EXPECT_EQ(settingsOnDisk().screenRecordSettings.durationSeconds, 12);
    scheduler->advance(5);
    EXPECT_EQ(settingsWrites(), writesAfterInserts + 1);
}

TEST_F(StateIngestionTest, EachBannerStaysFourSecondsUnlessANewerOneReplacesIt) {
    state->showClipboardFeedback("first");
    const Uuid firstID = state->clipboardFeedback()->id;
    scheduler->advance(2);
    state->showClipboardFeedback("second");
    state->dismissClipboardFeedback(firstID);
    scheduler->advance(2.5);
    EXPECT_EQ(banner(), "second");
    scheduler->advance(1.5);
    EXPECT_FALSE(banner());
}

} // namespace
} // namespace tavrilune::testing

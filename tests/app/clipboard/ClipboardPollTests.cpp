#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "core/clipboard/PasteboardTypes.h"
#include "tests/app/clipboard/ClipboardTestSupport.h"
#include "tests/core/clipboard/PDFFixture.h"

namespace tavrilune {
namespace {

using testing::application;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::itemOf;

using PollTest = testing::CoordinatorTest;

std::string bytesOfSize(std::size_t size, char fill = 'x') { return std::string(size, fill); }

TEST_F(PollTest, WhatIsOnTheClipboardWhenBoundIsNeverCapturedButTheNextCopyIs) {
    copyText("before");
    coordinator->configure(sink);
    tick();
    EXPECT_THAT(sink->insertions, IsEmpty());

    copyText("  after\n");
    tick();
    ASSERT_EQ(sink->insertions.size(), 1u);
    EXPECT_EQ(sink->insertions[0].payload, ClipboardPayload::text("  after\n")) << "handed over untrimmed";
    EXPECT_EQ(sink->insertions[0].sourceApplicationName, "编辑器");
    EXPECT_EQ(sink->insertions[0].sourceApplicationBundleIdentifier, "org.example.Editor");

    tick();
    EXPECT_EQ(sink->insertions.size(), 1u) << "an unchanged clipboard is not read again";
}

TEST_F(PollTest, CopyWhilePausedIsNeverCapturedNotEvenAfterResuming) {
    sink->paused = true;
    copyText("secret");
    tick();
    sink->paused = false;
    tick();
    EXPECT_THAT(sink->insertions, IsEmpty());
    EXPECT_EQ(board->readCount, 0);
}

TEST_F(PollTest, MarkerTypesLeaveNoItemBannerOrLine) {
    for (std::string_view marker : PasteboardTypes::sensitiveTypes()) {
        copy({itemOf({{"public.utf8-plain-text", "hunter2"}, {std::string(marker), "1"}})});
        tick();
        EXPECT_THAT(sink->insertions, IsEmpty()) << marker;
    }
    EXPECT_THAT(sink->banners, IsEmpty());
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(board->readCount, 0) << "the marker test precedes every data read";
}

TEST_F(PollTest, FileListWinsOverItsIconAndText) {
    copy({itemOf({{"image/png", "icon"}, {"UTF8_STRING", "/home/u/a.png"}})});
    board->setFileURLPaths(std::vector<std::string>{"/home/u/a.png", "/home/u/b c.txt"});
    tick();
    EXPECT_THAT(sink->payloads(), ElementsAre(ClipboardPayload::files({"/home/u/a.png", "/home/u/b c.txt"})));
}

TEST_F(PollTest, ImageIsTheMostPreferredRepresentationWithinTheBudget) {
    sink->limits.maximumImageBytes = 10;
    struct Case {
        const char* name;
        std::vector<FakePasteboard::Item> items;
        std::vector<FakePasteboard::Representation> boardOnly;
        std::optional<ClipboardPayload> expected;
    };
    const std::vector<Case> cases = {
        {"png at the limit",
         {itemOf({{"public.png", bytesOfSize(10)}})},
         {},
         ClipboardPayload::image(FakePasteboard::bytes(bytesOfSize(10)), "png")},
        {"png over, jpeg fits",
         {itemOf({{"public.png", bytesOfSize(11)}, {"public.jpeg", "jpeg"}})},
         {},
         ClipboardPayload::image(FakePasteboard::bytes("jpeg"), "jpg")},
        {"x11 names",
         {itemOf({{"image/tiff", "tiff"}, {"image/png", "png"}})},
         {},
         ClipboardPayload::image(FakePasteboard::bytes("png"), "png")},
        {"empty png, tiff",
         {itemOf({{"public.png", ""}, {"public.tiff", "tiff"}})},
         {},
         ClipboardPayload::image(FakePasteboard::bytes("tiff"), "tiff")},
        {"only among the board's own types",
         {},
         {{"public.jpeg", FakePasteboard::bytes("board")}},
         ClipboardPayload::image(FakePasteboard::bytes("board"), "jpg")},
    };
    for (const Case& c : cases) {
        sink->insertions.clear();
        board->setBoardOnlyRepresentations(c.boardOnly);
        copy(c.items);
        tick();
        EXPECT_THAT(sink->payloads(), ElementsAre(*c.expected)) << c.name;
        if (sink->isInserting()) {
            sink->completeInsertion();
        }
    }
    EXPECT_THAT(sink->banners, IsEmpty());
}

TEST_F(PollTest, ImageOverTheBudgetEverywhereSkipsTheWholeCopyWithABanner) {
    sink->limits.maximumImageBytes = 10;
    copy({itemOf({{"public.png", bytesOfSize(11)}, {"image/jpeg", bytesOfSize(12)}, {"UTF8_STRING", "caption"}})});
    tick();
    EXPECT_THAT(sink->insertions, IsEmpty());
    EXPECT_THAT(sink->banners, ElementsAre("图片超过当前单张图片预算，已跳过。"));
    EXPECT_THAT(log, ElementsAre("clipboard capture skipped reason=overCap limit=10 source=org.example.Editor"));
}

TEST_F(PollTest, TextWithinItsBudgetAndReadableBecomesTextElseNothingOrABanner) {
    sink->limits.maximumTextItemBytes = 8;
    struct Case {
        const char* name;
        FakePasteboard::Item item;
        std::optional<ClipboardPayload> expected;
        std::vector<std::string> banners;
        // The line that says why a copy was given up.
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"at the limit", itemOf({{"UTF8_STRING", "12345678"}}), ClipboardPayload::text("12345678"), {}},
        {"one byte over",
         itemOf({{"UTF8_STRING", "123456789"}}),
         std::nullopt,
         {"文本超过当前单条文本预算，已跳过。"},
         {"clipboard capture skipped reason=overCap limit=8 source=org.example.Editor"}},
        {"blank", itemOf({{"UTF8_STRING", " \n\t "}}), std::nullopt, {}},
        {"not utf-8",
         itemOf({{"text/plain;charset=utf-8", "\xff\xfe"}}),
         std::nullopt,
         {},
         {"clipboard capture skipped reason=invalidText source=org.example.Editor"}},
        {"utf-8 before latin-1",
         itemOf({{"STRING", "x"}, {"UTF8_STRING", "caf\xc3\xa9"}}),
         ClipboardPayload::text("caf\xc3\xa9"),
         {}},
        {"latin-1 STRING", itemOf({{"STRING", "caf\xe9"}}), ClipboardPayload::text("caf\xc3\xa9"), {}},
        {"owner fails to deliver", FakePasteboard::Item{{{"UTF8_STRING", std::nullopt}}}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        sink->insertions.clear();
        sink->banners.clear();
        log.clear();
        copy({c.item});
        tick();
        if (c.expected) {
            EXPECT_THAT(sink->payloads(), ElementsAre(*c.expected)) << c.name;
            sink->completeInsertion();
        } else {
            EXPECT_THAT(sink->insertions, IsEmpty()) << c.name;
        }
        EXPECT_EQ(sink->banners, c.banners) << c.name;
        EXPECT_EQ(log, c.lines) << c.name;
    }
}

TEST_F(PollTest, APassWaitingForAnotherProgramsDataRunsAgainWhenItArrivesAndTakesTheCopyOnce) {
    copy({itemOf({{"UTF8_STRING", "slow owner"}})});
    // The first read's answer is still on its way.
    int pending = 1;
    board->onRead = [&] {
        if (pending-- > 0) {
            throw PasteboardReadPending{};
        }
    };
    tick();
    EXPECT_THAT(sink->insertions, IsEmpty());
    board->finishReads();
    scheduler->runReady();
    EXPECT_THAT(sink->payloads(), ElementsAre(ClipboardPayload::text("slow owner")));
    sink->completeInsertion();
    tick();
    board->finishReads();
    EXPECT_EQ(sink->insertions.size(), 1u);
    EXPECT_THAT(log, IsEmpty());
}

// An owner that copies anew at the very moment its text is read: every read meets a
// newer content. Running, each answer leads to the newest copy; at the end of the program
// the wait ends with the content of the moment the end came, whatever the owner does, and
// a read still unanswered when the end can wait no longer is given up with one line.
TEST_F(PollTest, AnOwnerThatCopiesAnewWhileItIsReadNeverKeepsTheEndWaiting) {
    int copies = 0;
    const auto replaceWhileRead = [&] {
        board->onRead = [&] {
            copyText("copy " + std::to_string(++copies));
            throw PasteboardReadPending{};
        };
    };
    copyText("copy 0");
    replaceWhileRead();
    tick();
    // Running: each answer makes the pass look again and read the newer copy.
    board->finishReads();
    board->finishReads();
    EXPECT_EQ(copies, 3);
    EXPECT_TRUE(coordinator->hasCapturesUnderway());
    board->onRead = nullptr;
    board->finishReads();
    scheduler->runReady();
    EXPECT_THAT(sink->payloads(), ElementsAre(ClipboardPayload::text("copy 3")));
    sink->completeInsertion();

    // At the end: the answer for the copy of that moment comes after the owner has moved
    // on; what it copied after the end is not waited for.
    copyText("before the end");
    replaceWhileRead();
    coordinator->finishCaptures();
    ASSERT_TRUE(coordinator->hasCapturesUnderway());
    for (int answer = 0; answer < 3 && coordinator->hasCapturesUnderway(); ++answer) {
        board->finishReads();
    }
    EXPECT_FALSE(coordinator->hasCapturesUnderway());
    EXPECT_EQ(sink->insertions.size(), 1u);
    EXPECT_THAT(log, IsEmpty());

    // An owner that never answers: the end gives the read up and says so.
    coordinator->start();
    coordinator->stop();
    copyText("never answered");
    board->onRead = [] { throw PasteboardReadPending{}; };
    coordinator->finishCaptures();
    ASSERT_TRUE(coordinator->hasCapturesUnderway());
    coordinator->giveUpCaptures();
    EXPECT_FALSE(coordinator->hasCapturesUnderway());
    EXPECT_THAT(log, ElementsAre("clipboard capture given up at quit reason=readUnderway source=org.example.Editor"));
    board->finishReads();
    EXPECT_EQ(sink->insertions.size(), 1u);
}

TEST_F(PollTest, AReadThatTheOwnerGaveUpOnIsLoggedOnceForTheChangeUnlessSomethingWasTaken) {
    board->givenUp = "noAnswer";
    copy({FakePasteboard::Item{{{"UTF8_STRING", std::nullopt}}}});
    tick();
    tick();
    EXPECT_THAT(log, ElementsAre("clipboard capture skipped reason=noAnswer source=org.example.Editor"));

    // Only the image came too late: the text is the copy, and nothing was given up.
    log.clear();
    copy({itemOf({{"UTF8_STRING", "caption"}})});
    tick();
    EXPECT_THAT(sink->payloads(), ElementsAre(ClipboardPayload::text("caption")));
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(PollTest, ImageBesideAProgramsOwnTypeKeepsASnapshotThatPointsAtTheImage) {
    copy({itemOf({{"image/png", "PNGDATA"}, {"application/x-example-drawing", "<drawing/>"}, {"TARGETS", "t"}})});
    tick();
    ASSERT_EQ(sink->insertions.size(), 1u);
    const auto* image = sink->insertions[0].payload.asImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->data, FakePasteboard::bytes("PNGDATA"));
    ASSERT_TRUE(image->pasteboardData);
    const auto snapshot = ClipboardPasteboardSnapshot::decoded(*image->pasteboardData);
    ASSERT_EQ(snapshot.items.size(), 1u);
    EXPECT_THAT(snapshot.items[0],
                ElementsAre(ClipboardPasteboardSnapshot::Representation{"image/png", {}, true},
                            ClipboardPasteboardSnapshot::Representation{
                                "application/x-example-drawing", FakePasteboard::bytes("<drawing/>"), std::nullopt}));
}

TEST_F(PollTest, SnapshotThatCannotBeKeptSkipsTheCopyWithALineAndABanner) {
    sink->limits.maximumImageBytes = 100;
    windows->frontmost = application(9, std::nullopt, "无名");
    struct Case {
        const char* name;
        std::optional<std::string> privateData;
        std::string line;
        std::string banner;
    };
    const std::vector<Case> cases = {
        {"over the budget left beside the image", bytesOfSize(91),
         "clipboard capture skipped reason=sourceBudget previewBytes=10 limit=100 source=-",
         "原始数据超过单张图片上限，未加入历史。当前内容仍可直接 Ctrl+V 粘贴。"},
        {"private type not delivered", std::nullopt,
         "clipboard capture skipped reason=unreadableRepresentation(type: \"application/x-example-drawing\") source=-",
         "无法完整读取原始数据，未加入历史。当前内容仍可直接 Ctrl+V 粘贴，请重新复制后再试。"},
    };
    for (const Case& c : cases) {
        log.clear();
        sink->banners.clear();
        copy({itemOf({{"image/png", bytesOfSize(10)}, {"application/x-example-drawing", c.privateData}})});
        tick();
        EXPECT_THAT(sink->insertions, IsEmpty()) << c.name;
        EXPECT_THAT(log, ElementsAre(c.line)) << c.name;
        EXPECT_THAT(sink->banners, ElementsAre(c.banner)) << c.name;
    }
}

TEST_F(PollTest, PDFArtworkBecomesAPNGPreviewWithTheWholeClipboardKept) {
    const auto pdf = testing::onePagePDF(100, 50);
    FakePasteboard::Item item;
    item.representations.push_back({"application/pdf", pdf});
    copy({item});
    tick();
    ASSERT_EQ(sink->insertions.size(), 1u);
    const auto* image = sink->insertions[0].payload.asImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->fileExtension, "png");
    EXPECT_EQ(image->data, ClipboardPasteboardSnapshot::renderPDFPreview(pdf, 1600));
    ASSERT_TRUE(image->pasteboardData);
    EXPECT_EQ(ClipboardPasteboardSnapshot::decoded(*image->pasteboardData).items[0][0].data, pdf)
        << "the PDF itself is stored in the snapshot";
}

TEST_F(PollTest, PDFArtworkThatCannotBeUsedIsSkippedWithoutTryingTheText) {
    struct Case {
        const char* name;
        std::int64_t limit;
        std::vector<std::uint8_t> pdf;
        std::string line;
        std::string banner;
    };
    const auto pdf = testing::onePagePDF(100, 50);
    const auto preview = ClipboardPasteboardSnapshot::renderPDFPreview(pdf, 1600).value();
    const std::vector<Case> cases = {
        {"unreadable", 10'000'000, FakePasteboard::bytes("%PDF-broken"),
         "clipboard capture skipped reason=unreadablePDF source=org.example.Editor",
         "无法完整读取原始数据，未加入历史。当前内容仍可直接 Ctrl+V 粘贴，请重新复制后再试。"},
        {"preview over the image budget", static_cast<std::int64_t>(preview.size()) - 1, pdf,
         fmt::format("clipboard capture skipped reason=sourceBudget previewBytes={} limit={} source=org.example.Editor",
                     preview.size(), preview.size() - 1),
         "原始数据超过单张图片上限，未加入历史。当前内容仍可直接 Ctrl+V 粘贴。"},
    };
    for (const Case& c : cases) {
        log.clear();
        sink->banners.clear();
        sink->limits.maximumImageBytes = c.limit;
        FakePasteboard::Item item = itemOf({{"UTF8_STRING", "caption"}, {"application/x-example-drawing", "d"}});
        item.representations.push_back({"application/pdf", c.pdf});
        copy({item});
        tick();
        EXPECT_THAT(sink->insertions, IsEmpty()) << c.name;
        EXPECT_THAT(log, ElementsAre(c.line)) << c.name;
        EXPECT_THAT(sink->banners, ElementsAre(c.banner)) << c.name;
    }
}

// Without the PDF module no copy of a PDF can be taken: every one says so, without asking
// for a copy again, and the log names the module at the first only.
TEST_F(PollTest, APDFCopiedInABuildWithoutThePDFModuleSaysSoAndLogsOnce) {
    coordinator = std::make_unique<ClipboardCoordinator>(
        ClipboardCoordinator::Dependencies{board, windows, scheduler, clock, files, PNGEncoder::encodeRGBA,
                                           [] { return std::optional<std::string>("tavrilune_pdf.so: not found"); }},
        testing::kOwnBundleIdentifier, [this](DiagnosticLogLevel, std::string_view line) { log.emplace_back(line); });
    coordinator->configure(sink);
    const auto pdf = testing::onePagePDF(100, 50);
    for (const char* caption : {"first", "second"}) {
        FakePasteboard::Item item = itemOf({{"UTF8_STRING", caption}, {"application/x-example-drawing", "d"}});
        item.representations.push_back({"application/pdf", pdf});
        copy({item});
        tick();
    }
    EXPECT_THAT(sink->insertions, IsEmpty());
    EXPECT_THAT(log, ElementsAre("clipboard capture skipped reason=pdfModuleMissing tavrilune_pdf.so: not found "
                                 "source=org.example.Editor"));
    const std::string banner = "当前构建无法读取 PDF，未加入历史。当前内容仍可直接 Ctrl+V 粘贴。";
    EXPECT_THAT(sink->banners, ElementsAre(banner, banner));
}

TEST_F(PollTest, ClipboardChangingDuringAPassPublishesNothingAndTheNextTickTakesTheNewContent) {
    sink->limits.maximumTextItemBytes = 4;
    copyText("too long for the budget");
    board->onRead = [this] {
        board->onRead = nullptr;
        board->moveChangeCount();
    };
    tick();
    EXPECT_THAT(sink->insertions, IsEmpty());
    EXPECT_THAT(sink->banners, IsEmpty()) << "no banner about content that is already gone";

    copyText("new");
    tick();
    EXPECT_THAT(sink->payloads(), ElementsAre(ClipboardPayload::text("new")));
}

TEST_F(PollTest, CopyWhileThisProgramIsInFrontHasNoSource) {
    windows->frontmost = application(3, testing::kOwnBundleIdentifier, "Tavrilune");
    copyText("from a panel");
    tick();
    ASSERT_EQ(sink->insertions.size(), 1u);
    EXPECT_EQ(sink->insertions[0].sourceApplicationName, std::nullopt);
    EXPECT_EQ(sink->insertions[0].sourceApplicationBundleIdentifier, std::nullopt);
}

TEST_F(PollTest, MaintenanceRunsOncePerDayEvenWhilePausedButNotWithoutAStore) {
    sink->paused = true;
    clock->advance(86'399);
    tick();
    EXPECT_EQ(sink->cleanupCount, 0);
    clock->advance(1);
    tick();
    tick();
    EXPECT_EQ(sink->cleanupCount, 1);

    clock->advance(86'400);
    auto orphaned = std::make_shared<testing::RecordingSink>();
    coordinator->configure(orphaned);
    orphaned.reset();
    tick();
    coordinator->configure(sink);
    tick();
    EXPECT_EQ(sink->cleanupCount, 2) << "the pass without a store did not consume the due maintenance";
}

TEST_F(PollTest, StartedCoordinatorPollsAtOnceThenEveryThreeTenthsOfASecondUntilStopped) {
    coordinator->start();
    coordinator->start();
    const auto timers = scheduler->repeatingTasks();
    ASSERT_EQ(timers.size(), 1u) << "starting again replaces the timer";
    EXPECT_DOUBLE_EQ(timers[0].intervalSeconds, 0.3);
    EXPECT_DOUBLE_EQ(timers[0].toleranceSeconds, 0.05);

    copyText("zero");
    scheduler->runReady();
    EXPECT_THAT(sink->payloads(), ElementsAre(ClipboardPayload::text("zero"))) << "the first pass does not wait";
    sink->completeInsertion();
    scheduler->runReady();

    copyText("one");
    scheduler->advance(0.29);
    EXPECT_EQ(sink->insertions.size(), 1u);
    scheduler->advance(0.01);
    EXPECT_THAT(sink->payloads(), ElementsAre(ClipboardPayload::text("zero"), ClipboardPayload::text("one")));

    coordinator->stop();
    EXPECT_FALSE(coordinator->isStarted());
    copyText("two");
    scheduler->advance(1);
    EXPECT_EQ(sink->insertions.size(), 2u);
}

} // namespace
} // namespace tavrilune

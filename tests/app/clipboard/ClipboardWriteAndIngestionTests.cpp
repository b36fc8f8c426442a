#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>

#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "core/clipboard/ClipboardRecordFactory.h"
#include "core/support/PNGEncoder.h"
#include "tests/app/clipboard/ClipboardTestSupport.h"
#include "tests/core/storage/StorageTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::itemOf;

using IngestionTest = testing::CoordinatorTest;

PasteboardBytes redPixelPNG() {
    const std::vector<std::uint8_t> pixel = {255, 0, 0, 255};
    return PNGEncoder::encodeRGBA(pixel, 1, 1).value();
}

TEST_F(IngestionTest, BurstDuringAnInsertionInsertsOnlyItsNewestCaptureAfterwards) {
    copyText("first");
    tick();
    ASSERT_TRUE(sink->isInserting());
    copyText("second");
    tick();
    copyText("third");
    tick();
    EXPECT_EQ(sink->insertions.size(), 1u) << "one insertion at a time";

    sink->completeInsertion(false);
    EXPECT_THAT(sink->payloads(), ElementsAre(ClipboardPayload::text("first"), ClipboardPayload::text("third")))
        << "a failed insertion does not stop the job";
    sink->completeInsertion();
    EXPECT_FALSE(coordinator->isIngesting());

    copyText("fourth");
    tick();
    EXPECT_EQ(sink->insertions.size(), 3u) << "an idle coordinator starts a new job";
}

TEST_F(IngestionTest, StopDuringAnInsertionLetsItFinishButInsertsNothingFurther) {
    coordinator->start();
    copyText("first");
    tick();
    copyText("second");
    tick();
    coordinator->stop();
    EXPECT_FALSE(coordinator->isIngesting());
    sink->completeInsertion();
    scheduler->runReady();
    EXPECT_THAT(sink->payloads(), ElementsAre(ClipboardPayload::text("first")));
}

TEST_F(IngestionTest, CaptureStoppedBeforeItsJobRanNeverReachesTheStore) {
    copyText("first");
    coordinator->poll();
    coordinator->configure(sink);
    scheduler->runReady();
    EXPECT_THAT(sink->insertions, IsEmpty());
}

// Restarting while an insertion is still in the store starts a new job; the old job's
// insertion ending must not take the capture waiting for the new one.
TEST_F(IngestionTest, EndOfACancelledJobLeavesTheNewJobsWaitingCapture) {
    copyText("old");
    tick();
    coordinator->stop();
    coordinator->configure(sink);
    copyText("new");
    tick();
    copyText("newest");
    tick();
    ASSERT_EQ(sink->insertions.size(), 2u);

    sink->completeInsertion(); // the cancelled job's "old"
    sink->completeInsertion(); // the new job's "new"
    EXPECT_THAT(sink->payloads(), ElementsAre(ClipboardPayload::text("old"), ClipboardPayload::text("new"),
                                              ClipboardPayload::text("newest")));
}

TEST_F(IngestionTest, OwnWritesAreCapturedOnlyAsTheirPolicySays) {
    EXPECT_TRUE(coordinator->writeString("ignored", ClipboardWritePolicy::ignore()));
    tick();
    EXPECT_THAT(sink->insertions, IsEmpty());

    EXPECT_TRUE(coordinator->writeString("observed", ClipboardWritePolicy::observeNormally()));
    tick();
    ASSERT_EQ(sink->insertions.size(), 1u);
    EXPECT_EQ(sink->insertions[0].payload, ClipboardPayload::text("observed"));
    EXPECT_EQ(sink->insertions[0].sourceApplicationBundleIdentifier, "org.example.Editor")
        << "observed like a copy of the program in front";
    sink->completeInsertion();

    const auto png = redPixelPNG();
    const auto payload = ClipboardPayload::image(png, "png");
    EXPECT_TRUE(coordinator->writePNG(png, ClipboardWritePolicy::ingestOnce(payload)));
    tick();
    tick();
    ASSERT_EQ(sink->insertions.size(), 2u) << "ingested once, not captured again by the poll";
    EXPECT_EQ(sink->insertions[1].payload, payload);
    EXPECT_EQ(sink->insertions[1].sourceApplicationName, "Tavrilune");
    EXPECT_EQ(sink->insertions[1].sourceApplicationBundleIdentifier, testing::kOwnBundleIdentifier);
}

TEST_F(IngestionTest, EchoOfAnOwnWriteByAnotherOwnerIsSkippedForTwoSeconds) {
    ASSERT_TRUE(coordinator->writeString("pasted", ClipboardWritePolicy::ignore()));
    // A clipboard manager takes the clipboard over with the same text.
    clock->advance(2.0);
    copy({itemOf({{"UTF8_STRING", "pasted"}})});
    tick();
    EXPECT_THAT(sink->insertions, IsEmpty());

    copy({itemOf({{"UTF8_STRING", "something else"}})});
    tick();
    EXPECT_EQ(sink->insertions.size(), 1u);
    sink->completeInsertion();

    ASSERT_TRUE(coordinator->writeString("pasted again", ClipboardWritePolicy::ignore()));
    clock->advance(2.01);
    copy({itemOf({{"UTF8_STRING", "pasted again"}})});
    tick();
    EXPECT_EQ(sink->insertions.size(), 2u) << "a copy later than two seconds is the user's";
}

class WriteRecordTest : public testing::CoordinatorTest {
protected:
    std::string writeFile(const std::string& name, const PasteboardBytes& bytes) {
        const auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    ClipboardRecord record(ClipboardKind kind, std::optional<std::string> text, std::optional<std::string> url = {},
                           std::optional<std::string> imagePath = {}) {
        return testing::recordFixture(Uuid{}, kind, "the preview", std::move(text), std::move(url),
                                      std::move(imagePath));
    }

    // The representations of the only item on the clipboard.
    std::vector<std::pair<std::string, PasteboardBytes>> clipboardItem() {
        std::vector<std::pair<std::string, PasteboardBytes>> result;
        EXPECT_EQ(board->itemCount(), 1u);
        for (const std::string& type : board->itemTypes(0)) {
            result.emplace_back(type, board->itemData(0, type).value_or(PasteboardBytes{}));
        }
        return result;
    }

    testing::TemporaryFolder folder;
};

TEST_F(WriteRecordTest, TextAndLinkRecordsWriteTheirTextElseTheirLinkElseTheirPreview) {
    struct Case {
        ClipboardRecord record;
        std::string written;
    };
    const std::vector<Case> cases = {
        {record(ClipboardKind::text, "body", "https://a.example"), "body"},
        {record(ClipboardKind::link, std::nullopt, "https://a.example"), "https://a.example"},
        {record(ClipboardKind::text, std::nullopt), "the preview"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(coordinator->writeRecord(c.record, ClipboardWritePolicy::ignore()));
        EXPECT_THAT(clipboardItem(),
                    ElementsAre(std::pair{std::string("public.utf8-plain-text"), FakePasteboard::bytes(c.written)}));
    }
}

TEST_F(WriteRecordTest, PlainImageFileIsWrittenUnderTheTypeOfItsExtension) {
    struct Case {
        const char* name;
        const char* type;
    };
    for (const Case& c : {Case{"a.png", "public.png"}, Case{"b.JPEG", "public.jpeg"}, Case{"c.jpg", "public.jpeg"},
                          Case{"d.heic", "public.tiff"}}) {
        const auto path = writeFile(c.name, FakePasteboard::bytes("bytes of " + std::string(c.name)));
        ASSERT_TRUE(coordinator->writeRecord(record(ClipboardKind::image, std::nullopt, std::nullopt, path),
                                             ClipboardWritePolicy::ignore()));
        EXPECT_THAT(clipboardItem(), ElementsAre(std::pair{std::string(c.type),
                                                           FakePasteboard::bytes("bytes of " + std::string(c.name))}))
            << c.name;
    }
}

TEST_F(WriteRecordTest, ImageWithASnapshotPutsBackTheWholeClipboardItCameFrom) {
    const auto png = redPixelPNG();
    copy({itemOf({{"image/png", std::string(png.begin(), png.end())}, {"application/x-example-drawing", "<d/>"}})});
    const auto snapshot = ClipboardPasteboardSnapshot::capture(*board, png, std::string("image/png"), 1 << 20);
    const auto path = writeFile("abc.source.png", png);
    writeFile("abc.source.png.pasteboard", snapshot);
    board->setItems({});
    const std::size_t writesBefore = board->writes.size();

    ASSERT_TRUE(coordinator->writeRecord(record(ClipboardKind::image, std::nullopt, std::nullopt, path),
                                         ClipboardWritePolicy::ignore()));
    EXPECT_THAT(clipboardItem(),
                ElementsAre(std::pair{std::string("image/png"), png},
                            std::pair{std::string("application/x-example-drawing"), FakePasteboard::bytes("<d/>")}));
    EXPECT_EQ(board->writes.size(), writesBefore + 2) << "clear, then one write";
}

TEST_F(WriteRecordTest, AnImageIsWrittenAsAPNGThatDecodesToItsPixels) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 255, 128));

    ASSERT_TRUE(coordinator->writeImage(image, ClipboardWritePolicy::ignore()));
    const auto written = clipboardItem();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].first, "public.png");
    const auto& png = written[0].second;
    const QImage decoded = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
    ASSERT_EQ(decoded.size(), image.size());
    for (int x = 0; x < image.width(); ++x) {
        EXPECT_EQ(decoded.pixel(x, 0), image.pixel(x, 0)) << "pixel " << x;
    }

    const std::size_t writesBefore = board->writes.size();
    EXPECT_FALSE(coordinator->writeImage(QImage(), ClipboardWritePolicy::ignore()));
    EXPECT_EQ(board->writes.size(), writesBefore) << "nothing to encode: the clipboard is left alone";
}

TEST_F(WriteRecordTest, AnImageNoPNGCanBeMadeOfGoesOnTheClipboardAsItIs) {
    int encodings = 0;
    coordinator = std::make_unique<ClipboardCoordinator>(
        ClipboardCoordinator::Dependencies{board, windows, scheduler, clock, files,
                                           [&](std::span<const std::uint8_t>, std::uint32_t, std::uint32_t) {
                                               ++encodings;
                                               return std::optional<PasteboardBytes>();
                                           }},
        testing::kOwnBundleIdentifier, [](DiagnosticLogLevel, std::string_view) {});
    coordinator->configure(sink);
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 255, 128));
    const auto payload = ClipboardPayload::image(redPixelPNG(), "png");

    ASSERT_TRUE(coordinator->writeImage(image, ClipboardWritePolicy::ingestOnce(payload)));
    EXPECT_EQ(encodings, 1);
    ASSERT_EQ(board->writes.size(), 2u);
    EXPECT_EQ(board->writes[0].kind, FakePasteboard::Write::Kind::clear);
    EXPECT_EQ(board->writes[1].kind, FakePasteboard::Write::Kind::image);
    EXPECT_EQ(board->image(), (PasteboardImage{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}}));
    tick();
    tick();
    ASSERT_EQ(sink->insertions.size(), 1u) << "ingested once, and not captured again by the poll";
    EXPECT_EQ(sink->insertions[0].payload, payload);
    sink->completeInsertion();

    board->refusesWrites = true;
    EXPECT_FALSE(coordinator->writeImage(image, ClipboardWritePolicy::ingestOnce(payload)));
    EXPECT_EQ(board->image(), std::nullopt) << "cleared, then refused";
    tick();
    EXPECT_EQ(sink->insertions.size(), 1u) << "a refused write applies nothing";
}

TEST_F(WriteRecordTest, MissingDataFailsAndLeavesTheClipboardAlone) {
    const auto orphan = writeFile("def.source.png", redPixelPNG());
    const std::vector<ClipboardRecord> records = {
        record(ClipboardKind::image, std::nullopt),
        record(ClipboardKind::image, std::nullopt, std::nullopt, (folder.path() / "gone.png").string()),
        record(ClipboardKind::image, std::nullopt, std::nullopt, orphan),
        record(ClipboardKind::file, (folder.path() / "moved").string()),
    };
    copyText("untouched");
    for (const ClipboardRecord& failing : records) {
        EXPECT_FALSE(coordinator->writeRecord(failing, ClipboardWritePolicy::ignore()))
            << failing.imagePath.value_or(failing.text.value_or("no image path"));
    }
    EXPECT_THAT(board->writes, IsEmpty());
}

TEST_F(WriteRecordTest, FileRecordWritesTheFilesThatStillExist) {
    const auto kept = writeFile("kept.txt", FakePasteboard::bytes("k"));
    const auto moved = (folder.path() / "moved.txt").string();
    ASSERT_TRUE(
        coordinator->writeRecord(record(ClipboardKind::file, moved + "\n" + kept), ClipboardWritePolicy::ignore()));
    EXPECT_EQ(board->fileURLPaths(), std::vector<std::string>{kept});
}

TEST_F(WriteRecordTest, RefusedWriteIsAFailureWithTheClipboardCleared) {
    board->refusesWrites = true;
    copyText("before");
    EXPECT_FALSE(coordinator->writeString("x", ClipboardWritePolicy::ingestOnce(ClipboardPayload::text("x"))));
    EXPECT_EQ(board->itemCount(), 0u);
    tick();
    EXPECT_THAT(sink->insertions, IsEmpty()) << "no policy applied; the cleared clipboard holds nothing to capture";
}

} // namespace
} // namespace tavrilune

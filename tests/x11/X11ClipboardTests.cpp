#include "app/platform/linux/X11Pasteboard.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/platform/linux/X11TextFieldPaste.h"
#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "core/clipboard/ClipboardRecordFactory.h"
#include "core/support/fake/ManualClock.h"
#include "tests/app/clipboard/ClipboardTestSupport.h"
#include "tests/core/storage/StorageTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/X11Application.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using testing::PeerProcess;
using testing::processEventsUntil;
using testing::startClipboardPeer;

constexpr const char* kPrivateType = "application/x-tavrilune-test-drawing";

PasteboardBytes pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return PasteboardBytes(bytes.begin(), bytes.end());
}

// Noise does not compress, so the PNG is about 4 bytes a pixel.
PasteboardBytes noisePNG(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = random();
        }
    }
    return pngOf(image);
}

std::string asString(const PasteboardBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The real clipboard, read and written by this process and other X clients, with the
// coordinator driven tick by tick.
class X11ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { connect({}); }

    void connect(X11Pasteboard::Timeouts timeouts) {
        x11::application();
        coordinator.reset();
        pasteboard = std::make_shared<X11Pasteboard>([this] { return sink->limits.maximumImageBytes; }, timeouts);
        ASSERT_TRUE(pasteboard->isConnected());
        coordinator = std::make_unique<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{pasteboard, windows, scheduler, clock, files}, "local.tavrilune",
            [this](DiagnosticLogLevel, std::string_view line) { log.emplace_back(line); });
        coordinator->configure(sink);
    }

    void tick() {
        coordinator->poll();
        scheduler->runReady();
    }

    // Ticks until a capture has been handed to the store.
    bool tickUntilCaptured(std::size_t count = 1) {
        return processEventsUntil([&] {
            tick();
            return sink->insertions.size() >= count;
        });
    }

    // Qt takes the clipboard with the time of the last event it has handled, and the
    // server refuses an older time than the latest owner's: a write can only succeed once
    // Qt's event loop has seen the latest change. A refused write has no effect.
    bool writeOnceQtIsCurrent(const std::function<bool()>& write) { return processEventsUntil(write, 5000); }

    std::string writeFile(const std::string& name, const PasteboardBytes& bytes) {
        const auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // What another client reads for a target, through xclip.
    std::string readByAnotherClient(const QString& target) {
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-o", "-t", target});
        EXPECT_TRUE(processEventsUntil([&] { return xclip.state() == QProcess::NotRunning; }));
        const QByteArray output = xclip.readAllStandardOutput();
        return output.toStdString();
    }

    testing::TemporaryFolder folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<FakeWindowServer> windows = std::make_shared<FakeWindowServer>();
    std::shared_ptr<PosixFileSystem> files = std::make_shared<PosixFileSystem>();
    std::shared_ptr<testing::RecordingSink> sink = std::make_shared<testing::RecordingSink>();
    std::shared_ptr<X11Pasteboard> pasteboard;
    std::unique_ptr<ClipboardCoordinator> coordinator;
    std::vector<std::string> log;
};

TEST_F(X11ClipboardTest, ContentOfferedByAnotherClientBecomesTheRightPayloadAndRecord) {
    const auto png = pngOf(QImage(3, 2, QImage::Format_ARGB32));
    const auto pngFile = writeFile("small.png", png);
    struct Case {
        const char* name;
        QStringList arguments;
        ClipboardPayload payload;
        ClipboardKind kind;
    };
    const std::vector<Case> cases = {
        {"text", {"--text", "剪贴板 X11 text"}, ClipboardPayload::text("剪贴板 X11 text"), ClipboardKind::text},
        {"link",
         {"--text", "https://example.com/a?b=1"},
         ClipboardPayload::text("https://example.com/a?b=1"),
         ClipboardKind::link},
        {"png", {"--png", QString::fromStdString(pngFile)}, ClipboardPayload::image(png, "png"), ClipboardKind::image},
        {"file list",
         {"--uri-list",
          "# copied\r\nfile:///tmp/a%20b.txt\r\nhttps://example.com/\r\nfile://localhost/tmp/%E6%96%87\r\n"},
         ClipboardPayload::files({"/tmp/a b.txt", "/tmp/文"}),
         ClipboardKind::file},
    };
    for (const Case& c : cases) {
        sink->insertions.clear();
        auto peer = startClipboardPeer(c.arguments);
        ASSERT_TRUE(tickUntilCaptured()) << c.name;
        sink->completeInsertion();
        EXPECT_THAT(sink->payloads(), ElementsAre(c.payload)) << c.name;
        EXPECT_EQ(ClipboardRecordFactory::record(c.payload, Date{}, sink->limits).kind, c.kind) << c.name;
    }
    EXPECT_THAT(sink->banners, IsEmpty());
}

TEST_F(X11ClipboardTest, ImageBesideAPrivateTypeIsKeptWithTheWholeClipboardAndPastesBackWhole) {
    const auto png = pngOf(QImage(4, 4, QImage::Format_ARGB32));
    const auto drawing = PasteboardBytes{'<', 'd', 'r', 'a', 'w', '/', '>'};
    auto peer = startClipboardPeer({"--png", QString::fromStdString(writeFile("a.png", png)), "--target",
                                    QString(kPrivateType) + "=" + QString::fromStdString(writeFile("d", drawing))});
    ASSERT_TRUE(tickUntilCaptured());
    const auto* image = sink->insertions[0].payload.asImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->data, png);
    ASSERT_TRUE(image->pasteboardData);
    const auto snapshot = ClipboardPasteboardSnapshot::decoded(*image->pasteboardData);
    ASSERT_EQ(snapshot.items.size(), 1u);
    EXPECT_THAT(snapshot.items[0],
                ::testing::Contains(ClipboardPasteboardSnapshot::Representation{kPrivateType, drawing, std::nullopt}));
    EXPECT_THAT(snapshot.items[0],
                ::testing::Contains(ClipboardPasteboardSnapshot::Representation{"image/png", {}, true}));

    // Stored as the store would: the image under its hash name, the snapshot beside it.
    ClipboardRecord record = ClipboardRecordFactory::record(sink->insertions[0].payload, Date{}, sink->limits);
    EXPECT_THAT(record.contentHash, EndsWith(".source.png"));
    record.imagePath = writeFile(record.contentHash, image->data);
    writeFile(record.contentHash + ".pasteboard", *image->pasteboardData);
    peer.reset();

    ASSERT_TRUE(writeOnceQtIsCurrent([&] { return coordinator->writeRecord(record, ClipboardWritePolicy::ignore()); }));
    EXPECT_EQ(readByAnotherClient(kPrivateType), asString(drawing));
    EXPECT_EQ(readByAnotherClient("image/png"), asString(png));
}

TEST_F(X11ClipboardTest, PrivateTypeAloneOrAPasswordManagersHintGivesNothing) {
    const auto secret = writeFile("secret", {'s', '3', 'c', 'r', '3', 't'});
    const std::vector<QStringList> offers = {
        {"--target", QString(kPrivateType) + "=" + QString::fromStdString(secret)},
        {"--text", "s3cr3t", "--target", "x-kde-passwordManagerHint=" + QString::fromStdString(secret)},
    };
    for (const QStringList& offer : offers) {
        const auto before = pasteboard->changeCount();
        auto peer = startClipboardPeer(offer);
        ASSERT_NE(pasteboard->changeCount(), before);
        // The pass runs again as the owner's answers come in, until nothing is awaited.
        ASSERT_TRUE(processEventsUntil([&] {
            tick();
            return !pasteboard->hasReadsUnderway();
        }));
    }
    EXPECT_THAT(sink->insertions, IsEmpty());
    EXPECT_THAT(sink->banners, IsEmpty());
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(X11ClipboardTest, LargePNGsArriveInIncrements) {
    struct Case {
        int width;
        int height;
        std::size_t atLeast;
    };
    // 5 MB, and over 10 MiB, which on a busy machine takes longer than one pass may.
    for (const Case& c : {Case{1280, 1024, 5'000'000u}, Case{1700, 1600, 10u << 20}}) {
        const auto png = noisePNG(c.width, c.height);
        ASSERT_GT(png.size(), c.atLeast);
        sink->limits.maximumImageBytes =
            std::max<std::int64_t>(sink->limits.maximumImageBytes, static_cast<std::int64_t>(png.size()));
        const auto file = writeFile("large.png", png);
        const auto incrementalBefore = pasteboard->incrementalTransferCount();
        const std::size_t capturedBefore = sink->insertions.size();
        PeerProcess xclip("xclip",
                          {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", QString::fromStdString(file)});
        ASSERT_TRUE(tickUntilCaptured(capturedBefore + 1)) << png.size() << " bytes";
        const auto* image = sink->insertions.back().payload.asImage();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->data == png) << "received " << image->data.size() << " of " << png.size() << " bytes";
        EXPECT_GT(pasteboard->incrementalTransferCount(), incrementalBefore);
        sink->completeInsertion();
    }
}

// The pass's deadline bounds an owner that does not answer, not a transfer that keeps
// delivering: here the pauses alone outlast the pass, and the picture arrives whole.
TEST_F(X11ClipboardTest, IncrementalTransferLongerThanThePassArrivesWhole) {
    X11Pasteboard::Timeouts timeouts;
    // Silence between pieces stays far inside the owner's allowance however busy the machine.
    timeouts.inactivitySeconds = 10;
    connect(timeouts);
    const auto png = noisePNG(512, 512);
    const auto pieces = static_cast<int>(png.size() / 65536 + 2);
    const int pauseMs = static_cast<int>(timeouts.passDeadlineSeconds * 1000) / (pieces - 1) + 10;
    auto peer = startClipboardPeer(
        {"--paced-png", QString::fromStdString(writeFile("paced.png", png)), QString::number(pauseMs)});
    ASSERT_TRUE(tickUntilCaptured());
    const auto* image = sink->insertions[0].payload.asImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->data == png) << "received " << image->data.size() << " of " << png.size() << " bytes";
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(X11ClipboardTest, ImageOverTheBudgetIsReportedAsTooLargeNotCut) {
    const auto png = noisePNG(600, 600);
    sink->limits.maximumImageBytes = static_cast<std::int64_t>(png.size()) - 1;
    auto peer = startClipboardPeer({"--png", QString::fromStdString(writeFile("big.png", png))});
    ASSERT_TRUE(processEventsUntil([&] {
        tick();
        return !sink->banners.empty();
    }));
    EXPECT_THAT(sink->banners, ElementsAre("图片超过当前单张图片预算，已跳过。"));
    EXPECT_THAT(sink->insertions, IsEmpty());
}

// How long a silent owner holds a tick up is measured by the pasteboard benchmark.
TEST_F(X11ClipboardTest, OwnerThatNeverAnswersGivesNothingAndOneLineSayingSo) {
    auto peer = startClipboardPeer({"--never-answer"});
    ASSERT_TRUE(processEventsUntil([&] {
        tick();
        return !pasteboard->hasReadsUnderway();
    }));
    tick();
    EXPECT_THAT(sink->insertions, IsEmpty());
    EXPECT_THAT(sink->banners, IsEmpty());
    EXPECT_THAT(log, ElementsAre("clipboard capture skipped reason=noAnswer source=-"));
}

// The owner copies anew at the very moment its text is read, and answers that read with
// its old text or not at all. With no further tick (as at the end of the program), the
// read's end alone makes the pass look again: running, it takes the new copy; at the end,
// the wait ends, since the new copy came after it.
TEST_F(X11ClipboardTest, AnOwnerReplacingItsTextWhileItIsReadLeavesNoPassWaitingForGood) {
    for (const char* answer : {"old", "never"}) {
        for (const bool atTheEnd : {false, true}) {
            SCOPED_TRACE(std::string(answer) + (atTheEnd ? " at the end" : " running"));
            sink = std::make_shared<testing::RecordingSink>();
            connect({});
            auto peer = startClipboardPeer({"--replace-when-read", answer});
            if (atTheEnd) {
                coordinator->finishCaptures();
            } else {
                tick();
            }
            ASSERT_TRUE(peer->waitForLine("replaced"));
            if (atTheEnd) {
                EXPECT_TRUE(processEventsUntil([&] { return !coordinator->hasCapturesUnderway(); }));
                EXPECT_THAT(sink->insertions, IsEmpty());
                continue;
            }
            EXPECT_TRUE(processEventsUntil([&] {
                scheduler->runReady();
                return !sink->insertions.empty();
            }));
            EXPECT_THAT(sink->payloads(), ElementsAre(ClipboardPayload::text("second")));
        }
    }
}

// The paste key in a field of this program takes another program's text through the
// pasteboard's reader; an owner that never answers leaves the field as it was.
TEST_F(X11ClipboardTest, PasteKeyInAFieldTakesAnotherProgramsTextThroughTheReader) {
    X11TextFieldPaste paste(pasteboard);
    QLineEdit field;
    field.show();
    field.activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return field.hasFocus(); }));
    const auto pressPaste = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
        QCoreApplication::sendEvent(&field, &press);
    };

    {
        auto owner = startClipboardPeer({"--text", "外部 text"});
        ASSERT_TRUE(processEventsUntil([&] { return pasteboard->isOwnedByAnotherProgram(); }));
        field.setText("[]");
        field.setCursorPosition(1);
        pressPaste();
        EXPECT_TRUE(processEventsUntil([&] { return field.text() == "[外部 text]"; })) << field.text().toStdString();
        field.undo();
        EXPECT_EQ(field.text(), "[]") << "the paste is one step of the field's undo";
    }

    auto hung = startClipboardPeer({"--never-answer"});
    ASSERT_TRUE(processEventsUntil([&] { return pasteboard->isOwnedByAnotherProgram(); }));
    pressPaste();
    ASSERT_TRUE(processEventsUntil([&] { return !pasteboard->hasReadsUnderway(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(field.text(), "[]");
}

TEST_F(X11ClipboardTest, OwnWritesReachOtherClientsAndAreCapturedOnlyAsTheirPolicySays) {
    ASSERT_TRUE(
        writeOnceQtIsCurrent([&] { return coordinator->writeString("写入 ignore", ClipboardWritePolicy::ignore()); }));
    EXPECT_EQ(readByAnotherClient("UTF8_STRING"), "写入 ignore");
    tick();
    tick();
    EXPECT_THAT(sink->insertions, IsEmpty());

    ASSERT_TRUE(
        coordinator->writeString("写入 once", ClipboardWritePolicy::ingestOnce(ClipboardPayload::text("写入 once"))));
    tick();
    ASSERT_EQ(sink->insertions.size(), 1u);
    EXPECT_EQ(sink->insertions[0].sourceApplicationName, "Tavrilune");
    sink->completeInsertion();
    EXPECT_EQ(readByAnotherClient("UTF8_STRING"), "写入 once");
    tick();
    tick();
    EXPECT_EQ(sink->insertions.size(), 1u) << "captured once";

    ASSERT_TRUE(coordinator->writeString("observed", ClipboardWritePolicy::observeNormally()));
    ASSERT_TRUE(tickUntilCaptured(2));
    EXPECT_EQ(sink->insertions[1].payload, ClipboardPayload::text("observed"))
        << "read back from this program's own data";
}

TEST_F(X11ClipboardTest, ImageNoPNGCouldBeMadeOfReachesOtherClientsAsAnImage) {
    ClipboardCoordinator::Dependencies dependencies{pasteboard, windows, scheduler, clock, files};
    dependencies.encodePNG = [](std::span<const std::uint8_t>, std::uint32_t, std::uint32_t) {
        return std::optional<PasteboardBytes>();
    };
    coordinator = std::make_unique<ClipboardCoordinator>(std::move(dependencies), "local.tavrilune",
                                                         [](DiagnosticLogLevel, std::string_view) {});
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(0, 128, 255, 255));
    image.setPixel(1, 1, qRgba(200, 0, 0, 100));

    ASSERT_TRUE(writeOnceQtIsCurrent([&] { return coordinator->writeImage(image, ClipboardWritePolicy::ignore()); }));
    const std::string png = readByAnotherClient("image/png");
    const QImage read =
        QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG")
            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(read.size(), image.size());
    EXPECT_EQ(read.pixel(0, 0), image.pixel(0, 0));
    EXPECT_EQ(read.pixel(1, 1), image.pixel(1, 1));
}

TEST_F(X11ClipboardTest, FileListWrittenHereReadsBackAsTheSameFiles) {
    const auto first = writeFile("a b#.txt", {'a'});
    const auto second = writeFile("文件.txt", {'b'});
    const auto record = testing::recordFixture(Uuid{}, ClipboardKind::file, "2 个文件", first + "\n" + second);
    ASSERT_TRUE(writeOnceQtIsCurrent([&] { return coordinator->writeRecord(record, ClipboardWritePolicy::ignore()); }));
    const std::string uriList = readByAnotherClient("text/uri-list");
    EXPECT_EQ(X11Pasteboard::filePathsFromURIList(uriList), (std::vector<std::string>{first, second})) << uriList;
    EXPECT_EQ(readByAnotherClient("x-special/gnome-copied-files"),
              "copy\n" + X11Pasteboard::fileURI(first) + "\n" + X11Pasteboard::fileURI(second));
    EXPECT_EQ(readByAnotherClient("UTF8_STRING"), first + "\n" + second);
    EXPECT_EQ(pasteboard->fileURLPaths(), (std::vector<std::string>{first, second}));
}

TEST(X11URIList, KeepsOnlyLocalFileEntriesPercentDecoded) {
    EXPECT_EQ(X11Pasteboard::filePathsFromURIList("# a comment\r\n"
                                                  "file:///home/u/a%20b.txt\r\n"
                                                  "\r\n"
                                                  "https://example.com/c\r\n"
                                                  "file://localhost/tmp/%e6%96%87\n"
                                                  "file://otherhost/tmp/remote\n"
                                                  "file:/tmp/short-form\n"
                                                  "file:///tmp/bad%2\n"
                                                  "file:///tmp/nul%00byte\n"
                                                  "file:///tmp/last"),
              (std::vector<std::string>{"/home/u/a b.txt", "/tmp/文", "/tmp/short-form", "/tmp/last"}));
    EXPECT_EQ(X11Pasteboard::fileURI("/tmp/a b#%文.txt"), "file:///tmp/a%20b%23%25%E6%96%87.txt");
}

} // namespace
} // namespace tavrilune

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/panels/clothesline/ClotheslineDragPayload.h"
#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "tests/app/state/AppStateTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune::testing {
namespace {

namespace Payload = ClotheslineDragPayload;
namespace fs = std::filesystem;

QByteArray recordID(const ClipboardRecord& record) {
    return QByteArray::fromStdString(record.id.uuidString()).toUpper();
}

class DragPayloadTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    ClipboardRecord record(ClipboardKind kind, std::string preview, std::optional<std::string> text = std::nullopt,
                           std::optional<std::string> url = std::nullopt,
                           std::optional<std::string> image = std::nullopt) {
        return testing::recordFixture(uuid(5), kind, std::move(preview), std::move(text), std::move(url),
                                      std::move(image));
    }

    std::unique_ptr<QMimeData> data(const ClipboardRecord& record) { return Payload::mimeData(record, files); }

    TemporaryFolder folder;
    std::shared_ptr<FileSystem> files = std::make_shared<PosixFileSystem>();
};

TEST_F(DragPayloadTest, TextAndLinksTravelAsPlainTextWithTheRecordsIdentifier) {
    struct Case {
        const char* name;
        ClipboardRecord record;
        const char* text;
    };
    const Case cases[] = {
        {"text", record(ClipboardKind::text, "pre", "the text"), "the text"},
        {"a link's text before its address", record(ClipboardKind::link, "pre", "words", "https://a.example/"),
         "words"},
        {"a link without text", record(ClipboardKind::link, "pre", std::nullopt, "https://a.example/"),
         "https://a.example/"},
        {"only a preview", record(ClipboardKind::text, "the preview"), "the preview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMimeData> mime = data(c.record);
        ASSERT_TRUE(mime);
        EXPECT_EQ(mime->text(), c.text);
        EXPECT_EQ(mime->data("local.tavrilune.record-id"), recordID(c.record));
        EXPECT_FALSE(mime->hasUrls()) << "a link carries no address type";
    }
}

TEST_F(DragPayloadTest, APlainPictureIsReadOnlyWhenAskedAndServesNothingOnceGone) {
    const std::string path = write("shot.PNG", "png bytes");
    const std::unique_ptr<QMimeData> mime = data(record(ClipboardKind::image, "图片", {}, {}, path));
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->formats(), (QStringList{"image/png", "local.tavrilune.record-id"}));
    write("shot.PNG", "changed after the start");
    EXPECT_EQ(mime->data("image/png"), "changed after the start") << "read at the request, not at the start";
    fs::remove(path);
    EXPECT_TRUE(mime->data("image/png").isEmpty());

    const std::string jpeg = write("photo.jpeg", "j");
    EXPECT_TRUE(data(record(ClipboardKind::image, "图片", {}, {}, jpeg))->hasFormat("image/jpeg"));
    const std::string other = write("scan.bmp", "b");
    EXPECT_TRUE(data(record(ClipboardKind::image, "图片", {}, {}, other))->hasFormat("image/tiff"));
    EXPECT_FALSE(data(record(ClipboardKind::image, "图片", {}, {}, (folder.path() / "none.png").string())))
        << "unreadable at the start: nothing to drag";
    EXPECT_FALSE(data(record(ClipboardKind::image, "图片")));
}

TEST_F(DragPayloadTest, APictureKeptWithItsSnapshotCarriesEveryRepresentationOfItButNoIdentifier) {
    FakePasteboard board;
    const PasteboardBytes png = FakePasteboard::bytes("png bytes");
    board.setItems(
        {FakePasteboard::Item{{{"public.png", png}, {"com.example.drawing", FakePasteboard::bytes("vec")}}}});
    const PasteboardBytes snapshot =
        ClipboardPasteboardSnapshot::capture(board, png, std::string("public.png"), 1 << 20);
    const std::string path = write("copy.source.png", "png bytes");

    EXPECT_FALSE(data(record(ClipboardKind::image, "图片", {}, {}, path))) << "no snapshot beside it";

    write("copy.source.png.pasteboard", std::string(snapshot.begin(), snapshot.end()));
    const std::unique_ptr<QMimeData> mime = data(record(ClipboardKind::image, "图片", {}, {}, path));
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->data("image/png"), "png bytes");
    EXPECT_EQ(mime->data("com.example.drawing"), "vec");
    EXPECT_FALSE(mime->hasFormat("local.tavrilune.record-id"));
}

TEST_F(DragPayloadTest, AFileRecordCarriesTheFilesStillThereAndTheIdentifierOnce) {
    const std::string first = write("a.txt", "a");
    const std::string third = write("c.txt", "c");
    const std::string missing = (folder.path() / "b.txt").string();
    const std::unique_ptr<QMimeData> mime =
        data(record(ClipboardKind::file, "3 个文件", first + "\n" + missing + "\n" + third));
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->urls(), (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(first)),
                                         QUrl::fromLocalFile(QString::fromStdString(third))}));
    EXPECT_EQ(mime->data("local.tavrilune.record-id"), recordID(record(ClipboardKind::file, "")));
    EXPECT_FALSE(data(record(ClipboardKind::file, "1 个文件", missing))) << "nothing left to drag";
}

TEST_F(DragPayloadTest, TheDragImageIsThePreviewOrThePinPictureHeldTo240PointsElseAGreyBlock) {
    const QColor grey(128, 128, 128);
    Payload::ImageSources sources{
        [](const std::string&) { return QImage(1000, 500, QImage::Format_RGB32); },
        [](const ClipboardRecord&) { return std::optional(QImage(300, 60, QImage::Format_RGB32)); }};
    const ClipboardRecord picture = record(ClipboardKind::image, "图片", {}, {}, "/p.png");
    const ClipboardRecord text = record(ClipboardKind::text, "t", "t");
    EXPECT_EQ(Payload::displaySize(Payload::dragImage(picture, sources, grey)), QSizeF(240, 120));
    EXPECT_EQ(Payload::displaySize(Payload::dragImage(text, sources, grey)), QSizeF(240, 48));

    sources.cachedPreview = [](const std::string&) { return QImage(); };
    const QImage block = Payload::dragImage(picture, sources, grey);
    EXPECT_EQ(Payload::displaySize(block), QSizeF(120, 60)) << "an uncached preview gives the block, not the pin card";
    EXPECT_EQ(block.pixelColor(10, 10), grey);
    sources.pinImage = [](const ClipboardRecord&) { return std::optional<QImage>(); };
    EXPECT_EQ(Payload::dragImage(text, sources, grey).size(), QSize(120, 60));
}

} // namespace
} // namespace tavrilune::testing

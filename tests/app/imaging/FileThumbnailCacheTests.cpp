#include "app/imaging/FileThumbnailCache.h"

#include <fstream>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/platform/fake/FakeApplicationIcons.h"
#include "core/support/ImageInfoReader.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "tests/core/clipboard/PDFFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

class FileThumbnailCacheTests : public ::testing::Test {
protected:
    FileThumbnailCacheTests() {
        icons_->add("application-pdf", Qt::red);
        icons_->add("application-octet-stream", Qt::gray);
        icons_->add("inode-directory", Qt::yellow);
        qputenv("XDG_CACHE_HOME", QByteArray((folder_.path() / "cache").c_str()));
    }
    ~FileThumbnailCacheTests() override { qunsetenv("XDG_CACHE_HOME"); }

    QString at(const std::string& name) const { return QString::fromStdString((folder_.path() / name).string()); }

    // The thumbnail as a file preview asks for it, with completions run at once.
    QImage thumbnail(const QString& path, bool exists) {
        QImage result;
        cache_.thumbnail(path, exists, 192, [&](QImage image) { result = std::move(image); });
        executor_->drain();
        return result;
    }

    testing::TemporaryFolder folder_;
    std::shared_ptr<FakeApplicationIcons> icons_ = std::make_shared<FakeApplicationIcons>();
    std::shared_ptr<ManualExecutor> executor_ = std::make_shared<ManualExecutor>();
    FileThumbnailCache cache_{icons_, executor_, [](std::function<void()> job) { job(); }};
};

TEST_F(FileThumbnailCacheTests, PicturesPagesAndTypeIcons) {
    QImage photo(800, 400, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(at("photo.png")));
    const auto pdf = testing::onePagePDF(200, 100, 0, "0 0 1 rg 20 20 160 60 re f");
    std::ofstream(folder_.path() / "page.pdf", std::ios::binary)
        .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    std::ofstream(folder_.path() / "notes.xyz-unknown") << "text";
    QDir().mkpath(at("folder"));

    const QImage picture = thumbnail(at("photo.png"), true);
    EXPECT_EQ(picture.size(), QSize(384, 192));
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(Qt::darkGreen));

    const QImage page = thumbnail(at("page.pdf"), true);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width(), 384);
    EXPECT_EQ(page.pixelColor(page.width() / 2, page.height() / 2), QColor(Qt::blue));

    struct Case {
        const char* name;
        bool exists;
        QColor icon;
    };
    for (const Case& c : {Case{"missing.pdf", false, Qt::red}, Case{"missing.qqq", false, Qt::gray},
                          Case{"folder", true, Qt::yellow}}) {
        SCOPED_TRACE(c.name);
        const QImage icon = thumbnail(at(c.name), c.exists);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixelColor(5, 5), c.icon);
    }
}

// A text file never reaches the image decoder, which would log it as a broken picture.
TEST_F(FileThumbnailCacheTests, ATextFileGetsItsTypeIconWithoutADecodeAttempt) {
    icons_->add("text-plain", Qt::cyan);
    std::ofstream(folder_.path() / "文件1.txt") << "第一行\nsecond line\n";
    const auto logger =
        std::make_shared<DiagnosticLogger>(folder_.path() / "support", std::make_shared<ManualClock>(), nullptr);
    DiagnosticLogger::install(logger);

    const QImage icon = thumbnail(at("文件1.txt"), true);

    DiagnosticLogger::install(nullptr);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixelColor(5, 5), QColor(Qt::cyan));
    logger->flush();
    const std::string log =
        logger->readIfPresent(logger->logDirectory() / DiagnosticLogPolicy::currentFileName).value_or("");
    EXPECT_EQ(log.find("decode failed"), std::string::npos) << log;
}

TEST_F(FileThumbnailCacheTests, AskedTwiceTheCachedThumbnailComesBackWhateverTheFileDid) {
    QImage photo(50, 50, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(at("photo.png")));
    ASSERT_FALSE(thumbnail(at("photo.png"), true).isNull());
    QFile::remove(at("photo.png"));

    EXPECT_EQ(cache_.cachedThumbnail(at("photo.png"), 192).pixelColor(0, 0), QColor(Qt::darkGreen));
    EXPECT_EQ(thumbnail(at("photo.png"), false).pixelColor(0, 0), QColor(Qt::darkGreen));
    EXPECT_EQ(icons_->lookupCount(), 0);

    // Once cleared, it is made again from what is there now.
    cache_.clear();
    EXPECT_TRUE(cache_.cachedThumbnail(at("photo.png"), 192).isNull());
    EXPECT_EQ(thumbnail(at("photo.png"), false).pixelColor(5, 5), QColor(Qt::gray));
}

// Two hundred missing PDFs hold one picture of the PDF icon, not two hundred.
TEST_F(FileThumbnailCacheTests, FilesOfOneTypeShareOnePictureOfItsIcon) {
    const QImage first = thumbnail(at("a.pdf"), false);
    const QImage second = thumbnail(at("b.pdf"), false);
    const QImage other = thumbnail(at("c.qqq"), false);
    EXPECT_EQ(first.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    EXPECT_NE(first.cacheKey(), other.cacheKey());
    EXPECT_EQ(icons_->lookupCount(), 2) << "one per type";
}

TEST_F(FileThumbnailCacheTests, UsesTheDesktopsThumbnailOnlyForTheSameVersionOfTheFile) {
    std::ofstream(folder_.path() / "report.txt") << "words";
    const QString path = at("report.txt");
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    const QString large = at("cache/thumbnails/large");
    QDir().mkpath(large);
    const QString thumbnailFile = large + "/" + QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
    // As thumbnailers write them: tEXt chunks right after the header.
    auto writeThumbnail = [&](const QString& mtime) {
        QImage image(256, 128, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
        QByteArray chunks;
        auto appendWord = [&](quint32 word) {
            for (int shift : {24, 16, 8, 0}) {
                chunks += static_cast<char>(word >> shift);
            }
        };
        for (const auto& [key, value] : {std::pair{QByteArray("Thumb::URI"), uri}, {"Thumb::MTime", mtime.toUtf8()}}) {
            const QByteArray typeAndData = "tEXt" + key + '\0' + value;
            const quint32 crc = HeaderImageInfoReader::pngChunkChecksum(
                std::string_view(typeAndData.constData(), static_cast<std::size_t>(typeAndData.size())));
            appendWord(static_cast<quint32>(typeAndData.size() - 4));
            chunks += typeAndData;
            appendWord(crc);
        }
        png.insert(33, chunks); // after the signature and the header chunk
        QFile file(thumbnailFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
    };

    writeThumbnail("12345");
    EXPECT_NE(cache_.makeThumbnail(path, true, 192).pixelColor(5, 5), QColor(Qt::magenta));

    writeThumbnail(QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    const QImage current = cache_.makeThumbnail(path, true, 192);
    EXPECT_EQ(current.pixelColor(5, 5), QColor(Qt::magenta));
    EXPECT_EQ(current.size(), QSize(256, 128));
}

TEST_F(FileThumbnailCacheTests, ReportsWhetherTheFirstFileExists) {
    std::ofstream(folder_.path() / "a.txt") << "abc";
    std::optional<FileRecordSupport::FileItemInfo> present;
    std::optional<FileRecordSupport::FileItemInfo> gone;
    cache_.fileInfo((folder_.path() / "a.txt").string(), [&](auto info) { present = info; });
    cache_.fileInfo((folder_.path() / "b.txt").string(), [&](auto info) { gone = info; });
    executor_->drain();
    ASSERT_TRUE(present && gone);
    EXPECT_TRUE(present->exists);
    EXPECT_EQ(present->byteCount, 3);
    EXPECT_FALSE(gone->exists);
}

} // namespace
} // namespace tavrilune

#include "app/imaging/ImageDecoding.h"

#include <sys/stat.h>

#include <filesystem>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <gtest/gtest.h>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/imaging/ImagePreviewCache.h"
#include "core/support/fake/ManualClock.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

QString inFolder(const testing::TemporaryFolder& folder, const char* name) {
    return QString::fromStdString((folder.path() / name).string());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray pngBytes(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG whose header claims `width` × `height`, with a valid header checksum.
QByteArray withHeaderSize(QByteArray png, quint32 width, quint32 height) {
    auto bigEndian = [](quint32 value) {
        const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                               static_cast<char>(value >> 8), static_cast<char>(value)};
        return QByteArray(bytes, 4);
    };
    png.replace(16, 4, bigEndian(width));
    png.replace(20, 4, bigEndian(height));
    const QByteArray typeAndData = png.mid(12, 17);
    png.replace(29, 4,
                bigEndian(HeaderImageInfoReader::pngChunkChecksum(
                    std::string_view(typeAndData.constData(), typeAndData.size()))));
    return png;
}

TEST(ImageDecodingTests, DecodesA40MegapixelPngToTheAskedSize) {
    const testing::TemporaryFolder folder;
    const QString path = inFolder(folder, "large.png");
    writeFile(path, pngBytes({8000, 5000}));

    const QImage image = ImageDecoding::decode(path, 512);
    EXPECT_EQ(image.size(), QSize(512, 320));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(ImagePreviewCache::pixelSize(path), (ImagePixelSize{8000, 5000}));
}

TEST(ImageDecodingTests, NeverEnlargesAndAppliesNoMoreThanItIsAsked) {
    const testing::TemporaryFolder folder;
    const QString path = inFolder(folder, "small.png");
    writeFile(path, pngBytes({20, 10}));
    EXPECT_EQ(ImageDecoding::decode(path, 512).size(), QSize(20, 10));
}

TEST(ImageDecodingTests, WhatIsNoReadableImageGivesNothingAtOnce) {
    const testing::TemporaryFolder folder;
    const QString fifo = inFolder(folder, "pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = inFolder(folder, "notes.png");
    writeFile(text, "just some words\n");
    const QString cut = inFolder(folder, "cut.png");
    writeFile(cut, pngBytes({400, 300}).left(120));

    for (const QString& path : {fifo, text, cut, inFolder(folder, "missing.png"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(ImageDecoding::decode(path, 128).isNull());
    }
    EXPECT_EQ(ImagePreviewCache::pixelSize(text), std::nullopt);
    EXPECT_EQ(ImagePreviewCache::pixelSize(inFolder(folder, "missing.png")), std::nullopt);
}

TEST(ImageDecodingTests, AFileThatWillNotDecodeIsLoggedOnceWithoutTheUsersName) {
    const testing::TemporaryFolder folder;
    const std::filesystem::path pictures = folder.path() / "Pictures";
    std::filesystem::create_directories(pictures);
    const QString first = QString::fromStdString((pictures / "first.png").string());
    const QString second = QString::fromStdString((pictures / "second.png").string());
    writeFile(first, "not a picture\n");
    writeFile(second, pngBytes({400, 300}).left(120));

    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(folder.path().string()));
    const auto logger =
        std::make_shared<DiagnosticLogger>(folder.path() / "support", std::make_shared<ManualClock>(), nullptr);
    DiagnosticLogger::install(logger);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_TRUE(ImageDecoding::decode(first, 128).isNull());
    }
    EXPECT_TRUE(ImageDecoding::decode(second, 512).isNull());
    DiagnosticLogger::install(nullptr);
    qputenv("HOME", home);

    const std::optional<std::string> log =
        logger->readIfPresent(logger->logDirectory() / DiagnosticLogPolicy::currentFileName);
    ASSERT_TRUE(log);
    EXPECT_EQ(
        QString::fromStdString(*log).count(QStringLiteral("image preview decode failed for ~/Pictures/first.png")), 1);
    EXPECT_EQ(
        QString::fromStdString(*log).count(QStringLiteral("image preview decode failed for ~/Pictures/second.png")), 1);
    EXPECT_EQ(log->find(folder.path().string()), std::string::npos) << *log;
}

TEST(ImageDecodingTests, PixelSizeIsAbsentWithoutBothDimensions) {
    const testing::TemporaryFolder folder;
    const QString path = inFolder(folder, "zero-width.png");
    writeFile(path, withHeaderSize(pngBytes({30, 20}), 0, 20));
    EXPECT_EQ(ImagePreviewCache::pixelSize(path), std::nullopt);
}

TEST(ImageDecodingTests, RefusesHeadersAboveTheHistoryBoundUndecoded) {
    const testing::TemporaryFolder folder;
    const QString path = inFolder(folder, "huge.png");
    writeFile(path, withHeaderSize(pngBytes({30, 20}), 20000, 20000));
    EXPECT_TRUE(ImageDecoding::decode(path, 128).isNull());
}

} // namespace
} // namespace tavrilune

#include "app/platform/ImageFileReader.h"

#include <fstream>
#include <string>

#include <QImage>
#include <gtest/gtest.h>

#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

struct Header {
    const char* name;
    std::string bytes;
    const char* format;
};

class ImageFileReaderTest : public ::testing::Test {
protected:
    QString write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path file = folder.path() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return QString::fromStdString(file.string());
    }

    testing::TemporaryFolder folder;
};

// Formats are told by the first bytes, never by the name; anything else, an empty file
// and a missing one are left to Qt's detection.
TEST_F(ImageFileReaderTest, TheFirstBytesNameTheFormatAndOnlyThoseTurnDetectionOff) {
    const Header headers[] = {
        {"png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "png"},
        {"jpeg", "\xff\xd8\xff\xe0\0\x10JFIF", "jpeg"},
        {"gif87", "GIF87a", "gif"},
        {"gif89", "GIF89a", "gif"},
        {"bmp", "BM6\0\0\0", "bmp"},
        {"tiff little", std::string("II*\0\x08\0\0\0", 8), "tiff"},
        {"tiff big", std::string("MM\0*\0\0\0\x08", 8), "tiff"},
        {"webp", std::string("RIFF\0\0\0\0WEBPVP8 ", 16), "webp"},
        {"riff without webp", std::string("RIFF\0\0\0\0WAVEfmt ", 16), ""},
        {"portable pixmap", "P6\n1 1\n255\n", ""},
        {"empty", "", ""},
    };
    for (const Header& header : headers) {
        SCOPED_TRACE(header.name);
        const QString path = write(std::string(header.name) + ".jpg", header.bytes);
        QImageReader reader;
        ImageFileReader::open(reader, path);
        EXPECT_EQ(reader.fileName(), path);
        if (std::string(header.format).empty()) {
            EXPECT_TRUE(reader.autoDetectImageFormat());
        } else {
            EXPECT_EQ(reader.format(), QByteArray(header.format));
            EXPECT_FALSE(reader.autoDetectImageFormat());
        }
    }

    QImageReader missing;
    ImageFileReader::open(missing, QString::fromStdString((folder.path() / "gone.png").string()));
    EXPECT_TRUE(missing.autoDetectImageFormat());
    EXPECT_TRUE(missing.read().isNull());
}

TEST_F(ImageFileReaderTest, APictureReadsByItsContentWhateverItsName) {
    QImage red(3, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString path = QString::fromStdString((folder.path() / "red.jpg").string());
    ASSERT_TRUE(red.save(path, "PNG"));

    QImageReader reader;
    ImageFileReader::open(reader, path);
    const QImage read = reader.read();
    ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(read.size(), QSize(3, 2));
    EXPECT_EQ(read.pixelColor(2, 1), QColor(Qt::red));
}

} // namespace
} // namespace tavrilune

#include "core/support/ImageInfoReader.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/support/PNGEncoder.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

std::string bytes(std::initializer_list<int> values) {
    std::string result;
    for (const int value : values) {
        result += static_cast<char>(value);
    }
    return result;
}

// `base` with the bytes at `offset` replaced by `patch`.
std::string patched(std::string base, size_t offset, const std::string& patch) {
    return base.replace(offset, patch.size(), patch);
}

std::optional<ImagePixelSize> sizeOf(const std::string& data) {
    return HeaderImageInfoReader::pixelSize(std::string_view(data));
}

// 640 × 480, RGBA, with the checksum of its IHDR.
const std::string kPng = bytes({0x89, 'P',  'N',  'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I',  'H',  'D',  'R', 0,
                                0,    0x02, 0x80, 0,   0,    0x01, 0xE0, 8,    6, 0, 0, 0,  0x35, 0xD1, 0xDC, 0xE4});

const std::string kJpegStart = bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});

// A huffman table whose bytes would read as a plausible frame header, a fill byte, then
// a progressive frame of 300 × 200.
const std::string kJpeg =
    kJpegStart + bytes({0xFF, 0xC4, 0, 8, 0, 1, 2, 3, 4, 5}) +
    bytes({0xFF, 0xFF, 0xC2, 0, 17, 8, 0, 200, 0x01, 0x2C, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});

// An arithmetic-conditioning segment shaped exactly like a 16 × 16 frame, then a
// baseline frame of 2 × 1.
const std::string kJpegAfterDac = kJpegStart + bytes({0xFF, 0xCC, 0, 11, 8, 0, 16, 0, 16, 1, 1, 0x11, 0}) +
                                  bytes({0xFF, 0xC0, 0, 11, 8, 0, 1, 0, 2, 1, 1, 0x11, 0});

const std::string kGif = bytes({'G', 'I', 'F', '8', '9', 'a', 0x40, 0x01, 0xF0, 0x00, 0xF7, 0, 0});

const std::string kBmpFileHeader = bytes({'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0});

// 16 × 9, 12-byte core header with 16-bit sizes.
const std::string kBmpCore = kBmpFileHeader + bytes({12, 0, 0, 0, 16, 0, 9, 0, 1, 0, 24, 0});

// 1280 × 720 stored top-down (height −720).
const std::string kBmpInfo = kBmpFileHeader +
                             bytes({40, 0, 0, 0, 0x00, 0x05, 0, 0, 0x30, 0xFD, 0xFF, 0xFF, 1, 0, 32, 0}) +
                             std::string(24, '\0');

// Little-endian, width 800 as SHORT, height 600 as LONG, one other tag.
const std::string kTiffLittle = bytes({'I',  'I',  0x2A, 0, 8, 0,    0,    0, 3, 0, 0x00, 0x01, 3, 0,    1,    0, 0,
                                       0,    0x20, 0x03, 0, 0, 0x01, 0x01, 4, 0, 1, 0,    0,    0, 0x58, 0x02, 0, 0,
                                       0x03, 0x01, 3,    0, 1, 0,    0,    0, 1, 0, 0,    0,    0, 0,    0,    0});

// Big-endian, directory at 16, width 65536 as LONG, height 7 as SHORT.
const std::string kTiffBig =
    bytes({'M', 'M', 0, 0x2A, 0, 0, 0, 16,   0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 0, 0, 2, 0x01, 0x00, 0, 4, 0,
           0,   0,   1, 0,    1, 0, 0, 0x01, 0x01, 0,    3,    0,    0, 0, 1, 0, 7, 0, 0,    0,    0, 0, 0});

struct ValidHeader {
    const char* name;
    std::string data;
    ImagePixelSize expected;
};

const std::vector<ValidHeader>& validHeaders() {
    static const std::vector<ValidHeader> headers = {
        {"png", kPng, {640, 480}},
        {"jpeg progressive after huffman table", kJpeg, {300, 200}},
        {"jpeg baseline after conditioning table", kJpegAfterDac, {2, 1}},
        {"gif89a", kGif, {320, 240}},
        {"gif87a", patched(kGif, 0, "GIF87a"), {320, 240}},
        {"bmp core header", kBmpCore, {16, 9}},
        {"bmp info header top-down", kBmpInfo, {1280, 720}},
        {"bmp info header bottom-up", patched(kBmpInfo, 22, bytes({0xD0, 0x02, 0, 0})), {1280, 720}},
        {"bmp largest top-down height", patched(kBmpInfo, 22, bytes({1, 0, 0, 0x80})), {1280, 2147483647}},
        {"tiff little-endian", kTiffLittle, {800, 600}},
        {"tiff big-endian", kTiffBig, {65536, 7}},
    };
    return headers;
}

TEST(ImageInfoReaderTest, ReadsTheSizeFromEachFormatsHeader) {
    for (const ValidHeader& header : validHeaders()) {
        EXPECT_EQ(sizeOf(header.data), header.expected) << header.name;
        // Whatever follows the header does not matter.
        EXPECT_EQ(sizeOf(header.data + std::string(100, '\xAB')), header.expected) << header.name;
    }
}

TEST(ImageInfoReaderTest, ReportsZeroSidesAsTheHeaderStatesThem) {
    EXPECT_EQ(sizeOf(patched(kGif, 6, bytes({0, 0, 0, 0}))), (ImagePixelSize{0, 0}));
    EXPECT_EQ(sizeOf(patched(kJpeg, 36, bytes({0, 0}))), (ImagePixelSize{300, 0}));
}

TEST(ImageInfoReaderTest, EveryTruncatedHeaderGivesNoValue) {
    for (const ValidHeader& header : validHeaders()) {
        for (size_t length = 0; length < header.data.size(); ++length) {
            EXPECT_FALSE(sizeOf(header.data.substr(0, length))) << header.name << " cut at " << length;
        }
    }
}

// Whole pictures and the same cut at points a copy stopped part-way leaves them.
TEST(ImageInfoReaderTest, TellsAPictureCutShortFromAWholeOne) {
    std::vector<std::uint8_t> pixels(48 * 32 * 4);
    std::mt19937 noise(7);
    for (std::uint8_t& value : pixels) {
        value = static_cast<std::uint8_t>(noise());
    }
    const std::vector<std::uint8_t> encoded = PNGEncoder::encodeRGBA(pixels, 48, 32).value();
    const std::string png(encoded.begin(), encoded.end());
    // The frame and the scan of kJpeg, the scan's data with a stuffed 0xFF, then its end.
    const std::string jpeg = kJpeg + bytes({0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0}) +
                             bytes({0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0x78}) + bytes({0xFF, 0xD9});
    const std::string gif = kGif + bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0}) + ";";
    const struct {
        const char* name;
        std::string data;
        bool cutShort;
    } cases[] = {
        {"png", png, false},
        {"png with bytes after its end", png + "trailing", false},
        {"png cut in its data", png.substr(0, png.size() * 3 / 5), true},
        {"png without its last byte", png.substr(0, png.size() - 1), true},
        {"png header alone", kPng, true},
        {"jpeg", jpeg, false},
        {"jpeg with bytes after its end", jpeg + "trailing", false},
        {"jpeg cut in its scan", jpeg.substr(0, jpeg.size() - 3), true},
        {"jpeg cut before its scan", kJpeg, true},
        {"gif", gif, false},
        {"gif without its trailer", gif.substr(0, gif.size() - 1), true},
        {"bmp, not looked into", kBmpInfo.substr(0, 20), false},
        {"no picture", "plain words", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeaderImageInfoReader::isCutShort(c.data), c.cutShort) << c.name;
    }
}

TEST(ImageInfoReaderTest, DamagedAndHostileHeadersGiveNoValue) {
    const std::string jpegSof = bytes({0xFF, 0xC0, 0, 17, 8, 0, 10, 0, 10, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"unknown format", "hello, world, this is text"},
        {"png wrong checksum", patched(kPng, 29, bytes({0, 0, 0, 0}))},
        {"png ihdr length not 13", patched(kPng, 8, bytes({0, 0, 0, 14}))},
        {"png first chunk not ihdr", patched(kPng, 12, "IDAT")},
        {"png width beyond 31 bits",
         patched(kPng, 16, bytes({0x80, 0, 0, 0, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0x50, 0xBD, 0x8A, 0xA0}))},
        {"gif unknown version", patched(kGif, 0, "GIF88a")},
        {"jpeg segment length 0", kJpegStart.substr(0, 4) + bytes({0, 0}) + kJpegStart.substr(6) + jpegSof},
        {"jpeg segment length 1", kJpegStart.substr(0, 4) + bytes({0, 1}) + kJpegStart.substr(6) + jpegSof},
        {"jpeg segment longer than the data", kJpegStart.substr(0, 4) + bytes({0xFF, 0xFF}) + kJpegStart.substr(6)},
        {"jpeg frame length below 8", kJpegStart + patched(jpegSof, 2, bytes({0, 7}))},
        {"jpeg frame without components", kJpegStart + patched(jpegSof, 9, bytes({0}))},
        {"jpeg frame shorter than its components", kJpegStart + patched(jpegSof, 2, bytes({0, 16}))},
        {"jpeg scan before frame", kJpegStart + bytes({0xFF, 0xDA, 0, 2}) + jpegSof},
        {"jpeg end before frame", kJpegStart + bytes({0xFF, 0xD9}) + jpegSof},
        {"jpeg second start of image", kJpegStart + bytes({0xFF, 0xD8}) + jpegSof},
        {"jpeg data where a marker belongs", kJpegStart + bytes({0x00}) + jpegSof},
        {"jpeg only fill bytes", bytes({0xFF, 0xD8}) + std::string(5000, '\xFF')},
        {"bmp header size unknown", patched(kBmpInfo, 14, bytes({200, 0, 0, 0}))},
        {"bmp header size huge", patched(kBmpInfo, 14, bytes({0xFF, 0xFF, 0xFF, 0xFF}))},
        {"bmp header size zero", patched(kBmpInfo, 14, bytes({0, 0, 0, 0}))},
        {"bmp negative width", patched(kBmpInfo, 18, bytes({0xFF, 0xFF, 0xFF, 0xFF}))},
        {"bmp most negative height", patched(kBmpInfo, 22, bytes({0, 0, 0, 0x80}))},
        {"tiff directory past the end", patched(kTiffLittle, 4, bytes({0, 0x10, 0, 0}))},
        {"tiff directory at the largest offset", patched(kTiffLittle, 4, bytes({0xFF, 0xFF, 0xFF, 0xFF}))},
        {"tiff directory just before the end", patched(kTiffLittle, 4, bytes({49, 0, 0, 0}))},
        {"tiff directory inside the header", patched(kTiffLittle, 4, bytes({4, 0, 0, 0}))},
        {"tiff huge entry count", patched(kTiffLittle, 8, bytes({0xFF, 0xFF}))},
        {"tiff one entry too many", patched(kTiffLittle, 8, bytes({4, 0}))},
        {"tiff no entries", patched(kTiffLittle, 8, bytes({0, 0}))},
        {"tiff width as text", patched(kTiffLittle, 12, bytes({2, 0}))},
        {"tiff width with two values", patched(kTiffLittle, 14, bytes({2, 0, 0, 0}))},
        {"tiff width with a huge count", patched(kTiffLittle, 14, bytes({0xFF, 0xFF, 0xFF, 0xFF}))},
        {"tiff without height", patched(kTiffLittle, 22, bytes({0x02, 0x01}))},
        {"tiff big variant", patched(kTiffLittle, 2, bytes({0x2B, 0}))},
    };
    for (const auto& broken : cases) {
        EXPECT_FALSE(sizeOf(broken.data)) << broken.name;
    }
}

TEST(ImageInfoReaderTest, RandomAndMutatedBytesNeverCrash) {
    std::mt19937 random(20240611);
    auto randomBytes = [&](size_t count) {
        std::string result(count, '\0');
        for (char& c : result) {
            c = static_cast<char>(random() & 0xFF);
        }
        return result;
    };
    const std::vector<std::string> signatures = {
        "", kPng.substr(0, 8), "GIF89a", "\xFF\xD8\xFF", "BM", std::string("II*\0", 4), std::string("MM\0*", 4)};
    for (int i = 0; i < 3000; ++i) {
        const std::string& signature = signatures[static_cast<size_t>(i) % signatures.size()];
        (void)sizeOf(signature + randomBytes(random() % 200));
    }
    for (const ValidHeader& header : validHeaders()) {
        for (int i = 0; i < 500; ++i) {
            std::string mutated = header.data;
            for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips) {
                mutated[random() % mutated.size()] = static_cast<char>(random() & 0xFF);
            }
            (void)sizeOf(mutated);
        }
    }
}

class ImageInfoReaderFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavrilune-image-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path write(const std::string& name, const std::string& contents) {
        std::ofstream(root_ / name, std::ios::binary) << contents;
        return root_ / name;
    }

    // A JPEG whose frame follows `segments` application segments of the largest size.
    static std::string jpegAfterLargeSegments(int segments) {
        std::string data = bytes({0xFF, 0xD8});
        for (int i = 0; i < segments; ++i) {
            data += bytes({0xFF, 0xE1, 0xFF, 0xFF}) + std::string(0xFFFF - 2, '\x11');
        }
        return data + bytes({0xFF, 0xC0, 0, 11, 8, 0x0B, 0xB8, 0x0F, 0xA0, 1, 1, 0x11, 0});
    }

    fs::path root_;
    HeaderImageInfoReader reader_;
};

TEST_F(ImageInfoReaderFileTest, ReadsFilesAndGivesNoValueForMissingOrSpecialPaths) {
    EXPECT_EQ(reader_.pixelSize(write("a.png", kPng + std::string(4096, '\0'))), (ImagePixelSize{640, 480}));
    EXPECT_EQ(reader_.pixelSize(write("b.tiff", kTiffBig)), (ImagePixelSize{65536, 7}));
    EXPECT_FALSE(reader_.pixelSize(write("empty", "")));
    EXPECT_FALSE(reader_.pixelSize(root_ / "missing.png"));
    EXPECT_FALSE(reader_.pixelSize(root_));
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(reader_.pixelSize(root_ / "fifo")); // must not block
}

TEST_F(ImageInfoReaderFileTest, FindsAJpegFrameBehindLargeSegmentsWithinTheFirstMegabyte) {
    EXPECT_EQ(reader_.pixelSize(write("near.jpg", jpegAfterLargeSegments(15))), (ImagePixelSize{4000, 3000}));

    // Beyond the bounded prefix the file is not read any further.
    const std::string far = jpegAfterLargeSegments(17);
    EXPECT_EQ(sizeOf(far), (ImagePixelSize{4000, 3000}));
    EXPECT_FALSE(reader_.pixelSize(write("far.jpg", far)));
}

} // namespace
} // namespace tavrilune

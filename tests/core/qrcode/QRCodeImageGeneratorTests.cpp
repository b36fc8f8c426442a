#include "core/qrcode/QRCodeImageGenerator.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qrcode/QRCodeError.h"
#include "tests/core/qrcode/QRCodeTestSupport.h"

namespace tavrilune {
namespace {

using testing::decodePng;
using testing::GreyImage;
using testing::scanQRCode;

QRCodeError::Case failureOf(const std::string& content, double scale) {
    try {
        QRCodeImageGenerator::pngData(content, scale);
    } catch (const QRCodeError& error) {
        return error.errorCase();
    }
    ADD_FAILURE() << "an image was made";
    return QRCodeError::Case::unsafeDirectory;
}

struct RoundTripCase {
    const char* name;
    std::string content;
    std::string message;

    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
};

class QRCodeRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(QRCodeRoundTripTest, ImageScansBackToTheTrimmedUTF8BytesAtLevelM) {
    const RoundTripCase& c = GetParam();

    const std::optional<GreyImage> image = decodePng(QRCodeImageGenerator::pngData(c.content, 12));

    ASSERT_TRUE(image);
    const auto scanned = scanQRCode(*image);
    ASSERT_TRUE(scanned) << "no QR code found";
    EXPECT_EQ(scanned->bytes, c.message);
    EXPECT_EQ(scanned->errorCorrectionLevel, "M");
    // A square of whole modules at 12 pixels each, quiet zone included, and each module
    // one flat colour: no smoothing between modules.
    EXPECT_EQ(image->width, image->height);
    ASSERT_EQ(image->width % 12, 0U);
    const std::uint32_t symbolModules = image->width / 12 - 2 * QRCodeImageGenerator::quietZoneModules;
    EXPECT_EQ((symbolModules - 21) % 4, 0U) << symbolModules << " is no QR symbol width";
    EXPECT_TRUE(testing::isBlockUniform(*image, 12));
}

INSTANTIATE_TEST_SUITE_P(
    Contents, QRCodeRoundTripTest,
    ::testing::Values(
        RoundTripCase{"ASCII", "https://example.com/a?b=1&c=%20", "https://example.com/a?b=1&c=%20"},
        RoundTripCase{"Trimmed", " \t hello world \r\n", "hello world"},
        // Kanji-mode guessing would turn these bytes into other characters.
        RoundTripCase{"CJK", "二维码内容：你好，世界。日本語テキスト", "二维码内容：你好，世界。日本語テキスト"},
        RoundTripCase{"Emoji", "\u3000👍🏽 家庭 👨‍👩‍👧\u3000", "👍🏽 家庭 👨‍👩‍👧"},
        RoundTripCase{"EmbeddedNul", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// A version-40 symbol holds 2331 bytes at level M (2953 at level L): the limit shows
// which level is used.
TEST(QRCodeImageGeneratorTest, LargestSymbolAtLevelMIsTheLimit) {
    const std::vector<std::uint8_t> png = QRCodeImageGenerator::pngData(std::string(2331, 'x'), 12);
    const std::optional<GreyImage> image = decodePng(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, (177U + 8U) * 12U);

    EXPECT_EQ(failureOf(std::string(2332, 'x'), 12), QRCodeError::Case::generationFailed);
}

TEST(QRCodeImageGeneratorTest, RefusesBlankContentAndUnusableScales) {
    EXPECT_EQ(failureOf("", 12), QRCodeError::Case::emptyContent);
    EXPECT_EQ(failureOf(" \n\t\u2028", 12), QRCodeError::Case::emptyContent);
    for (const double scale : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e9}) {
        EXPECT_EQ(failureOf("x", scale), QRCodeError::Case::generationFailed) << scale;
    }
}

TEST(QRCodeImageGeneratorTest, FractionalScaleRoundsTheImageOutwardAndStillScans) {
    // "x" fits version 1: 21 modules plus two quiet zones of 4 make 29.
    const std::optional<GreyImage> image = decodePng(QRCodeImageGenerator::pngData("x", 2.5));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 73U); // ceil(29 * 2.5)
    const auto scanned = scanQRCode(*image);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->bytes, "x");
}

// A module file that is not there and one that is not a library both give the module's own
// case, with the loader's reason kept for the log; the built module is found and encodes.
TEST(QRCodeModuleTest, UnloadableFilesAreMissingModules) {
    namespace fs = std::filesystem;
    const fs::path notThere = fs::path(TAVRILUNE_TEST_OUTPUT) / "no-such-folder" / qrcode_module::fileName;
    const fs::path notALibrary = fs::path(TAVRILUNE_TEST_FIXTURES) / "ocr" / "dark-theme.txt";
    for (const fs::path& path : {notThere, notALibrary}) {
        SCOPED_TRACE(path.string());
        try {
            (void)QRCodeImageGenerator::loadQRCodeModule(path);
            FAIL() << "loaded";
        } catch (const QRCodeError& error) {
            EXPECT_EQ(error.errorCase(), QRCodeError::Case::moduleMissing);
            EXPECT_GT(std::string(error.what()).size(), std::string("moduleMissing: ").size());
        }
    }
    const std::optional<qrcode_module::Symbol> symbol = QRCodeImageGenerator::qrCodeModule().encode("hello");
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->width, 21); // version 1
    EXPECT_EQ(symbol->dark.size(), 21u * 21u);
}

} // namespace
} // namespace tavrilune

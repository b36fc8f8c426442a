#include "core/clipboard/ClipboardRecordFactory.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/clipboard/ContentHasher.h"
#include "core/support/PNGEncoder.h"
#include "core/support/Text.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/core/clipboard/ClipboardTestSupport.h"

namespace tavrilune {
namespace {

using testing::Bytes;

Bytes pngOf(std::uint32_t width, std::uint32_t height) {
    const Bytes pixels(std::size_t{width} * height * 4, 0x80);
    return PNGEncoder::encodeRGBA(pixels, width, height).value();
}

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class ClipboardRecordFactoryTest : public ::testing::Test {
protected:
    ClipboardRecord make(const ClipboardPayload& payload) {
        return ClipboardRecordFactory::record(payload, now, limits, ids);
    }

    ClipboardRecordFactoryError failure(const ClipboardPayload& payload) {
        try {
            make(payload);
        } catch (const ClipboardRecordFactoryError& error) {
            return error;
        }
        ADD_FAILURE() << "the payload became a record";
        return ClipboardRecordFactoryError::emptyText();
    }

    Date now{1'700'000'000.5};
    ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
    SequentialUuidSource ids{7};
};

TEST_F(ClipboardRecordFactoryTest, TextIsTrimmedAndHashedAfterTrimming) {
    const ClipboardRecord record = make(ClipboardPayload::text("  word\t \n"));

    EXPECT_EQ(record.id, SequentialUuidSource(7).next());
    EXPECT_EQ(record.kind, ClipboardKind::text);
    EXPECT_EQ(record.text, "word");
    EXPECT_EQ(record.preview, "word");
    EXPECT_EQ(record.contentHash, ContentHasher::hash(ClipboardKind::text, "word"));
    EXPECT_EQ(record.createdAt, now);
    EXPECT_FALSE(record.urlString || record.imagePath || record.sourceApplicationName ||
                 record.sourceApplicationBundleIdentifier || record.lastUsedAt || record.favoritedAt);

    EXPECT_EQ(make(ClipboardPayload::text("word")).contentHash, record.contentHash);
    EXPECT_EQ(failure(ClipboardPayload::text(" \n\t\u3000 ")), ClipboardRecordFactoryError::emptyText());
}

TEST_F(ClipboardRecordFactoryTest, TextLimitCountsUtf8BytesAndAcceptsExactlyTheLimit) {
    limits.maximumTextItemBytes = 6;
    EXPECT_EQ(make(ClipboardPayload::text(" abcdef ")).text, "abcdef");
    EXPECT_EQ(make(ClipboardPayload::text("中文")).text, "中文");
    EXPECT_EQ(failure(ClipboardPayload::text("abcdefg")), ClipboardRecordFactoryError::textTooLarge(6));
    EXPECT_EQ(failure(ClipboardPayload::text("中文a")), ClipboardRecordFactoryError::textTooLarge(6));
}

TEST_F(ClipboardRecordFactoryTest, LinkAnywhereInTheTextMakesALinkRecordKeepingTheWholeText) {
    const std::string sentence = "详情见 https://example.com/a?b=1 谢谢";
    const ClipboardRecord record = make(ClipboardPayload::text(sentence + "\n"));

    EXPECT_EQ(record.kind, ClipboardKind::link);
    EXPECT_EQ(record.urlString, "https://example.com/a?b=1");
    EXPECT_EQ(record.text, sentence);
    EXPECT_EQ(record.contentHash, ContentHasher::hash(ClipboardKind::link, sentence));
}

TEST_F(ClipboardRecordFactoryTest, PreviewKeepsTheFirst240UserPerceivedCharacters) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += "e\u0301"; // one character of two code points
    }
    const ClipboardRecord record = make(ClipboardPayload::text(text));

    EXPECT_EQ(Text::graphemeCount(record.preview), 240u);
    EXPECT_EQ(record.preview, text.substr(0, 240 * 3));
    EXPECT_EQ(record.contentHash, ContentHasher::hash(ClipboardKind::text, text));
}

TEST_F(ClipboardRecordFactoryTest, ImageIsNamedByItsDigestSnapshotMarkerAndExtension) {
    const Bytes png = pngOf(4, 3);
    const Bytes snapshot = bytesOf("snapshot bytes");

    const ClipboardRecord plain = make(ClipboardPayload::image(png, "png"));
    EXPECT_EQ(plain.kind, ClipboardKind::image);
    EXPECT_EQ(plain.contentHash, ContentHasher::hash(ClipboardKind::image, std::span(png)) + ".png");
    EXPECT_EQ(plain.preview,
              "图片 " + ClipboardRecordFactory::fileStyleByteCount(static_cast<std::int64_t>(png.size())));
    EXPECT_FALSE(plain.text || plain.imagePath || plain.urlString);

    const ClipboardRecord withSnapshot = make(ClipboardPayload::image(png, "png", snapshot));
    const std::array<std::span<const std::uint8_t>, 2> parts = {std::span(snapshot), std::span(png)};
    EXPECT_EQ(withSnapshot.contentHash, ContentHasher::hash(ClipboardKind::image, parts) + ".source.png");
    EXPECT_EQ(withSnapshot.preview, plain.preview);
    EXPECT_NE(withSnapshot.contentHash.substr(0, 64), plain.contentHash.substr(0, 64));
}

TEST_F(ClipboardRecordFactoryTest, ImageExtensionIsNormalised) {
    const Bytes png = pngOf(1, 1);
    const std::pair<std::string, std::string> cases[] = {
        {" PNG \n", "png"}, {"jpg", "jpg"},   {"JPEG", "jpeg"}, {"tiff", "tiff"},
        {"gif", "tiff"},    {"heic", "tiff"}, {"", "tiff"},
    };
    for (const auto& [given, expected] : cases) {
        const std::string name = make(ClipboardPayload::image(png, given)).contentHash;
        EXPECT_EQ(name.substr(64), "." + expected) << given;
    }
}

TEST_F(ClipboardRecordFactoryTest, ImageChecksRunInOrderAndLimitsAcceptEquality) {
    const Bytes png = pngOf(4, 3);
    const Bytes snapshot(10, 0x01);
    const auto withSnapshot = ClipboardPayload::image(png, "png", snapshot);

    limits.maximumImageBytes = static_cast<std::int64_t>(png.size() + snapshot.size());
    EXPECT_NO_THROW(make(withSnapshot));
    limits.maximumImageBytes -= 1;
    EXPECT_EQ(failure(withSnapshot), ClipboardRecordFactoryError::imageTooLarge(limits.maximumImageBytes));

    // The byte limit is tested before the header is read.
    const Bytes garbage(100, 0xEE);
    limits.maximumImageBytes = 50;
    EXPECT_EQ(failure(ClipboardPayload::image(garbage, "png")), ClipboardRecordFactoryError::imageTooLarge(50));
    limits = ClipboardHistoryLimits::defaults();
    EXPECT_EQ(failure(ClipboardPayload::image(garbage, "png")), ClipboardRecordFactoryError::invalidImage());
    EXPECT_EQ(failure(ClipboardPayload::image({}, "png")), ClipboardRecordFactoryError::emptyImage());

    limits.maximumImagePixels = 12;
    EXPECT_NO_THROW(make(withSnapshot));
    limits.maximumImagePixels = 11;
    EXPECT_EQ(failure(withSnapshot), ClipboardRecordFactoryError::imageTooManyPixels(11));
}

TEST_F(ClipboardRecordFactoryTest, FileListKeepsTheFirst200AbsolutePaths) {
    std::vector<std::string> paths = {"relative/a.txt", "   ", " /home/u/Documents/ \n"};
    for (int i = 0; i < 205; ++i) {
        paths.push_back("/tmp/f" + std::to_string(i) + ".txt");
    }
    const ClipboardRecord record = make(ClipboardPayload::files(paths));

    EXPECT_EQ(record.kind, ClipboardKind::file);
    std::string expectedText = "/home/u/Documents/";
    std::string expectedNames = "Documents";
    for (int i = 0; i < 199; ++i) {
        expectedText += "\n/tmp/f" + std::to_string(i) + ".txt";
        expectedNames += "、f" + std::to_string(i) + ".txt";
    }
    EXPECT_EQ(record.text, expectedText);
    EXPECT_EQ(record.preview, Text::graphemePrefix(expectedNames, 240));
    EXPECT_EQ(Text::graphemeCount(record.preview), 240u);
    EXPECT_EQ(record.contentHash, ContentHasher::hash(ClipboardKind::file, expectedText));

    EXPECT_EQ(make(ClipboardPayload::files({"/"})).preview, "/");
    EXPECT_EQ(failure(ClipboardPayload::files({"a.txt", "./b", ""})), ClipboardRecordFactoryError::emptyFiles());
    EXPECT_EQ(failure(ClipboardPayload::files({})), ClipboardRecordFactoryError::emptyFiles());
}

TEST(FileStyleByteCount, UsesDecimalUnits) {
    const std::pair<std::int64_t, std::string> cases[] = {
        {1, "1 字节"},         {999, "999 字节"},     {1000, "1 KB"},
        {245'400, "245 KB"},   {999'499, "999 KB"},   {999'500, "1 MB"},
        {1'500'000, "1.5 MB"}, {10'000'000, "10 MB"}, {2'250'000'000, "2.25 GB"},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(ClipboardRecordFactory::fileStyleByteCount(bytes), expected) << bytes;
    }
}

} // namespace
} // namespace tavrilune

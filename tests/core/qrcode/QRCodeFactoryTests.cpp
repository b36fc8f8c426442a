#include "core/qrcode/QRCodeFactory.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/qrcode/QRCodeError.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

struct DefaultContentCase {
    const char* name;
    ClipboardKind kind;
    std::string preview;
    std::optional<std::string> text;
    std::optional<std::string> urlString;
    std::optional<std::string> expected;

    friend void PrintTo(const DefaultContentCase& c, std::ostream* os) { *os << c.name; }
};

class DefaultContentTest : public ::testing::TestWithParam<DefaultContentCase> {};

TEST_P(DefaultContentTest, ProposesTheFirstPresentFieldTrimmed) {
    const DefaultContentCase& c = GetParam();
    const ClipboardRecord record = testing::recordFixture(Uuid{}, c.kind, c.preview, c.text, c.urlString);

    EXPECT_EQ(QRCodeFactory::defaultContent(record), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DefaultContentTest,
    ::testing::Values(
        DefaultContentCase{"TextWithText", ClipboardKind::text, "preview", " \tbody\n", std::nullopt, "body"},
        DefaultContentCase{"TextFallsBackToPreview", ClipboardKind::text, "  word \n", std::nullopt, std::nullopt,
                           "word"},
        // Presence decides, not content: a blank text hides the preview.
        DefaultContentCase{"TextBlankTextIgnoresPreview", ClipboardKind::text, "preview", "   ", std::nullopt,
                           std::nullopt},
        DefaultContentCase{"TextIgnoresURL", ClipboardKind::text, "", std::nullopt, "https://a.example", std::nullopt},
        DefaultContentCase{"LinkPrefersURL", ClipboardKind::link, "preview", "text", " https://a.example\n",
                           "https://a.example"},
        DefaultContentCase{"LinkBlankURLIgnoresText", ClipboardKind::link, "preview", "text", "\u3000", std::nullopt},
        DefaultContentCase{"LinkFallsBackToText", ClipboardKind::link, "preview", " see a.example ", std::nullopt,
                           "see a.example"},
        DefaultContentCase{"LinkFallsBackToPreview", ClipboardKind::link, "\u0085二维码\u2029", std::nullopt,
                           std::nullopt, "二维码"},
        DefaultContentCase{"InnerBlanksKept", ClipboardKind::text, "", "a \n b", std::nullopt, "a \n b"},
        DefaultContentCase{"ImageNever", ClipboardKind::image, "preview", "text", "https://a.example", std::nullopt},
        DefaultContentCase{"FileNever", ClipboardKind::file, "preview", "/home/user/a.txt", std::nullopt,
                           std::nullopt}),
    [](const ::testing::TestParamInfo<DefaultContentCase>& info) { return std::string(info.param.name); });

TEST(QRCodeFactoryTest, RecordStoresTrimmedContentAndEverythingElseAsGiven) {
    const Uuid id = Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").value();
    const Uuid source = Uuid::fromString("00000000-0000-0000-0000-000000000007").value();
    const Date now{1'700'000'000.25};

    const QRCodeRecord record = QRCodeFactory::record(" a b\t", " /qr/x.png ", source, id, now);

    EXPECT_EQ(record,
              (QRCodeRecord{
                  .id = id, .content = "a b", .imagePath = " /qr/x.png ", .sourceRecordID = source, .createdAt = now}));
    EXPECT_EQ(QRCodeFactory::record("x", "p", std::nullopt, id, now).sourceRecordID, std::nullopt);
}

TEST(QRCodeFactoryTest, RecordOfBlankContentIsRefused) {
    for (const char* blank : {"", "\n\t", "\u3000\u00a0\r\n"}) {
        try {
            QRCodeFactory::record(blank, "/qr/x.png", std::nullopt, Uuid{}, Date{});
            ADD_FAILURE() << "a record was built of blank content";
        } catch (const QRCodeError& error) {
            EXPECT_EQ(error.errorCase(), QRCodeError::Case::emptyContent);
        }
    }
}

} // namespace
} // namespace tavrilune

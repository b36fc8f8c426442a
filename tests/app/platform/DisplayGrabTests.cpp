#include "app/platform/DisplayGrab.h"

#include <QColorSpace>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using ::testing::ElementsAre;

struct LogLine {
    DiagnosticLogLevel level;
    std::string message;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

class ScriptedPath final : public DisplayGrab::Path {
public:
    explicit ScriptedPath(DisplayGrab::Read answer) : answer_(std::move(answer)) {}
    DisplayGrab::Read read(const CaptureScreen&) override {
        ++reads;
        return answer_;
    }
    int reads = 0;

private:
    DisplayGrab::Read answer_;
};

QImage filled(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0x123456);
    return image;
}

// A 1440 × 900 point screen at scale 2.
CaptureScreen retinaScreen() {
    return CaptureScreen{PanelScreen{1, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 2.0}, Rect(0, 0, 2880, 1800), 77};
}

class DisplayGrabTest : public ::testing::Test {
protected:
    std::optional<QImage> grab(const CaptureScreen& screen, std::optional<QByteArray> profile = std::nullopt) {
        return DisplayGrab::captureDisplay(
            screen, primary, fallback,
            [&](const CaptureScreen&) {
                ++profileReads;
                return profile;
            },
            [&](DiagnosticLogLevel level, std::string_view message) {
                lines.push_back(LogLine{level, std::string(message)});
            });
    }

    ScriptedPath primary{{filled(2880, 1800), {}}};
    ScriptedPath fallback{{filled(2880, 1800), {}}};
    int profileReads = 0;
    std::vector<LogLine> lines;
};

TEST_F(DisplayGrabTest, FastPathImageIsUsedAloneAndLogged) {
    const auto image = grab(retinaScreen());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(2880, 1800));
    EXPECT_EQ(fallback.reads, 0);
    EXPECT_THAT(lines, ElementsAre(LogLine{DiagnosticLogLevel::info, "capture quartz size=2880x1800 scale=2.0"}));
}

TEST_F(DisplayGrabTest, PlainPathRunsOnlyWithoutAFastImageAndLogsThePointSize) {
    primary = ScriptedPath{{std::nullopt, "BadAccess"}};
    const auto image = grab(retinaScreen());
    ASSERT_TRUE(image);
    EXPECT_EQ(fallback.reads, 1);
    EXPECT_THAT(lines,
                ElementsAre(LogLine{DiagnosticLogLevel::info, "capture sck size=2880x1800 scale=2.0 points=1440x900"}));
}

TEST_F(DisplayGrabTest, FailureOfBothPathsLogsThePlainPathsErrorAndGivesNothing) {
    primary = ScriptedPath{{std::nullopt, {}}};
    fallback = ScriptedPath{{std::nullopt, "BadMatch"}};
    EXPECT_FALSE(grab(retinaScreen()));
    EXPECT_EQ(profileReads, 0);
    EXPECT_THAT(lines, ElementsAre(LogLine{DiagnosticLogLevel::warn, "sck capture failed=BadMatch"}));
}

TEST_F(DisplayGrabTest, ScreenWithoutDisplayIdentifierGivesNothingSilently) {
    CaptureScreen screen = retinaScreen();
    screen.displayIdentifier.reset();
    EXPECT_FALSE(grab(screen));
    EXPECT_EQ(primary.reads + fallback.reads, 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(DisplayGrabTest, DisplayProfileTagsThePixelsWithoutChangingThem) {
    const QByteArray displayP3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const auto image = grab(retinaScreen(), displayP3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(image->format(), QImage::Format_RGB32);
    EXPECT_EQ(image->pixel(0, 0), 0xff123456u);
}

TEST(DisplayGrabColorSpace, KeepsTheImageAsItIsWhenThereIsNoUsableProfile) {
    const QImage plain = filled(4, 4);
    for (const std::optional<QByteArray>& profile :
         {std::optional<QByteArray>(), std::optional<QByteArray>(QByteArray()),
          std::optional<QByteArray>(QByteArray("not a profile at all, just some bytes"))}) {
        EXPECT_FALSE(DisplayGrab::imageWithDisplayColorSpace(plain, profile).colorSpace().isValid());
    }
    // An image that already carries a profile keeps it, whatever the display's is.
    QImage tagged = filled(4, 4);
    tagged.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    EXPECT_EQ(DisplayGrab::imageWithDisplayColorSpace(tagged, QColorSpace(QColorSpace::SRgb).iccProfile()).colorSpace(),
              QColorSpace(QColorSpace::AdobeRgb));
}

TEST(DisplayGrabScale, PrintsTheShortestFormWithAtLeastOneDecimal) {
    EXPECT_EQ(DisplayGrab::scaleText(2.0), "2.0");
    EXPECT_EQ(DisplayGrab::scaleText(1.5), "1.5");
    EXPECT_EQ(DisplayGrab::scaleText(1.25), "1.25");
    EXPECT_EQ(DisplayGrab::scaleText(0.1), "0.1");
}

} // namespace
} // namespace tavrilune

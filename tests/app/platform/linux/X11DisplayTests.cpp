#include <gtest/gtest.h>

#include "app/platform/linux/X11Displays.h"
#include "app/platform/linux/X11RootImage.h"

namespace tavrilune {
namespace {

TEST(X11DisplayUUID, TellsTwoMonitorsOfOneModelApartByConnectorAndStaysTheSame) {
    const std::string edid(128, '\x5a');
    const std::string left = X11Displays::displayUUID(edid, "DP-1", "DP-1");
    EXPECT_NE(left, X11Displays::displayUUID(edid, "DP-2", "DP-2"));
    EXPECT_EQ(left, X11Displays::displayUUID(edid, "DP-1", "anything else"));
    EXPECT_NE(left, X11Displays::displayUUID(std::string(128, '\x5b'), "DP-1", "DP-1"));
    // Upper-case 8-4-4-4-12.
    ASSERT_EQ(left.size(), 36u);
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(left[i], '-');
        } else {
            EXPECT_TRUE(std::isdigit(left[i]) || (left[i] >= 'A' && left[i] <= 'F')) << left;
        }
    }
}

TEST(X11DisplayUUID, MonitorWithoutEdidIsNamedByItsName) {
    EXPECT_EQ(X11Displays::displayUUID("", "", "LEFT"), X11Displays::displayUUID("", "screen", "LEFT"));
    EXPECT_NE(X11Displays::displayUUID("", "", "LEFT"), X11Displays::displayUUID("", "", "RIGHT"));
    // The name is hashed as "name:" + name, never as an EDID of its own.
    EXPECT_NE(X11Displays::displayUUID("", "", "LEFT"), X11Displays::displayUUID("name:LEFT", "", ""));
}

TEST(RootPixelLayout, TakesTheServersPixelsAsTheyAreOrNotAtAll) {
    struct Case {
        int depth;
        int bitsPerPixel;
        bool sameByteOrder;
        std::optional<QImage::Format> format;
    };
    for (const Case& test : {
             Case{24, 32, true, QImage::Format_RGB32},
             Case{32, 32, true, QImage::Format_RGB32},
             Case{30, 32, true, QImage::Format_RGB30},
             Case{16, 16, true, QImage::Format_RGB16},
             Case{24, 24, true, std::nullopt},
             Case{15, 16, true, std::nullopt},
             Case{8, 8, true, std::nullopt},
             Case{24, 32, false, std::nullopt},
         }) {
        SCOPED_TRACE(::testing::Message() << test.depth << "/" << test.bitsPerPixel);
        EXPECT_EQ(RootPixelLayout::formatFor(test.depth, test.bitsPerPixel, test.sameByteOrder), test.format);
    }
    EXPECT_EQ((RootPixelLayout{QImage::Format_RGB16, 16, 32}.bytesPerLine(3)), 8u);
    EXPECT_EQ((RootPixelLayout{QImage::Format_RGB32, 32, 32}.bytesPerLine(3)), 12u);
}

} // namespace
} // namespace tavrilune

#include "core/clipboard/PasteboardTypes.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

namespace Types = PasteboardTypes;

TEST(PasteboardTypes, ListsAndCommodityTypesIncludeTheLinuxNames) {
    EXPECT_EQ(Types::sensitiveTypes().at(3), "x-kde-passwordManagerHint");
    const std::vector<Types::ImageType> expectedImages = {
        {"public.png", "png"}, {"image/png", "png"},    {"public.jpeg", "jpg"},
        {"image/jpeg", "jpg"}, {"public.tiff", "tiff"}, {"image/tiff", "tiff"},
    };
    EXPECT_EQ(Types::imageTypes(), expectedImages);
    EXPECT_EQ(Types::textTypes().front(), Types::string);

    for (std::string_view type : {"UTF8_STRING", "text/plain;charset=UTF-8", "PUBLIC.PNG", "image/jpeg", "text/html",
                                  "text/uri-list", "x-special/gnome-copied-files", "chromium/x-web-custom-data"}) {
        EXPECT_TRUE(Types::isCommodity(type)) << type;
    }
    for (std::string_view type : {"application/pdf", "text/rtf", "application/x-private", "TARGETS"}) {
        EXPECT_FALSE(Types::isCommodity(type)) << type;
    }
}

TEST(PasteboardTypes, EphemeralTypesMatchInAnyCaseAndByPrefix) {
    for (std::string_view type : {"ORG.NSPASTEBOARD.anything", "org.nspasteboard.ConcealedType", "TARGETS", "targets",
                                  "SAVE_TARGETS", "TIMESTAMP", "MULTIPLE", "DELETE", "INCR",
                                  "x-kde-passwordManagerHint", "Com.Apple.Pasteboard.Promised-file-url"}) {
        EXPECT_TRUE(Types::isEphemeral(type)) << type;
    }
    for (std::string_view type : {"text/plain", "org.nspasteboar", "public.png"}) {
        EXPECT_FALSE(Types::isEphemeral(type)) << type;
    }
}

TEST(PasteboardTypes, PDFAndTextTypesMatchExactly) {
    EXPECT_TRUE(Types::isPDF("com.adobe.pdf"));
    EXPECT_TRUE(Types::isPDF("application/pdf"));
    EXPECT_FALSE(Types::isPDF("Application/PDF"));
    EXPECT_TRUE(Types::isText("UTF8_STRING"));
    EXPECT_FALSE(Types::isText("utf8_string"));
    EXPECT_TRUE(Types::isRTF("TEXT/RTF"));
}

TEST(PasteboardTypes, OnlyOnRequestConversionsOfTheImageAreConvertedImages) {
    EXPECT_TRUE(Types::isConvertedImage("image/jpeg", std::nullopt));
    EXPECT_TRUE(Types::isConvertedImage("image/x-xpixmap", "image/png"));
    EXPECT_TRUE(Types::isConvertedImage("application/x-qt-image", std::nullopt));
    EXPECT_TRUE(Types::isConvertedImage("PIXMAP", std::nullopt));
    EXPECT_FALSE(Types::isConvertedImage("image/jpeg", "image/jpeg"));
    EXPECT_FALSE(Types::isConvertedImage("image/png", "image/jpeg"));
    EXPECT_FALSE(Types::isConvertedImage("IMAGE/PNG", std::nullopt));
    EXPECT_FALSE(Types::isConvertedImage("public.jpeg", std::nullopt));
    EXPECT_FALSE(Types::isConvertedImage("application/pdf", std::nullopt));
}

} // namespace
} // namespace tavrilune

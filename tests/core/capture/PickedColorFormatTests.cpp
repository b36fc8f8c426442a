#include "core/capture/PickedColorFormat.h"
#include "core/capture/PickedColorFormatting.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(PickedColorFormat, CyclesInCaseOrderAndStoresItsRawValue) {
    EXPECT_EQ(next(PickedColorFormat::hex), PickedColorFormat::rgb);
    EXPECT_EQ(next(PickedColorFormat::rgb), PickedColorFormat::components);
    EXPECT_EQ(next(PickedColorFormat::components), PickedColorFormat::hex);

    for (const PickedColorFormat format : allPickedColorFormats()) {
        EXPECT_EQ(Json::write(toJson(format)), "\"" + std::string(rawValue(format)) + "\"");
        EXPECT_EQ(fromJson<PickedColorFormat>(toJson(format)), format);
    }
    EXPECT_THROW(fromJson<PickedColorFormat>(JsonValue("Hex")), JsonDecodingError);
    EXPECT_THROW(fromJson<PickedColorFormat>(JsonValue(1)), JsonDecodingError);
}

TEST(PickedColorFormatting, WritesEachFormat) {
    const PickedColor color{255, 59, 48};
    EXPECT_EQ(PickedColorFormatting::string(color, PickedColorFormat::hex), "#FF3B30");
    EXPECT_EQ(PickedColorFormatting::string(color, PickedColorFormat::rgb), "rgb(255, 59, 48)");
    EXPECT_EQ(PickedColorFormatting::string(color, PickedColorFormat::components), "255, 59, 48");
    EXPECT_EQ(PickedColorFormatting::string(PickedColor{0, 7, 300}, PickedColorFormat::hex), "#0007FF");
}

} // namespace
} // namespace tavrilune

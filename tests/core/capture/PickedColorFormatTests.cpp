#include "core/capture/PickedColorFormat.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(PickedColorFormat, CyclesInCaseOrderAndStoresItsRawValue)
{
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

} // namespace
} // namespace tavrilune

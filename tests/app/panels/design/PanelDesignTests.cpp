#include "app/panels/design/PanelDesign.h"

#include <QFontInfo>
#include <gtest/gtest.h>

#include "app/panels/design/BrandAssets.h"
#include "app/panels/design/PanelTheme.h"

namespace tavrilune {
namespace {

class PanelDesignTests : public ::testing::Test {
protected:
    void TearDown() override { PanelTheme::apply(AppTheme::ink, ThemeSurfaceSolidityMap{}); }
};

TEST_F(PanelDesignTests, BrutalismDrawsInTheStandInsForItsNamedFonts) {
    PanelTheme::apply(AppTheme::brutalism, std::nullopt);
    const QFont section = PanelDesign::sectionTitleFont();
    EXPECT_EQ(QFontInfo(section).family(), "DejaVu Sans Condensed");
    EXPECT_EQ(QFontInfo(section).weight(), QFont::Bold);
    EXPECT_EQ(section.pixelSize(), 16);
    const QFont label = PanelDesign::labelFont();
    EXPECT_EQ(QFontInfo(label).family(), "DejaVu Sans Mono");
    EXPECT_EQ(QFontInfo(label).weight(), QFont::Bold);
    EXPECT_EQ(PanelDesign::pageTitleFont().pixelSize(), 24);
    EXPECT_EQ(QFontInfo(PanelDesign::font({"Menlo", 11})).family(), "DejaVu Sans Mono");
}

TEST_F(PanelDesignTests, OtherThemesSetTextInNotoCjkWithTheirDesign) {
    PanelTheme::apply(AppTheme::blueprint, std::nullopt);
    const QFont title = PanelDesign::pageTitleFont();
    EXPECT_EQ(QFontInfo(title).family(), "Noto Sans Mono CJK SC");
    EXPECT_TRUE(title.italic());
    EXPECT_EQ(title.pixelSize(), 22);
    PanelTheme::apply(AppTheme::paper, std::nullopt);
    EXPECT_EQ(QFontInfo(PanelDesign::labelFont()).family(), "Noto Sans CJK SC");
    EXPECT_EQ(PanelDesign::labelFont().weight(), QFont::DemiBold);
}

TEST_F(PanelDesignTests, TheBrandImageIsLoadedOnceAtBothResolutionsAsAMask) {
    const auto& image = TavriluneBrandAssets::menuBarTemplateImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(&image, &TavriluneBrandAssets::menuBarTemplateImage());
    EXPECT_TRUE(image->isMask());
    EXPECT_TRUE(image->availableSizes().contains(QSize(22, 22)));
    EXPECT_EQ(image->pixmap(QSize(22, 22), 2.0).size(), QSize(44, 44));
}

} // namespace
} // namespace tavrilune

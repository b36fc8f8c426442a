#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/panels/collage/CollagePanelTestSupport.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

using test::item;

// The inspector of the whole panel in an offscreen window, animations ending at once;
// every settings update is counted.
class CollageSettingsColumnTest : public testing::CollageViewFixture {
protected:
    CollageSettingsColumnTest() {
        state->onSettingsChanged = [this](const AppSettingsChange&, const AppSettings&) { ++updates; };
        showView(QSize(1100, 1200));
        test::parkPointer();
    }

    std::vector<std::string> shownTemplates() const {
        std::vector<std::string> ids;
        for (const QVariant& entry : panel->templatesForAspectValue()) {
            ids.push_back(entry.toMap().value(QStringLiteral("id")).toString().toStdString());
        }
        return ids;
    }
    QString sliderValue(const char* field) {
        return item(*item(*root, (std::string("slider-") + field).c_str()), "sliderValue")->property("text").toString();
    }
    void clickItem(const char* name) {
        test::click(window, test::rectOf(*root, name).center());
        settleView();
    }

    test::ThemeUnderTest theme{AppTheme::ink};
    int updates = 0;
};

const std::vector<std::string> kSquareTemplates = {"1x1-1",   "1x1-2h",  "1x1-2v", "1x1-3h", "1x1-3v",
                                                   "1x1-1l2", "1x1-1t2", "1x1-4",  "1x1-6",  "1x1-9"};

TEST_F(CollageSettingsColumnTest, StarringATemplatePutsItFirstAndStarringItAgainPutsItBack) {
    updates = 0;
    panel->toggleFavorite(QStringLiteral("16x9-4"));
    EXPECT_EQ(shownTemplates(), kSquareTemplates) << "a favourite of another ratio moves nothing";
    panel->toggleFavorite(QStringLiteral("1x1-9"));
    std::vector<std::string> starred = {"1x1-9"};
    starred.insert(starred.end(), kSquareTemplates.begin(), kSquareTemplates.end() - 1);
    EXPECT_EQ(shownTemplates(), starred);
    EXPECT_EQ(state->settings().favoriteCollageTemplateIDs, (std::vector<std::string>{"1x1-9", "16x9-4"}));
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(panel->templatesForAspectValue().front().toMap().value(QStringLiteral("isFavorite")).toBool());

    // The star of the tile, as the user clicks it.
    settleView();
    test::moveMouse(window, test::rectOf(*root, "tile-1x1-9").center());
    clickItem("favoriteStar");
    EXPECT_EQ(shownTemplates(), kSquareTemplates);
    EXPECT_EQ(updates, 3);

    clickItem("tile-1x1-6");
    EXPECT_EQ(panel->selectedTemplateID(), "1x1-6");
    EXPECT_EQ(item(*root, "slotCountLabel")->property("text").toString(), QStringLiteral("6 张"));
}

TEST_F(CollageSettingsColumnTest, PresetsAndResetKeepTheBackgroundImage) {
    CollageStyle style = CollageStylePreset::all()[3].style;
    style.backgroundImagePath = "/wallpaper.png";
    panel->setCollageStyle(style);
    EXPECT_EQ(panel->matchedPresetID(), QStringLiteral("dark"));
    clickItem("preset-gallery");
    EXPECT_EQ(panel->matchedPresetID(), QStringLiteral("gallery"));
    EXPECT_EQ(panel->collageStyle().backgroundImagePath, "/wallpaper.png");

    clickItem("resetStyleButton");
    CollageStyle seamless;
    seamless.backgroundImagePath = "/wallpaper.png";
    EXPECT_EQ(panel->collageStyle(), seamless);
    EXPECT_EQ(panel->matchedPresetID(), QStringLiteral("seamless"));
    for (const char* field : {"slotSpacing", "outerPadding", "slotCornerRadius", "canvasCornerRadius", "borderWidth"}) {
        EXPECT_EQ(sliderValue(field), QStringLiteral("0")) << field;
    }

    panel->setStyleLength(QStringLiteral("slotSpacing"), 3);
    EXPECT_EQ(panel->matchedPresetID(), QString()) << "no preset has that look";
}

TEST_F(CollageSettingsColumnTest, TheRingedSwatchOfAPresetKeepsItsChipAndWritesNothing) {
    struct Case {
        const char* preset;
        const char* swatch;
        CollageColorRGBA value;
    };
    for (const Case& c : {Case{"cards", "浅灰", CollageColorRGBA::lightGray()},
                          Case{"dark", "深灰", CollageColorRGBA(0.09, 0.09, 0.11, 1)}}) {
        SCOPED_TRACE(c.preset);
        clickItem((std::string("preset-") + c.preset).c_str());
        ASSERT_EQ(panel->matchedPresetID(), QString::fromLatin1(c.preset));
        QQuickItem* swatch = item(*item(*root, "backgroundColorRow"), (std::string("swatch-") + c.swatch).c_str());
        EXPECT_TRUE(swatch->property("selected").toBool());
        const int before = updates;
        test::click(window, test::rectOf(*swatch).center());
        settleView();
        EXPECT_EQ(panel->collageStyle().backgroundColor, c.value) << "exactly, not through 16 bits a component";
        EXPECT_EQ(panel->matchedPresetID(), QString::fromLatin1(c.preset));
        EXPECT_EQ(updates, before);
    }

    // Another swatch stores its exact value too, and no preset has it.
    test::click(window, test::rectOf(*item(*item(*root, "borderColorRow"), "swatch-浅灰")).center());
    settleView();
    EXPECT_EQ(panel->collageStyle().borderColor, CollageColorRGBA::lightGray());
    EXPECT_EQ(panel->matchedPresetID(), QString());
    EXPECT_TRUE(item(*item(*root, "borderColorRow"), "swatch-浅灰")->property("selected").toBool());
    EXPECT_FALSE(item(*item(*root, "borderColorRow"), "swatch-白色")->property("selected").toBool());
}

TEST_F(CollageSettingsColumnTest, SlidersShowStoredLengthsButWriteOnlyTheirRange) {
    CollageStyle wide;
    wide.slotSpacing = 100;
    panel->setCollageStyle(wide);
    settleView();
    EXPECT_EQ(sliderValue("slotSpacing"), QStringLiteral("100"));
    QMetaObject::invokeMethod(item(*root, "slider-slotSpacing"), "write", Q_ARG(QVariant, QVariant(95.2)));
    EXPECT_EQ(panel->collageStyle().slotSpacing, 80);
    QMetaObject::invokeMethod(item(*root, "slider-borderWidth"), "write", Q_ARG(QVariant, QVariant(30.0)));
    EXPECT_EQ(panel->collageStyle().borderWidth, 24);
}

TEST_F(CollageSettingsColumnTest, BorderColourIsDimUntilThereIsABorderYetStillChosen) {
    QQuickItem* row = item(*root, "borderColorRow");
    EXPECT_EQ(row->opacity(), 0.5);
    EXPECT_EQ(row->property("help").toString(), QStringLiteral("先调大边框粗细"));
    test::click(window, test::rectOf(*item(*row, "swatch-黑色")).center());
    EXPECT_EQ(panel->collageStyle().borderColor, CollageColorRGBA::black());

    panel->setStyleLength(QStringLiteral("borderWidth"), 0.3);
    EXPECT_EQ(row->opacity(), 1);
    EXPECT_EQ(row->property("help").toString(), QStringLiteral("边框颜色"));
}

TEST_F(CollageSettingsColumnTest, ColourWellAsksForAnyColourWithItsOpacity) {
    test::click(window, test::rectOf(*item(*item(*root, "backgroundColorRow"), "colorWell")).center());
    ASSERT_EQ(colors->choices.size(), 1u);
    EXPECT_EQ(colors->choices[0].request.parent, &window);
    colors->choices[0].answer(std::optional(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f)));
    const CollageColorRGBA chosen = panel->collageStyle().backgroundColor;
    EXPECT_NEAR(chosen.b, 0.6, 1e-4);
    EXPECT_NEAR(chosen.a, 0.5, 1e-4);

    panel->chooseStyleColor(QStringLiteral("backgroundColor"), QStringLiteral("背景颜色"));
    colors->choices[1].answer(std::optional(QColor()));
    EXPECT_EQ(panel->collageStyle().backgroundColor, CollageColorRGBA::clear()) << "no sRGB form";
}

TEST_F(CollageSettingsColumnTest, BackgroundImageIsChosenByItsAbsolutePathAndRemoved) {
    clickItem("chooseBackgroundButton");
    ASSERT_EQ(dialogs->opens.size(), 1u);
    EXPECT_EQ(dialogs->opens[0].request.title, "选择拼图背景图");
    EXPECT_FALSE(dialogs->opens[0].request.allowsMultiple);
    const std::string picture = testing::writePNG(folder.path() / "背景.png", Qt::green);
    dialogs->opens[0].answer(std::vector<std::filesystem::path>{picture});
    settleView();
    EXPECT_EQ(panel->collageStyle().backgroundImagePath, picture);
    EXPECT_TRUE(item(*root, "backgroundImageDetails")->isVisible());
    EXPECT_EQ(item(*root, "backgroundFileName")->property("text").toString(), QStringLiteral("背景.png"));

    clickItem("removeBackgroundButton");
    EXPECT_EQ(panel->collageStyle().backgroundImagePath, std::nullopt);
    EXPECT_TRUE(item(*root, "chooseBackgroundButton")->isVisible());
}

} // namespace
} // namespace tavrilune

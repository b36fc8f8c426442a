#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "tests/app/panels/clothesline/ClotheslinePanelTestSupport.h"

namespace tavrilune::testing {
namespace {

using ID = HistoryPanelItemID;
using Kind = ClotheslineHitRegionKind;

std::vector<ClipboardRecord> recordsWithFavourite() {
    std::vector<ClipboardRecord> records = textRecords(6);
    records[1].favoritedAt = at(-10);
    return records;
}

// The capsule's padding on the left: from its frame to its first control.
double leadingPadding(QQuickItem& capsule, QQuickItem& row) {
    return test::rectOf(row).left() - test::rectOf(capsule).left();
}

class ClotheslineToolbarThemeTest : public ClotheslinePanelViewFixture, public ::testing::WithParamInterface<AppTheme> {
protected:
    void SetUp() override { PanelThemeController::shared().applyTheme(GetParam(), ThemeSurfaceSolidityMap{}); }

    void keep(const QImage& image, const char* name) {
        test::keepRender(image, QString::fromLatin1(name) + "-" + QString::fromLatin1(rawValue(GetParam()).data()));
    }
};

TEST_P(ClotheslineToolbarThemeTest, TheCapsuleCollapsedExpandedAndMultiSelecting) {
    showPanel(recordsWithFavourite());
    QQuickItem* capsule = item("toolbar");
    QQuickItem* row = item("toolbarRow");
    ASSERT_TRUE(capsule && row);

    const QImage collapsed = grab();
    keep(collapsed, "clothesline-toolbar-collapsed");
    EXPECT_TRUE(item("toolbarCount")->isVisible());
    EXPECT_EQ(item("toolbarCount")->property("text").toString(), "6 条");
    EXPECT_FALSE(item("expandedActions")->isVisible());
    EXPECT_DOUBLE_EQ(leadingPadding(*capsule, *row), 6);
    EXPECT_DOUBLE_EQ(test::rectOf(*capsule).top(), 6);
    EXPECT_NEAR(test::rectOf(*capsule).center().x(), 960, 1) << "centred";
    EXPECT_DOUBLE_EQ(item("searchField")->width(), 220);
    const QRectF frame = test::rectOf(*capsule);
    EXPECT_TRUE(test::near(test::at(collapsed, QPointF(frame.center().x(), frame.top() + 3)),
                           test::over(palette(&ThemePalette::bgElevated), beneath), 10));
    EXPECT_EQ(test::at(collapsed, QPointF(20, 100)), beneath) << "the panel draws nothing of its own";

    shownModel().setSelectedItemID(ID::record(uuid(2)));
    shown->setToolbarExpanded(true, false);
    keep(grab(), "clothesline-toolbar-expanded");
    EXPECT_FALSE(item("toolbarCount")->isVisible());
    EXPECT_TRUE(item("newestButton")->isVisible());
    EXPECT_DOUBLE_EQ(leadingPadding(*capsule, *row), 14);
    EXPECT_EQ(item("favoriteButton")->property("helpText").toString(), "取消收藏") << "no hot key in this help";
    EXPECT_EQ(item("favoriteButton")->property("foreground").value<QColor>(), palette(&ThemePalette::warning));
    EXPECT_FALSE(item("collageButton")->isVisible());

    shownModel().setSelectedFilter(HistoryFilter::image);
    keep(grab(), "clothesline-toolbar-image-filter");
    ASSERT_TRUE(item("collageButton")->isVisible());
    EXPECT_LT(test::rectOf(*root, "countChip").right(), test::rectOf(*root, "collageButton").left());
    EXPECT_LT(test::rectOf(*root, "collageButton").right(), test::rectOf(*root, "todoButton").left());

    shownModel().setSelectedFilter(HistoryFilter::all);
    shown->setToolbarExpanded(false, false);
    shownModel().enterMultiSelect();
    shown->setToolbarExpanded(false, false);
    keep(grab(), "clothesline-toolbar-multi-select");
    EXPECT_TRUE(item("multiSelectBar")->isVisible());
    EXPECT_FALSE(item("searchField")->isVisible());
    EXPECT_DOUBLE_EQ(leadingPadding(*capsule, *row), 14) << "14 while multi-selecting, even collapsed";
}

TEST_P(ClotheslineToolbarThemeTest, TheInspectorAndTheDialogHangBelowTheTopOverTheToolbar) {
    showPanel(recordsWithFavourite());
    shownModel().setSelectedItemID(ID::record(uuid(1)));
    shownModel().openInspector(HistoryInspectorMode::todo());
    const QImage inspector = grab();
    keep(inspector, "clothesline-forms-layer");
    QQuickItem* layer = item("inspectorLayer");
    ASSERT_TRUE(layer->isVisible());
    EXPECT_EQ(test::rectOf(*layer), QRectF(720, 6, 480, 260));
    EXPECT_GT(layer->z(), item("toolbar")->z());
    EXPECT_TRUE(test::nearerTo(test::at(inspector, QPointF(960, 250)),
                               test::over(palette(&ThemePalette::bgElevated), beneath), beneath));

    shownModel().beginNewGroupFromSelection();
    keep(grab(), "clothesline-folder-editor-layer");
    EXPECT_DOUBLE_EQ(layer->width(), 420) << "the folder editor is narrower";
    EXPECT_DOUBLE_EQ(layer->height(), item("folderEditor")->implicitHeight()) << "and as tall as it needs";

    shownModel().setInspectorMode(std::nullopt);
    shownModel().requestDeleteConfirmation();
    keep(grab(), "clothesline-delete-dialog-layer");
    EXPECT_FALSE(layer->isVisible());
    QQuickItem* dialog = item("deleteDialogSlot");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_DOUBLE_EQ(test::rectOf(*dialog).top(), 6);
    EXPECT_NEAR(test::rectOf(*dialog).center().x(), 960, 1);
    EXPECT_EQ(test::rectOf(*dialog).size(), test::rectOf(*root, "deleteDialog").size()) << "no scrim: its own frame";
    EXPECT_GT(dialog->z(), layer->z());
}

TAVRILUNE_ALL_THEMES(ClotheslineToolbarThemeTest);

class ClotheslinePanelViewTest : public ClotheslinePanelViewFixture {};

TEST_F(ClotheslinePanelViewTest, UnderTodosThereIsNoDeleteButtonAndMultiSelectIsOff) {
    showPanel(textRecords(3));
    shown->setToolbarExpanded(true, false);
    shownModel().setSelectedFilter(HistoryFilter::todos);
    grab();
    EXPECT_FALSE(item("deleteButton")->isVisible());
    EXPECT_FALSE(item("multiSelectButton")->isEnabled());
    shownModel().setSelectedFilter(HistoryFilter::text);
    grab();
    EXPECT_TRUE(item("deleteButton")->isVisible());
    EXPECT_TRUE(item("multiSelectButton")->isEnabled());
}

TEST_F(ClotheslinePanelViewTest, WithNothingCheckedOnlyDoneIsEnabled) {
    showPanel(textRecords(3));
    shownModel().setSelectedItemID(std::nullopt);
    shownModel().enterMultiSelect();
    grab();
    ASSERT_EQ(shownModel().multiSelectionCount(), 0);
    EXPECT_EQ(item("selectionCount")->property("text").toString(), "已选 0 条");
    for (const char* name :
         {"addToFolderButton", "newFolderButton", "favoriteSelectionButton", "deleteSelectionButton"}) {
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(item("doneButton")->isEnabled());
}

TEST_F(ClotheslinePanelViewTest, AnUnsetPinKeySaysSoInThePinButtonsHelp) {
    state->updateSettings([](AppSettings& settings) { settings.pinHotKey = HotKey::unset(); });
    showPanel(textRecords(2));
    shown->setToolbarExpanded(true, false);
    grab();
    EXPECT_EQ(item("pinButton")->property("helpText").toString(), "贴图到屏幕（未设置）");
    EXPECT_EQ(item("favoriteButton")->property("helpText").toString(), "收藏");
}

TEST_F(ClotheslinePanelViewTest, TheRailTheToolbarTheLayersAndTheBannerDeclareTheirRegions) {
    showPanel(textRecords(3));
    const std::vector<ClotheslineHitRegion> atRest = regions();
    ASSERT_EQ(atRest.size(), 2u);
    EXPECT_EQ(atRest[0], (ClotheslineHitRegion{QRectF(0, 46, 1920, 224), Kind::content}));
    EXPECT_EQ(atRest[1].kind, Kind::control);
    EXPECT_EQ(atRest[1].rect, test::rectOf(*item("toolbar")));

    shownModel().setSelectedItemID(ID::record(uuid(1)));
    shownModel().openInspector(HistoryInspectorMode::todo());
    shownModel().showFeedback(HistoryFeedback::of(HistoryFeedback::Case::pinFailed));
    const std::vector<ClotheslineHitRegion> open = regions();
    std::vector<Kind> kinds;
    for (const ClotheslineHitRegion& region : open) {
        kinds.push_back(region.kind);
    }
    EXPECT_THAT(kinds, ::testing::ElementsAre(Kind::content, Kind::control, Kind::panel, Kind::control));
    const QRectF banner = open.back().rect;
    EXPECT_DOUBLE_EQ(banner.bottom(), panelHeight - 12);
}

TEST_F(ClotheslinePanelViewTest, ALiftedCardFadesTheWholePanel) {
    showPanel(textRecords(3));
    shown->beginLift(shownModel().displayedItems().front(), Point{});
    grab();
    EXPECT_DOUBLE_EQ(item("clotheslineLayers")->opacity(), 0.25);
    dragRecovery();
    grab();
    EXPECT_DOUBLE_EQ(item("clotheslineLayers")->opacity(), 1);
}

} // namespace
} // namespace tavrilune::testing

#include <algorithm>

#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "core/history/ClipboardGroupColors.h"
#include "tests/app/panels/history/HistoryCardTestSupport.h"

namespace tavrilune {
namespace {

using testing::cardScene;
using testing::cardUuid;

// Three cards side by side; the test gives each its item and state.
const QByteArray kThreeCards = cardScene(624, 224, R"(
    HistoryCard { objectName: "first"; x: 24; y: 24; width: 176; height: 176 }
    HistoryCard { objectName: "second"; x: 224; y: 24; width: 176; height: 176 }
    HistoryCard { objectName: "third"; x: 424; y: 24; width: 176; height: 176 }
)");

class HistoryCardThemeTests : public testing::HistoryCardFixture, public ::testing::WithParamInterface<AppTheme> {
protected:
    void SetUp() override { useTheme(GetParam()); }

    static QString themeName() { return QString::fromLatin1(rawValue(GetParam()).data()); }

    QVariantMap shownAs(const HistoryPanelItem& item, const char* itemCase, QVariantMap state = {}) const {
        state.insert("card", card(item));
        state.insert("itemCase", QString::fromLatin1(itemCase));
        return state;
    }

    // Renders three cards for people to look at.
    void keep(const char* kind, std::vector<std::pair<const char*, QVariantMap>> cards) {
        const QImage image =
            test::render(kThreeCards, {624, 224}, [&](QQuickWindow&, QQuickItem& root) { show(root, cards); });
        ASSERT_FALSE(image.isNull());
        test::keepRender(image, QStringLiteral("history-card-%1-%2").arg(QString::fromLatin1(kind), themeName()));
    }
};

TEST_P(HistoryCardThemeTests, RendersEveryKindForReview) {
    const QVariantMap selected{{"isSelected", true}};
    const QVariantMap checked{{"checkState", true}, {"groupColors", QVariantList{0, 3, 5, 6}}};
    const QVariantMap unchecked{{"checkState", false}, {"groupColors", QVariantList{1}}};

    ClipboardRecord favourite =
        record(1, ClipboardKind::text, "会议纪要：周四下午三点在三楼会议室，带上季度报告和预算表。");
    favourite.favoritedAt = clock->now();
    keep("text", {{"first", shownAs(HistoryPanelItem::record(favourite), "record")},
                  {"second", shownAs(HistoryPanelItem::record(record(2, ClipboardKind::text,
                                                                     "let total = items.reduce(0, +)\nprint(total)")),
                                     "record", selected)},
                  {"third", shownAs(HistoryPanelItem::member(cardUuid(90), record(3, ClipboardKind::text, "成员记录")),
                                    "member", checked)}});

    keep(
        "link",
        {{"first", shownAs(HistoryPanelItem::record(record(4, ClipboardKind::link, "https://Example.com/路径?q=1",
                                                           std::nullopt, "https://Example.com/%E8%B7%AF")),
                           "record")},
         {"second", shownAs(HistoryPanelItem::record(record(5, ClipboardKind::link, "someone@example.com", std::nullopt,
                                                            "mailto:someone@example.com")),
                            "record", selected)},
         {"third", shownAs(HistoryPanelItem::record(record(6, ClipboardKind::link, "https://developer.example.org/docs",
                                                           std::nullopt, "https://developer.example.org/docs")),
                           "record", unchecked)}});

    ClipboardRecord dark = record(8, ClipboardKind::text, "#1E3A8A");
    dark.favoritedAt = clock->now();
    keep("color",
         {{"first", shownAs(HistoryPanelItem::record(record(7, ClipboardKind::text, "rgb(255, 214, 10)")), "record")},
          {"second", shownAs(HistoryPanelItem::record(dark), "record", selected)},
          {"third", shownAs(HistoryPanelItem::record(record(9, ClipboardKind::text, "0x34C759")), "record", checked)}});

    keep("image", {{"first", shownAs(HistoryPanelItem::record(record(10, ClipboardKind::image, "图片", std::nullopt,
                                                                     std::nullopt, std::string(picturePath))),
                                     "record")},
                   {"second", shownAs(HistoryPanelItem::record(record(11, ClipboardKind::image, "图片", std::nullopt,
                                                                      std::nullopt, std::string(picturePath))),
                                      "record", selected)},
                   {"third", shownAs(HistoryPanelItem::record(record(12, ClipboardKind::image, "图片", std::nullopt,
                                                                     std::nullopt, std::string("/pictures/gone.png"))),
                                     "record")}});

    keep("file",
         {{"first", shownAs(HistoryPanelItem::record(record(13, ClipboardKind::file, "季度报告.pdf", pdf)), "record")},
          {"second", shownAs(HistoryPanelItem::record(record(14, ClipboardKind::file, "截图.png", pdf + "\n" + png)),
                             "record", selected)},
          {"third", shownAs(HistoryPanelItem::record(
                                record(15, ClipboardKind::file, "旧文件.pdf", folder.path().string() + "/旧文件.pdf")),
                            "record")}});

    TodoItem today;
    today.id = cardUuid(16);
    today.title = "整理发票并提交报销";
    today.detail = "  记得附上行程单  ";
    today.categoryPath = "工作/财务";
    today.dueDate = clock->now().addingSeconds(-9 * 3600.0);
    today.createdAt = clock->now().addingSeconds(-7200);
    TodoItem urgent = today;
    urgent.id = cardUuid(17);
    urgent.title = "续签合同";
    urgent.detail = " \n ";
    urgent.priority = TodoPriority::high;
    urgent.dueDate.reset();
    TodoItem done = today;
    done.id = cardUuid(18);
    done.isCompleted = true;
    done.dueDate = clock->now().addingSeconds(-3 * 86400.0);
    keep("todo", {{"first", shownAs(HistoryPanelItem::todo(today), "todo")},
                  {"second", shownAs(HistoryPanelItem::todo(urgent), "todo", selected)},
                  {"third", shownAs(HistoryPanelItem::todo(done), "todo", selected)}});

    const Date created = clock->now().addingSeconds(-600);
    keep("qrCode",
         {{"first", shownAs(HistoryPanelItem::qrCode(
                                {cardUuid(19), "https://example.com/活动报名", codePath, std::nullopt, created}),
                            "qrCode")},
          {"second", shownAs(HistoryPanelItem::qrCode(
                                 {cardUuid(20), "WIFI:S:办公室;T:WPA;P:secret;;", codePath, std::nullopt, created}),
                             "qrCode", selected)},
          {"third",
           shownAs(HistoryPanelItem::qrCode({cardUuid(21), "丢失的二维码", "/qr/gone.png", std::nullopt, created}),
                   "qrCode")}});

    const std::vector<ClipboardRecord> members{
        record(22, ClipboardKind::text, "发布说明草稿"),
        record(23, ClipboardKind::link, "https://example.com", std::nullopt, "https://example.com"),
        record(24, ClipboardKind::image, "图片", std::nullopt, std::nullopt, std::string(picturePath)),
        record(25, ClipboardKind::file, "季度报告.pdf", pdf),
    };
    const Date updated = clock->now().addingSeconds(-3600);
    keep("group",
         {{"first",
           shownAs(HistoryPanelItem::group({ClipboardGroup(cardUuid(26), "工作", 0, updated), 10, members}), "group")},
          {"second",
           shownAs(HistoryPanelItem::group(
                       {ClipboardGroup(cardUuid(27), "灵感", 4, updated), 3, {members.begin(), members.begin() + 3}}),
                   "group", {{"isSelected", true}, {"isFolderOpen", true}})},
          {"third",
           shownAs(HistoryPanelItem::group({ClipboardGroup(cardUuid(28), "空的", 6, updated), 0, {}}), "group")}});
}

// Six member tiles of a folder popover, the last one selected.
const QByteArray kTiles = cardScene(768, 152, R"(
    Row {
        x: 20; y: 20; spacing: 16
        FolderTile { objectName: "tile1" }
        FolderTile { objectName: "tile2" }
        FolderTile { objectName: "tile3" }
        FolderTile { objectName: "tile4" }
        FolderTile { objectName: "tile5" }
        FolderTile { objectName: "tile6"; isSelected: true }
    }
)");

TEST_P(HistoryCardThemeTests, RendersFolderTilesForReview) {
    ClipboardRecord favouriteFile = record(35, ClipboardKind::file, "季度报告.pdf", pdf + "\n" + png);
    favouriteFile.favoritedAt = clock->now();
    ClipboardRecord favouriteColour = record(31, ClipboardKind::text, "#FF3B30");
    favouriteColour.favoritedAt = clock->now();
    const std::vector<std::pair<const char*, QVariantMap>> tiles{
        {"tile1",
         {{"record", card(HistoryPanelItem::record(
                         record(30, ClipboardKind::text, "第一行\n第二行\n第三行\n第四行\n第五行\n第六行\n第七行")))}}},
        {"tile2", {{"record", card(HistoryPanelItem::record(favouriteColour))}}},
        {"tile3",
         {{"record", card(HistoryPanelItem::record(record(32, ClipboardKind::link, "https://example.com/docs/start",
                                                          std::nullopt, "https://example.com/docs/start")))}}},
        {"tile4",
         {{"record", card(HistoryPanelItem::record(record(33, ClipboardKind::image, "图片", std::nullopt, std::nullopt,
                                                          std::string(picturePath))))}}},
        {"tile5", {{"record", card(HistoryPanelItem::record(favouriteFile))}}},
        {"tile6",
         {{"record", card(HistoryPanelItem::record(record(36, ClipboardKind::image, "图片", std::nullopt, std::nullopt,
                                                          std::string("/pictures/gone.png"))))}}},
    };
    const QImage image = test::render(kTiles, {768, 152}, [&](QQuickWindow&, QQuickItem& root) { show(root, tiles); });
    ASSERT_FALSE(image.isNull());
    test::keepRender(image, QStringLiteral("history-card-folderTile-") + themeName());
}

QRectF rectOf(QQuickItem& root, const char* name) { return test::sceneRect(root, name); }

QColor at(const QImage& image, QPointF point) { return image.pixelColor(point.toPoint()); }

QColor withOpacity(QColor color, double factor) {
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

QQuickItem* part(QQuickItem& root, const char* card, const char* name) {
    return root.findChild<QQuickItem*>(QString::fromLatin1(card))->findChild<QQuickItem*>(QString::fromLatin1(name));
}

TEST_P(HistoryCardThemeTests, ACheckedCardLooksSelectedWithTheThemesBorderAndShadow) {
    const HistoryPanelItem item = HistoryPanelItem::record(record(40, ClipboardKind::text, "同一条记录"));
    QRectF normal, selected, checked;
    QQuickItem* normalBorder = nullptr;
    QQuickItem* selectedBorder = nullptr;
    QQuickItem* normalShadow = nullptr;
    QQuickItem* selectedShadow = nullptr;
    const QImage image = test::render(kThreeCards, {624, 224}, [&](QQuickWindow&, QQuickItem& root) {
        show(root, {{"first", shownAs(item, "record")},
                    {"second", shownAs(item, "record", {{"isSelected", true}})},
                    {"third", shownAs(item, "record", {{"checkState", true}})}});
        normal = rectOf(root, "first");
        selected = rectOf(root, "second");
        checked = rectOf(root, "third");
        normalBorder = part(root, "first", "cardBorder");
        selectedBorder = part(root, "second", "cardBorder");
        normalShadow = part(root, "first", "cardShadow");
        selectedShadow = part(root, "second", "cardShadow");
        EXPECT_EQ(normalBorder->property("lineWidth").toDouble(), 1);
        EXPECT_EQ(selectedBorder->property("lineWidth").toDouble(),
                  GetParam() == AppTheme::pixel || GetParam() == AppTheme::brutalism ? 2 : 1.5);
        EXPECT_EQ(selectedBorder->property("color").value<QColor>(), palette(&ThemePalette::accent));
        if (GetParam() == AppTheme::pixel) {
            for (QQuickItem* shadow : {normalShadow, selectedShadow}) {
                EXPECT_EQ(shadow->property("color").value<QColor>(), palette(&ThemePalette::border));
                EXPECT_EQ(shadow->property("radius").toDouble(), 0);
                EXPECT_EQ(shadow->property("offsetX").toDouble(), 3);
                EXPECT_EQ(shadow->property("offsetY").toDouble(), 3);
            }
        } else {
            const QColor shadow = selectedShadow->property("color").value<QColor>();
            EXPECT_EQ(shadow.rgb(), QColor(Qt::black).rgb());
            EXPECT_EQ(selectedShadow->property("radius").toDouble(), 10);
            EXPECT_EQ(normalShadow->property("radius").toDouble(), 6);
            EXPECT_EQ(selectedShadow->property("offsetX").toDouble(), 0);
            EXPECT_EQ(selectedShadow->property("offsetY").toDouble(), 3);
            EXPECT_NEAR(shadow.alphaF(), PanelTheme::current().palette.cardShadowSelectedOpacity, 0.01);
        }
    });
    ASSERT_FALSE(image.isNull());
    test::keepRender(image, QStringLiteral("history-card-chrome-") + themeName());

    // The checked card is drawn exactly as the selected one, its check mark aside.
    int differing = 0;
    for (int y = -14; y < 190; ++y) {
        for (int x = -14; x < 190; ++x) {
            if (x > 176 - 40 && y < 40) {
                continue;
            }
            const QPoint offset(x, y);
            if (!test::near(image.pixelColor(selected.topLeft().toPoint() + offset),
                            image.pixelColor(checked.topLeft().toPoint() + offset), 2)) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);

    const QColor base = palette(&ThemePalette::bgBase);
    const QColor accent = palette(&ThemePalette::accent);
    // The border stroke covers at least three quarters of the pixel on the right edge.
    EXPECT_TRUE(test::nearerTo(at(image, {selected.right(), selected.center().y()}), accent, base));
    EXPECT_FALSE(test::nearerTo(at(image, {normal.right(), normal.center().y()}), accent, base));
    if (GetParam() == AppTheme::pixel) {
        // A hard copy three points right and down, in the border colour.
        const QColor border = palette(&ThemePalette::border);
        EXPECT_TRUE(test::near(at(image, {selected.right() + 2, selected.center().y()}), border));
        EXPECT_TRUE(test::near(at(image, {selected.center().x(), selected.bottom() + 2}), border));
        EXPECT_TRUE(test::near(at(image, {selected.right() + 2, selected.top() + 1}), base));
    } else if (PanelTheme::current().palette.cardShadowSelectedOpacity >= 0.1) {
        // A soft shadow below, darker than the base and fading out.
        const QColor near = at(image, {selected.center().x(), selected.bottom() + 2});
        const QColor far = at(image, {selected.center().x(), selected.bottom() + 14});
        EXPECT_LT(near.lightness(), base.lightness()) << near.name().toStdString();
        EXPECT_LT(near.lightness(), far.lightness()) << far.name().toStdString();
    }
}

TEST_P(HistoryCardThemeTests, AColourCardKeepsItsColourUnderTheSelectionWash) {
    const HistoryPanelItem item = HistoryPanelItem::record(record(41, ClipboardKind::text, "#34C759"));
    const QColor fill(0x34, 0xC7, 0x59);
    QRectF plain, selected;
    QColor railTint, hoveredRailTint;
    const QImage image = test::render(kThreeCards, {624, 224}, [&](QQuickWindow& window, QQuickItem& root) {
        show(root, {{"first", shownAs(item, "record")}, {"second", shownAs(item, "record", {{"isSelected", true}})}});
        plain = rectOf(root, "first");
        selected = rectOf(root, "second");
        railTint = part(root, "first", "accentRail")->property("tint").value<QColor>();
        test::moveMouse(window, plain.center());
        hoveredRailTint = part(root, "first", "accentRail")->property("tint").value<QColor>();
        EXPECT_EQ(part(root, "second", "cardBorder")->property("color").value<QColor>(),
                  palette(&ThemePalette::accent));
        test::moveMouse(window, {1, 1});
    });
    ASSERT_FALSE(image.isNull());
    // The green is too dark for black ink: white at 0.95, and the rail at 0.75 of that,
    // hovered or not.
    EXPECT_NEAR(railTint.alphaF(), 0.95 * 0.75, 0.01);
    EXPECT_EQ(hoveredRailTint, railTint);
    const QPointF empty(100, 120);
    EXPECT_TRUE(test::near(at(image, plain.topLeft() + empty), fill))
        << at(image, plain.topLeft() + empty).name().toStdString();
    EXPECT_TRUE(
        test::near(at(image, selected.topLeft() + empty), test::over(palette(&ThemePalette::accent, 0.12), fill)))
        << at(image, selected.topLeft() + empty).name().toStdString();
}

TEST_P(HistoryCardThemeTests, HoverBrightensTheRailAndAFoldersBorder) {
    const HistoryPanelItem text = HistoryPanelItem::record(record(42, ClipboardKind::text, "悬停"));
    const HistoryPanelItem folder =
        HistoryPanelItem::group({ClipboardGroup(cardUuid(43), "工作", 11, clock->now()), 0, {}});
    const QColor folderColor = PanelDesign::toQColor(ClipboardGroupColors::all()[3]);
    QRectF textCard, folderCard;
    QImage resting, hovered;
    test::render(kThreeCards, {624, 224}, [&](QQuickWindow& window, QQuickItem& root) {
        show(root, {{"first", shownAs(text, "record")}, {"second", shownAs(folder, "group")}});
        textCard = rectOf(root, "first");
        folderCard = rectOf(root, "second");
        const auto railTint = [&] { return part(root, "first", "accentRail")->property("tint").value<QColor>(); };
        const auto folderBorder = [&] { return part(root, "second", "cardBorder")->property("color").value<QColor>(); };
        EXPECT_NEAR(railTint().alphaF(), palette(&ThemePalette::kindText).alphaF() * 0.64, 0.01);
        EXPECT_EQ(folderBorder(), withOpacity(folderColor, 0.5));
        resting = window.grabWindow().convertToFormat(QImage::Format_ARGB32);

        test::moveMouse(window, textCard.center());
        EXPECT_NEAR(railTint().alphaF(), palette(&ThemePalette::kindText).alphaF(), 0.01);
        hovered = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
        test::moveMouse(window, folderCard.center());
        EXPECT_EQ(folderBorder(), withOpacity(folderColor, 0.8));
    });
    // The rail is drawn stronger under the pointer.
    const QPointF rail(textCard.left() + 1.5, textCard.center().y());
    const QColor base = palette(&ThemePalette::bgBase);
    EXPECT_GT(test::distance(at(hovered, rail), base), test::distance(at(resting, rail), base));
}

const QByteArray kMarks = cardScene(100, 60, R"(
    MultiSelectCheckmark { objectName: "unchecked"; x: 20; y: 20 }
    MultiSelectCheckmark { objectName: "checked"; x: 60; y: 20; isChecked: true }
)");

TEST_P(HistoryCardThemeTests, TheCheckMarkIsARingUncheckedAndATickedDiscChecked) {
    const QImage image = test::render(kMarks, {100, 60});
    ASSERT_FALSE(image.isNull());
    test::keepRender(image.scaled(image.size() * 4), QStringLiteral("history-card-checkmarks-") + themeName());
    const QColor base = palette(&ThemePalette::bgBase);
    const QColor accent = palette(&ThemePalette::accent);
    const QColor disc = test::over(palette(&ThemePalette::bgElevated, 0.92), base);
    // Unchecked: a ring just inside the edge, the disc within, no tick.
    const auto ringOf = [&](int left, const QColor& ring) {
        int best = 765;
        for (int x = left - 1; x < left + 3; ++x) {
            best = std::min(best, test::distance(image.pixelColor(x, 30), ring));
        }
        return best;
    };
    EXPECT_LT(ringOf(20, test::over(palette(&ThemePalette::textDim), disc)), 40);
    EXPECT_TRUE(test::near(at(image, {30, 24}), disc, 4)) << at(image, {30, 24}).name().toStdString();
    // Checked: an accent disc and ring with a white tick.
    int white = 0;
    int accented = 0;
    for (int y = 22; y < 38; ++y) {
        for (int x = 62; x < 78; ++x) {
            white += test::nearerTo(image.pixelColor(x, y), Qt::white, accent) ? 1 : 0;
            accented += test::near(image.pixelColor(x, y), accent, 6) ? 1 : 0;
        }
    }
    EXPECT_GT(white, 4);
    EXPECT_GT(accented, 100);
    EXPECT_LT(ringOf(60, accent), 20);
}

const QByteArray kTileStates = cardScene(420, 160, R"(
    FolderTile { objectName: "plainTile"; x: 24; y: 24 }
    FolderTile { objectName: "selectedTile"; x: 156; y: 24; isSelected: true }
    FolderTile { objectName: "colourTile"; x: 288; y: 24 }
)");

TEST_P(HistoryCardThemeTests, FolderTilesOutlineTheSelectionAndCastTheThemesShadow) {
    const bool pixel = GetParam() == AppTheme::pixel;
    QRectF plain, selected, colour;
    const QImage image = test::render(kTileStates, {420, 160}, [&](QQuickWindow&, QQuickItem& root) {
        show(
            root,
            {{"plainTile", {{"record", card(HistoryPanelItem::record(record(44, ClipboardKind::text, "笔记")))}}},
             {"selectedTile", {{"record", card(HistoryPanelItem::record(record(45, ClipboardKind::text, "笔记")))}}},
             {"colourTile", {{"record", card(HistoryPanelItem::record(record(46, ClipboardKind::text, "#FF9500")))}}}});
        plain = rectOf(root, "plainTile");
        selected = rectOf(root, "selectedTile");
        colour = rectOf(root, "colourTile");
        QQuickItem* plainOutline = part(root, "plainTile", "tileOutline");
        QQuickItem* selectedOutline = part(root, "selectedTile", "tileOutline");
        EXPECT_EQ(plainOutline->property("strokeWidth").toDouble(), 1);
        EXPECT_EQ(plainOutline->property("strokeColor").value<QColor>(), palette(&ThemePalette::border));
        EXPECT_EQ(selectedOutline->property("strokeWidth").toDouble(),
                  pixel || GetParam() == AppTheme::brutalism ? 2 : 1.5);
        EXPECT_EQ(selectedOutline->property("strokeColor").value<QColor>(), palette(&ThemePalette::accent));
        QQuickItem* plainShadow = part(root, "plainTile", "tileShadow");
        QQuickItem* selectedShadow = part(root, "selectedTile", "tileShadow");
        EXPECT_EQ(plainShadow->property("radius").toDouble(), pixel ? 0 : 2);
        EXPECT_EQ(selectedShadow->property("radius").toDouble(), pixel ? 0 : 5);
        EXPECT_EQ(selectedShadow->property("offsetX").toDouble(), pixel ? 2 : 0);
        EXPECT_EQ(selectedShadow->property("offsetY").toDouble(), pixel ? 2 : 1);
    });
    ASSERT_FALSE(image.isNull());
    test::keepRender(image, QStringLiteral("history-card-tile-states-") + themeName());
    const QColor base = palette(&ThemePalette::bgBase);
    if (pixel) {
        EXPECT_TRUE(test::near(at(image, {plain.right() + 1, plain.center().y()}), palette(&ThemePalette::border)));
        EXPECT_TRUE(
            test::near(at(image, {selected.right() - 1, selected.center().y()}), palette(&ThemePalette::accent)));
    }
    EXPECT_TRUE(
        test::nearerTo(at(image, {selected.right() - 1, selected.center().y()}), palette(&ThemePalette::accent), base));
    // A colour record fills its tile with the colour.
    EXPECT_TRUE(test::near(at(image, colour.topLeft() + QPointF(80, 60)), QColor(0xFF, 0x95, 0x00)))
        << at(image, colour.topLeft() + QPointF(80, 60)).name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Themes, HistoryCardThemeTests,
                         ::testing::Values(AppTheme::ink, AppTheme::paper, AppTheme::blueprint, AppTheme::glass,
                                           AppTheme::pixel, AppTheme::brutalism),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

} // namespace
} // namespace tavrilune

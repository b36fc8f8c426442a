#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "app/panels/design/PanelDesign.h"
#include "core/theme/ThemeCatalog.h"

namespace tavrilune {
namespace {

using test::at;

const QByteArray kThemePickerScene = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    id: root
    width: 660; height: 420
    color: Theme.bgBase
    property real pickerWidth: 620
    property string selection: "ink"
    property int picks: 0
    SettingsThemePicker {
        objectName: "picker"; x: 20; y: 20; width: root.pickerWidth
        selection: root.selection
        onPicked: (theme) => { root.selection = theme; root.picks++ }
    }
}
)";

class ThemePickerRenderTests : public test::ThemedControlTest {};

QRectF card(QQuickItem& root, AppTheme theme) {
    const QByteArray name = "themeCard-" + QByteArray(rawValue(theme).data());
    return test::rectOf(root, name.constData());
}

// How much of the pixel the stroke covers: 0 is the background, 1 the stroke colour.
double coverage(const QColor& pixel, const QColor& background, const QColor& stroke) {
    return static_cast<double>(test::distance(pixel, background)) / test::distance(stroke, background);
}

TEST_P(ThemePickerRenderTests, EveryCardShowsItsOwnThemeWhateverThemeIsInForce) {
    std::map<AppTheme, QRectF> cards;
    const QImage image = test::render(kThemePickerScene, {660, 420}, [&](QQuickWindow&, QQuickItem& root) {
        for (AppTheme theme : allAppThemes()) {
            cards[theme] = card(root, theme);
        }
    });
    ASSERT_FALSE(image.isNull());
    keep(image, QStringLiteral("theme-picker"));
    for (AppTheme theme : allAppThemes()) {
        const QRectF& area = cards[theme];
        EXPECT_GE(area.height(), 78);
        if (theme == AppTheme::glass) {
            continue; // gradients and glows
        }
        // Off the grid lines and markers of the grid backdrops, right of the title.
        const QColor backdrop = at(image, QPointF(area.right() - 8, area.top() + 40));
        EXPECT_TRUE(test::near(backdrop, PanelDesign::toQColor(ThemeCatalog::definition(theme).palette.bgBase)))
            << rawValue(theme) << " " << backdrop.name().toStdString();
    }
    // The first swatch of a card is its own accent.
    const QRectF& pixel = cards[AppTheme::pixel];
    EXPECT_TRUE(test::near(at(image, pixel.topLeft() + QPointF(14, 20)),
                           PanelDesign::toQColor(ThemeCatalog::pixel().palette.accent)));
}

TEST_P(ThemePickerRenderTests, TheSelectedBorderIsHeavierUnderPixelAndBrutalism) {
    QRectF ink;
    const QImage image = test::render(kThemePickerScene, {660, 420},
                                      [&](QQuickWindow&, QQuickItem& root) { ink = card(root, AppTheme::ink); });
    ASSERT_FALSE(image.isNull());
    // Half of the centred stroke lies outside the card: 1 point of 2, or 0.75 of 1.5.
    const QColor outside = at(image, QPointF(ink.center().x(), ink.top() - 1));
    const double covered =
        coverage(outside, palette(&ThemePalette::bgBase), PanelDesign::toQColor(ThemeCatalog::ink().palette.accent));
    const bool heavy = chrome() == ThemeButtonChrome::pixel || chrome() == ThemeButtonChrome::brutal;
    if (heavy) {
        EXPECT_GT(covered, 0.9);
    } else {
        EXPECT_GT(covered, 0.55);
        EXPECT_LT(covered, 0.9);
    }
}

TEST_P(ThemePickerRenderTests, PickingReportsTheThemeAgainForTheSelectedCard) {
    QVariant selection, picks;
    QString selectedName, otherName;
    test::render(kThemePickerScene, {660, 420}, [&](QQuickWindow& window, QQuickItem& root) {
        test::click(window, card(root, AppTheme::pixel).center());
        test::click(window, card(root, AppTheme::pixel).center());
        selection = root.property("selection");
        picks = root.property("picks");
        const auto accessibleName = [&](AppTheme theme) {
            const QByteArray name = "themeCard-" + QByteArray(rawValue(theme).data());
            QObject* item = test::child(root, name.constData());
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
            return accessible ? accessible->text(QAccessible::Name) : QString();
        };
        selectedName = accessibleName(AppTheme::pixel);
        otherName = accessibleName(AppTheme::ink);
    });
    EXPECT_EQ(selection.toString(), "pixel");
    EXPECT_EQ(picks.toInt(), 2);
    EXPECT_EQ(selectedName, "像素背包，当前主题");
    EXPECT_EQ(otherName, "暗夜墨色");
}

TEST_P(ThemePickerRenderTests, APixelCardLiftsUnderThePointerAndNeverGrows) {
    QRectF pixel;
    QImage resting, hovered;
    test::render(kThemePickerScene, {660, 420}, [&](QQuickWindow& window, QQuickItem& root) {
        pixel = card(root, AppTheme::pixel);
        resting = window.grabWindow();
        test::moveMouse(window, pixel.center());
        hovered = window.grabWindow();
    });
    // The bevel's top edge moves up two points; the left edge stays where it was.
    const QColor bevel = at(resting, QPointF(pixel.center().x(), pixel.top()));
    EXPECT_TRUE(test::near(at(hovered, QPointF(pixel.center().x(), pixel.top() - 2)), bevel));
    EXPECT_TRUE(test::near(at(hovered, QPointF(pixel.left() - 1, pixel.center().y())),
                           at(resting, QPointF(pixel.left() - 1, pixel.center().y()))));
}

TAVRILUNE_ALL_THEMES(ThemePickerRenderTests);

TEST(ThemePickerLayoutTests, TheWidthDecidesHowManyCardsStandInARow) {
    test::parkPointer();
    const auto positions = [](double width) {
        std::vector<QRectF> cards;
        test::render(kThemePickerScene, {660, 420}, [&](QQuickWindow& window, QQuickItem& root) {
            root.setProperty("pickerWidth", width);
            window.grabWindow(); // lays the grid out
            for (AppTheme theme : allAppThemes()) {
                cards.push_back(card(root, theme));
            }
        });
        return cards;
    };
    const std::vector<QRectF> narrow = positions(301);
    EXPECT_EQ(narrow[1].left(), narrow[0].left());
    EXPECT_GT(narrow[1].top(), narrow[0].bottom());
    EXPECT_EQ(narrow[0].width(), 301);

    const std::vector<QRectF> two = positions(302);
    EXPECT_EQ(two[1].left() - two[0].left(), 145 + 12);
    EXPECT_EQ(two[2].left(), two[0].left());

    const std::vector<QRectF> three = positions(600);
    EXPECT_EQ(three[0].width(), 192);
    EXPECT_EQ(three[2].left() - three[0].left(), 2 * (192 + 12));
    EXPECT_EQ(three[3].left(), three[0].left());
    EXPECT_EQ(three[3].top() - three[0].bottom(), 12);
}

} // namespace
} // namespace tavrilune

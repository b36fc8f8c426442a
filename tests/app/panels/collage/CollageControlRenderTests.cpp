#include <algorithm>
#include <string>
#include <vector>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/panels/collage/CollagePanelContent.h"
#include "app/panels/collage/CollagePreviewItems.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

using test::at;
using test::item;
using test::rectOf;

// Every control of the collage panel on a sheet, in the states worth seeing.
const QByteArray kSheet = R"(
import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

Rectangle {
    width: 560; height: 600
    color: Theme.bgSidebar
    property real lastEdited: -1

    readonly property var presets: [
        {id: "seamless", title: "无缝", style: {}},
        {id: "gallery", title: "留白", style: {slotSpacing: 16, outerPadding: 16, backgroundColor: "white"}},
        {id: "cards", title: "圆角卡片", style: {slotSpacing: 24, slotCornerRadius: 24, canvasCornerRadius: 32,
                                           outerPadding: 32, backgroundColor: Qt.rgba(0.92, 0.92, 0.94, 1)}},
        {id: "dark", title: "深色", style: {slotSpacing: 12, slotCornerRadius: 12, outerPadding: 24,
                                         backgroundColor: Qt.rgba(0.09, 0.09, 0.11, 1)}},
        {id: "frame", title: "白边相框", style: {slotSpacing: 8, outerPadding: 8, borderWidth: 6,
                                            borderColor: "white", backgroundColor: "white"}}
    ]

    Column {
        x: 14; y: 14
        spacing: 12

        Row {
            spacing: 8
            CollageCommandButton { text: "复制"; systemImage: "doc.on.doc"; help: "复制" }
            CollageCommandButton { objectName: "prominent"; text: "导出 PNG"; systemImage: "square.and.arrow.down"; isProminent: true }
            CollageCommandButton { text: "自动填充"; systemImage: "sparkles"; isCompact: true }
            CollageCommandButton { objectName: "disabled"; text: "合成中…"; systemImage: "hourglass"; isProminent: true; enabled: false }
        }

        CollageCommandButton { width: 224; text: "选择图片…"; systemImage: "photo"; isFullWidth: true }

        Row {
            spacing: 4
            CollageBarButton { text: "适应"; systemImage: "arrow.up.left.and.arrow.down.right" }
            CollageBarButton { text: "铺满"; systemImage: "rectangle" }
            CollageBarDivider { anchors.verticalCenter: parent.verticalCenter }
            CollageBarButton { text: "移除"; systemImage: "trash"; isDestructive: true }
            CollageBarButton { objectName: "iconOnly"; systemImage: "minus"; help: "缩小画布" }
            CollageBarButton { systemImage: "plus"; help: "放大画布" }
            CollageScalePicker { selection: 2 }
        }

        CollageSettingsSection {
            width: 224
            title: "风格"
            accessory: Text { text: "重置"; font: Theme.hintFont; color: Theme.accent }

            Column {
                width: 224
                spacing: 12
                CollageSliderRow { objectName: "dimSlider"; width: 224; title: "格子间距"; value: 0.4 }
                CollageSliderRow { objectName: "brightSlider"; width: 224; title: "外边距"; value: 0.6
                                   onEdited: (value) => lastEdited = value }
                CollageSliderRow { width: 224; title: "边框粗细"; value: 30; to: 24 }
            }
        }

        CollageColorRow { objectName: "backgroundRow"; width: 224; title: "背景"; color: Qt.rgba(0, 0, 0, 0) }
        CollageColorRow { width: 224; title: "边框"; color: "white"; opacity: 0.5 }

        Row {
            spacing: 6
            Repeater {
                model: presets
                CollagePresetChip { width: 70; preset: modelData; isSelected: index === 2 }
            }
        }

        Row {
            spacing: 6
            CollageTemplateTile { width: 70; templateID: "1x1-4"; layoutTitle: "四宫格"; templateTitle: "1:1 · 四宫格"; isSelected: true }
            CollageTemplateTile { width: 70; templateID: "1x1-9"; layoutTitle: "九宫格"; templateTitle: "1:1 · 九宫格"; isFavorite: true }
            CollageTemplateTile { width: 70; templateID: "16x9-1l2"; aspect: 16 / 9; layoutTitle: "左一右二"; templateTitle: "16:9 · 左一右二" }
            CollageTemplateTile { width: 70; templateID: "9x16-6"; aspect: 9 / 16; layoutTitle: "六宫格"; templateTitle: "9:16 · 六宫格" }
        }

        Row {
            spacing: 12
            TemplateGlyphView { width: 40; height: 40; templateID: "1x1-9"; fillColor: Theme.accent }
            CheckerboardBackground { width: 60; height: 40; cell: 8 }
        }
    }
}
)";

class CollageControlRenderTest : public test::ThemedControlTest {
protected:
    static QImage render(const test::Interaction& interact) {
        // The module registers itself on first import, in any engine.
        QQmlEngine engine;
        CollagePanelContent::install(engine);
        return test::render(kSheet, {560, 600}, interact);
    }
};

TEST_P(CollageControlRenderTest, EveryControlDrawsInTheTheme) {
    double disabledOpacity = 0;
    QRectF disabled;
    QRectF swatch;
    QString dimText;
    QColor dimColor;
    QString brightText;
    QColor brightColor;
    double written = 0;
    struct Outlined {
        const char* name;
        QColor swatch;
        QColor outline;
    };
    std::vector<Outlined> outlines;
    const QImage image = render([&](QQuickWindow&, QQuickItem& root) {
        QQuickItem* button = item(root, "disabled");
        disabledOpacity = button->opacity();
        disabled = rectOf(*button);
        swatch = rectOf(*item(*item(root, "backgroundRow"), "swatch-透明"));
        QQuickItem* dim = item(*item(root, "dimSlider"), "sliderValue");
        dimText = dim->property("text").toString();
        dimColor = dim->property("color").value<QColor>();
        QQuickItem* bright = item(*item(root, "brightSlider"), "sliderValue");
        brightText = bright->property("text").toString();
        brightColor = bright->property("color").value<QColor>();
        QMetaObject::invokeMethod(item(root, "brightSlider"), "write", Q_ARG(QVariant, QVariant(12.6)));
        written = root.property("lastEdited").toDouble();
        for (const char* name : {"白色", "浅灰", "深灰", "黑色"}) {
            QQuickItem* shown = item(*item(root, "backgroundRow"), (std::string("swatch-") + name).c_str());
            const QVariantMap data = shown->property("modelData").toMap();
            outlines.push_back({name, data.value(QStringLiteral("value")).value<QColor>(),
                                item(*shown, "swatchOutline")
                                    ->property("border")
                                    .value<QObject*>()
                                    ->property("color")
                                    .value<QColor>()});
        }
    });
    ASSERT_FALSE(image.isNull());
    keep(image, QStringLiteral("collage-controls"));

    EXPECT_DOUBLE_EQ(disabledOpacity, 0.45);
    // The disabled prominent button's fill is the accent seen at 0.45 over the sheet.
    const QColor sheet = palette(&ThemePalette::bgSidebar);
    const QColor fill = at(image, disabled.topLeft() + QPointF(disabled.width() - 6, disabled.height() / 2));
    EXPECT_TRUE(test::near(fill, test::over(palette(&ThemePalette::accent, 0.45), sheet), 6))
        << fill.name().toStdString();

    EXPECT_EQ(dimText, QStringLiteral("0"));
    EXPECT_EQ(dimColor.rgba(), palette(&ThemePalette::textDim).rgba());
    EXPECT_EQ(brightText, QStringLiteral("1"));
    EXPECT_EQ(brightColor.rgba(), palette(&ThemePalette::textPrimary).rgba());
    EXPECT_EQ(written, 13);

    // Every swatch shows against the column, by its own colour or by its outline: black
    // on a dark theme and white on a light one are outlined in a colour that stands out;
    // a swatch that shows by its own colour keeps the border colour.
    ASSERT_EQ(outlines.size(), 4u);
    for (const Outlined& swatch : outlines) {
        SCOPED_TRACE(swatch.name);
        EXPECT_GT(
            std::max(test::distance(swatch.swatch, sheet), test::distance(test::over(swatch.outline, sheet), sheet)),
            150)
            << "swatch " << swatch.swatch.name().toStdString() << " outlined " << swatch.outline.name().toStdString()
            << " on " << sheet.name().toStdString();
        if (test::distance(swatch.swatch, sheet) > 300) {
            EXPECT_EQ(swatch.outline.rgba(), palette(&ThemePalette::border).rgba());
        }
    }

    // The clear swatch shows a checkerboard: neighbouring cells differ.
    const QPointF centre = swatch.center();
    EXPECT_NE(at(image, centre + QPointF(-2, -2)), at(image, centre + QPointF(2, -2)));
}

TAVRILUNE_ALL_THEMES(CollageControlRenderTest);

TEST(TemplateGlyphViewTest, EveryCellStaysAtLeastOnePointInATinyGlyph) {
    for (const double side : {4.0, 40.0}) {
        SCOPED_TRACE(side);
        TemplateGlyphView glyph;
        glyph.setTemplateID(QStringLiteral("1x1-9"));
        glyph.setSize(QSizeF(side, side));
        const std::vector<QRectF> cells = glyph.cells();
        ASSERT_EQ(cells.size(), 9u);
        for (const QRectF& cell : cells) {
            EXPECT_GE(cell.width(), 1);
            EXPECT_GE(cell.height(), 1);
        }
        if (side >= 40) {
            EXPECT_NEAR(cells[1].left() - cells[0].right(), 1.5, 1e-9) << "the gap between neighbours";
        }
    }
}

} // namespace
} // namespace tavrilune

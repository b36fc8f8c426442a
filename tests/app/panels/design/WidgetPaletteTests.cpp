#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/design/WidgetPalette.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

// Qt's widget menus and dialogs over each theme, as the program follows the theme.
class WidgetPaletteTest : public test::ThemedControlTest {
protected:
    void SetUp() override {
        static const bool following = [] {
            WidgetPalette::follow(PanelThemeController::shared());
            return true;
        }();
        (void)following;
        test::ThemedControlTest::SetUp();
    }

    // The menu the settings page's pickers open: checkable items, one of them checked.
    static QImage menuImage() {
        QMenu menu;
        for (const char* title : {"30 帧", "60 帧", "120 帧"}) {
            QAction* action = menu.addAction(QString::fromUtf8(title));
            action->setCheckable(true);
            action->setChecked(QString::fromUtf8(title) == QStringLiteral("60 帧"));
        }
        menu.addSeparator();
        menu.addAction(QStringLiteral("停用"))->setEnabled(false);
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        return menu.grab().toImage();
    }
};

TEST_P(WidgetPaletteTest, MenusAndDialogsDrawInTheThemesColours) {
    const QPalette widgets = QGuiApplication::palette();
    EXPECT_EQ(widgets, WidgetPalette::of(definition())) << "the theme in force is the application's palette";
    const QColor window = widgets.color(QPalette::Window);
    const QColor text = widgets.color(QPalette::WindowText);
    EXPECT_EQ(window.alpha(), 255);
    EXPECT_GT(test::distance(window, text), 250) << "text stands out from the window";
    EXPECT_LT(test::distance(window, test::over(palette(&ThemePalette::bgElevated), palette(&ThemePalette::nsBgBase))),
              8);

    const QImage menu = menuImage();
    ASSERT_FALSE(menu.isNull());
    // The menu's background, right of its titles, is the theme's surface or its field
    // colour, as the widget style picks (Qt's own is a light grey in every theme).
    const QColor menuBackground = menu.pixelColor(menu.width() - 4, menu.height() / 2);
    EXPECT_LT(
        std::min(test::distance(menuBackground, window), test::distance(menuBackground, widgets.color(QPalette::Base))),
        30)
        << menuBackground.name().toStdString() << " for " << window.name().toStdString();
    keep(menu, QStringLiteral("widget-menu"));

    QTemporaryDir folder;
    QFileDialog dialog(nullptr, QStringLiteral("导出拼图"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.resize(640, 420);
    const QImage shown = dialog.grab().toImage();
    EXPECT_LT(test::distance(shown.pixelColor(4, shown.height() - 4), window), 30);
    keep(shown, QStringLiteral("widget-file-dialog"));
}

TAVRILUNE_ALL_THEMES(WidgetPaletteTest);

} // namespace
} // namespace tavrilune

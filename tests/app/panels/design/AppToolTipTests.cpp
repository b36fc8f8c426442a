#include <memory>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/panels/design/AppToolTip.h"
#include "app/panels/design/DesignModule.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/WidgetPalette.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

TEST(ToolTipPlacement, BelowTheControlElseAboveAlwaysOnTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize tip(200, 24);
    struct Case {
        const char* name;
        QRect control;
        QRect expected;
    };
    const Case cases[] = {
        {"centred below", QRect(500, 300, 40, 20), QRect(420, 324, 200, 24)},
        {"no room below: above", QRect(500, 1040, 40, 30), QRect(420, 1012, 200, 24)},
        {"at the left edge", QRect(0, 300, 40, 20), QRect(4, 324, 200, 24)},
        {"at the right edge", QRect(1900, 300, 20, 20), QRect(1716, 324, 200, 24)},
        {"room on neither side: the roomier, on the screen", QRect(500, 10, 40, 1050), QRect(420, 1052, 200, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect frame = ToolTipPlacement::frame(c.control, tip, screen);
        EXPECT_EQ(frame, c.expected);
        EXPECT_TRUE(screen.contains(frame));
    }
    EXPECT_EQ(ToolTipPlacement::frame(QRect(2000, 300, 40, 20), tip, QRect(1920, 0, 1280, 1024)).topLeft(),
              QPoint(1924, 324))
        << "a second screen's own coordinates";
}

constexpr const char* kScene = R"(
import QtQuick
import Tavrilune.Design

Item {
    width: 320
    height: 200
    Rectangle {
        objectName: "fill"
        x: 20; y: 80; width: 90; height: 30
        HoverHandler { id: fillHover }
        AppToolTip.text: "用最近的图片按顺序填满空格"
        AppToolTip.visible: fillHover.hovered
        AppToolTip.delay: 600
    }
    Rectangle {
        objectName: "close"
        x: 200; y: 80; width: 30; height: 30
        HoverHandler { id: closeHover }
        AppToolTip.text: "关闭（Esc）"
        AppToolTip.visible: closeHover.hovered
    }
}
)";

class AppToolTipTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::parkPointer();
        DesignModule::install(engine_);
        QQmlComponent component(&engine_);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/tests/ToolTipScene.qml")));
        root_.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(root_) << component.errorString().toStdString();
        window_.resize(320, 200);
        root_->setParentItem(window_.contentItem());
        window_.show();
    }

    QQuickItem& item(const char* name) { return *test::item(*root_, name); }
    QPointF centre(const char* name) { return test::rectOf(item(name)).center(); }
    QRect globalRect(const char* name) {
        const QRectF rect = test::rectOf(item(name));
        return {window_.mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize()};
    }

    QQmlEngine engine_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> root_;
};

TEST_F(AppToolTipTest, WaitsItsDelayThenShowsWholeBesideItsControlInTheThemesColours) {
    QObject* fill = nullptr;
    for (QObject* child : item("fill").children()) {
        fill = child->inherits("tavrilune::AppToolTipAttached") ? child : fill;
    }
    ASSERT_NE(fill, nullptr);
    test::movePointer(window_, centre("fill"));
    EXPECT_FALSE(fill->property("shown").toBool()) << "not before the delay";
    auto* delay = fill->findChild<QTimer*>();
    ASSERT_NE(delay, nullptr);
    EXPECT_TRUE(delay->isActive());
    EXPECT_EQ(delay->interval(), 600);
    test::movePointer(window_, {300, 10});
    EXPECT_FALSE(delay->isActive()) << "a pointer that left cancels the wait";

    for (const AppTheme theme : {AppTheme::ink, AppTheme::paper, AppTheme::glass}) {
        SCOPED_TRACE(std::string(rawValue(theme)));
        const test::ThemeUnderTest themed(theme);
        test::toolTipOf(item("fill"));
        test::movePointer(window_, centre("fill"));
        ASSERT_TRUE(fill->property("shown").toBool());
        ToolTipWindow& tip = ToolTipWindow::shared();
        EXPECT_TRUE(tip.isVisible());
        EXPECT_TRUE(tip.flags().testFlag(Qt::ToolTip)) << "a window of its own";
        EXPECT_EQ(tip.text(), QStringLiteral("用最近的图片按顺序填满空格"));
        const QRect frame = tip.geometry();
        EXPECT_TRUE(window_.screen()->availableGeometry().contains(frame));
        EXPECT_FALSE(frame.intersects(globalRect("fill"))) << "never over the control";
        EXPECT_GE(frame.width(), QFontMetrics(QGuiApplication::font()).horizontalAdvance(tip.text()) + 15)
            << "the whole text on one line";

        const QImage picture = tip.picture();
        test::keepRender(picture, QStringLiteral("tooltip-%1").arg(QString::fromLatin1(rawValue(theme).data())));
        const QPalette colours = WidgetPalette::of(PanelTheme::current());
        EXPECT_TRUE(test::near(picture.pixelColor(3, 2), colours.color(QPalette::ToolTipBase)));
        EXPECT_TRUE(test::near(picture.pixelColor(0, picture.height() / 2), colours.color(QPalette::Mid)));
        int inked = 0;
        for (int x = 0; x < picture.width(); ++x) {
            inked += test::near(picture.pixelColor(x, picture.height() / 2), colours.color(QPalette::ToolTipText), 40);
        }
        EXPECT_GT(inked, 10) << "the text in the theme's text colour";
        test::movePointer(window_, {300, 10});
        EXPECT_FALSE(tip.isVisible());
    }
}

TEST_F(AppToolTipTest, GoesOnAPressAndWithItsWindowAndReturnsOnlyWithANewHover) {
    QObject* fill = test::toolTipOf(item("fill"));
    QObject* close = test::toolTipOf(item("close"));
    ASSERT_TRUE(fill && close);
    ToolTipWindow& tip = ToolTipWindow::shared();

    test::movePointer(window_, centre("fill"));
    ASSERT_TRUE(fill->property("shown").toBool());
    test::click(window_, centre("fill"));
    EXPECT_FALSE(fill->property("shown").toBool()) << "pressed";
    EXPECT_FALSE(tip.isVisible());
    test::movePointer(window_, centre("fill") + QPointF(2, 0));
    EXPECT_FALSE(fill->property("shown").toBool()) << "the pointer never left";
    test::movePointer(window_, {160, 10});
    test::movePointer(window_, centre("fill"));
    EXPECT_TRUE(fill->property("shown").toBool()) << "hovered again";

    // One tip at a time: the next control takes it.
    test::movePointer(window_, centre("close"));
    EXPECT_TRUE(close->property("shown").toBool());
    EXPECT_FALSE(fill->property("shown").toBool());
    EXPECT_EQ(tip.text(), QStringLiteral("关闭（Esc）"));

    // Closed and opened again under a pointer that has not moved: no tip.
    window_.hide();
    EXPECT_FALSE(close->property("shown").toBool());
    EXPECT_FALSE(tip.isVisible());
    window_.show();
    EXPECT_FALSE(close->property("shown").toBool());
    EXPECT_FALSE(tip.isVisible());
    test::movePointer(window_, {160, 10});
    test::movePointer(window_, centre("close"));
    EXPECT_TRUE(close->property("shown").toBool());

    // A control that goes takes its tip along.
    root_.reset();
    EXPECT_FALSE(tip.isVisible());
}

} // namespace
} // namespace tavrilune

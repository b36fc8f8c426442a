#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickItem>
#include <QString>
#include <gtest/gtest.h>

#include "DesignTestSupport.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "core/theme/ThemeDefinition.h"

class QQuickWindow;

// Input and fixtures for the tests of the shared controls.
namespace tavrilune::test {

// Moves the pointer off every window, so that a new window does not start out with
// something under the pointer from an earlier test.
void parkPointer();
// A press and release of the left button, as a click.
void click(QQuickWindow& window, QPointF position);
// The pointer moving to `position` with no button held.
void movePointer(QQuickWindow& window, QPointF position);
// Keys as the keyboard would type them into the item with keyboard focus.
void typeText(QQuickWindow& window, const QString& text);
void pressKey(QQuickWindow& window, Qt::Key key);

// The first object below `root` of that name, of any kind, looking through visual
// children too (items a Repeater made are not QObject children of anything).
QObject* child(QQuickItem& root, const char* objectName);
QQuickItem* item(QQuickItem& root, const char* objectName);
// Every item of that name below `root`, in the order the tree holds them.
std::vector<QQuickItem*> items(QQuickItem& root, const char* objectName);
// The tooltip attached to an item, set to show without the delay a user waits for; null
// when the item has none.
QObject* toolTipOf(QQuickItem& item);
// Where an item lies in the window.
QRectF rectOf(QQuickItem& item);
QRectF rectOf(QQuickItem& root, const char* objectName);

QColor at(const QImage& image, QPointF point);

// Puts a theme in force with animations ending at once, so that a grab right after an
// input shows the end state; ink with animations is back in force once it goes.
class ThemeUnderTest {
public:
    explicit ThemeUnderTest(AppTheme theme);
    ~ThemeUnderTest();
    ThemeUnderTest(const ThemeUnderTest&) = delete;
    ThemeUnderTest& operator=(const ThemeUnderTest&) = delete;

private:
    FakeSystemAccessibility desktop_;
};

// Runs a test once in each of the six themes, as ThemeUnderTest has them.
class ThemedControlTest : public ::testing::TestWithParam<AppTheme> {
protected:
    void SetUp() override;
    void TearDown() override;

    static AppTheme theme() { return GetParam(); }
    static QString themeName();
    static const ThemeDefinition& definition();
    // A palette colour of the theme in force, at an opacity.
    static QColor palette(ThemeColor ThemePalette::*member, double opacity = 1);
    static ThemeButtonChrome chrome();
    // Keeps the render as <build>/test-renders/<prefix>-<theme>.png.
    static void keep(const QImage& image, const QString& prefix);

private:
    std::optional<ThemeUnderTest> theme_;
};

std::string themeTestName(const ::testing::TestParamInfo<AppTheme>& info);

} // namespace tavrilune::test

#define TAVRILUNE_ALL_THEMES(Suite)                                                                                    \
    INSTANTIATE_TEST_SUITE_P(AllThemes, Suite,                                                                         \
                             ::testing::Values(AppTheme::ink, AppTheme::paper, AppTheme::blueprint, AppTheme::glass,   \
                                               AppTheme::pixel, AppTheme::brutalism),                                  \
                             ::tavrilune::test::themeTestName)

#include "ControlTestSupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QQuickWindow>

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"

namespace tavrilune::test {

namespace {

void sendKey(QQuickWindow& window, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&window, &release);
}

QObject* find(QObject& object, const QString& name) {
    if (object.objectName() == name) {
        return &object;
    }
    for (QObject* below : object.children()) {
        if (QObject* found = find(*below, name)) {
            return found;
        }
    }
    if (auto* visual = qobject_cast<QQuickItem*>(&object)) {
        for (QQuickItem* below : visual->childItems()) {
            if (QObject* found = find(*below, name)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

void parkPointer() { QCursor::setPos(-1000, -1000); }

void movePointer(QQuickWindow& window, QPointF position) {
    sendMouse(window, QEvent::MouseMove, position, Qt::NoButton, Qt::NoButton);
}

void click(QQuickWindow& window, QPointF position) {
    movePointer(window, position);
    sendMouse(window, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
}

void typeText(QQuickWindow& window, const QString& text) {
    for (const QChar character : text) {
        sendKey(window, 0, QString(character));
    }
}

void pressKey(QQuickWindow& window, Qt::Key key) {
    sendKey(window, key, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
}

QObject* child(QQuickItem& root, const char* objectName) {
    QObject* found = find(root, QString::fromUtf8(objectName));
    if (!found) {
        ADD_FAILURE() << "no object " << objectName;
    }
    return found;
}

QQuickItem* item(QQuickItem& root, const char* objectName) {
    return qobject_cast<QQuickItem*>(child(root, objectName));
}

QObject* toolTipOf(QQuickItem& item) {
    for (QObject* child : item.children()) {
        if (child->inherits("tavrilune::AppToolTipAttached")) {
            child->setProperty("delay", 0);
            return child;
        }
    }
    return nullptr;
}

namespace {

void collect(QQuickItem& root, const QString& objectName, std::vector<QQuickItem*>& found) {
    for (QQuickItem* child : root.childItems()) {
        if (child->objectName() == objectName) {
            found.push_back(child);
        }
        collect(*child, objectName, found);
    }
}

} // namespace

std::vector<QQuickItem*> items(QQuickItem& root, const char* objectName) {
    std::vector<QQuickItem*> found;
    collect(root, QString::fromLatin1(objectName), found);
    return found;
}

QRectF rectOf(QQuickItem& item) { return item.mapRectToScene(QRectF(0, 0, item.width(), item.height())); }

QRectF rectOf(QQuickItem& root, const char* objectName) {
    QQuickItem* found = item(root, objectName);
    return found ? rectOf(*found) : QRectF();
}

QColor at(const QImage& image, QPointF point) { return image.pixelColor(point.toPoint()); }

ThemeUnderTest::ThemeUnderTest(AppTheme theme) {
    parkPointer();
    desktop_.reduceMotionValue = true;
    PanelThemeController::shared().readAccessibility(desktop_);
    PanelThemeController::shared().applyTheme(theme, ThemeSurfaceSolidityMap{});
}

ThemeUnderTest::~ThemeUnderTest() {
    desktop_.reduceMotionValue = false;
    PanelThemeController::shared().readAccessibility(desktop_);
    PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
}

void ThemedControlTest::SetUp() { theme_.emplace(GetParam()); }

void ThemedControlTest::TearDown() { theme_.reset(); }

QString ThemedControlTest::themeName() { return QString::fromLatin1(rawValue(GetParam()).data()); }

const ThemeDefinition& ThemedControlTest::definition() { return PanelTheme::current(); }

QColor ThemedControlTest::palette(ThemeColor ThemePalette::*member, double opacity) {
    return PanelDesign::toQColor((PanelTheme::current().palette.*member).opacity(opacity));
}

ThemeButtonChrome ThemedControlTest::chrome() { return PanelTheme::current().recipe.buttonChrome; }

void ThemedControlTest::keep(const QImage& image, const QString& prefix) {
    keepRender(image, prefix + QLatin1Char('-') + themeName());
}

std::string themeTestName(const ::testing::TestParamInfo<AppTheme>& info) { return std::string(rawValue(info.param)); }

} // namespace tavrilune::test

#include "DesignTestSupport.h"

#include <cmath>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/panels/design/DesignModule.h"
#include "tests/support/QmlWarnings.h"
#include "tests/support/TestRenders.h"

namespace tavrilune::test {

namespace {

// One application for the whole program, created before the first test with the
// offscreen platform and the software renderer, so that views draw without a display
// or a GPU.
class QuickEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        qputenv("QT_SCALE_FACTOR", "1");
        if (QCoreApplication::instance() == nullptr) {
            application_ = std::make_unique<QApplication>(argc_, argv_);
        }
        testing::failOnQmlWarnings();
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[20] = "app_design_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QuickEnvironment); // gtest owns it

} // namespace

QImage render(const QByteArray& qml, QSize size, const Interaction& interact) {
    QQmlEngine engine;
    DesignModule::install(engine);
    QQuickWindow window;
    window.resize(size);
    window.setColor(Qt::white);
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/tests/Scene.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) {
        ADD_FAILURE() << component.errorString().toStdString();
        return {};
    }
    item->setParentItem(window.contentItem());
    window.show();
    if (interact) {
        interact(window, *item);
    }
    QImage image = window.grabWindow();
    window.hide();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QRectF sceneRect(QQuickItem& root, const char* objectName) {
    auto* item = root.findChild<QQuickItem*>(QString::fromLatin1(objectName));
    if (!item) {
        ADD_FAILURE() << "no item " << objectName;
        return {};
    }
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

void pressMouse(QQuickWindow& window, QPointF position) {
    sendMouse(window, QEvent::MouseMove, position, Qt::NoButton, Qt::NoButton);
    sendMouse(window, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton);
}

void moveMouse(QQuickWindow& window, QPointF position) {
    sendMouse(window, QEvent::MouseMove, position, Qt::NoButton, Qt::NoButton);
}

void sendMouse(QQuickWindow& window, QEvent::Type type, QPointF position, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, position, window.mapToGlobal(position), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

void keepRender(const QImage& image, const QString& name) { testing::keepRender(image, name); }

QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    auto mix = [a](double t, double b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(static_cast<float>(mix(top.redF(), bottom.redF())),
                            static_cast<float>(mix(top.greenF(), bottom.greenF())),
                            static_cast<float>(mix(top.blueF(), bottom.blueF())));
}

bool near(const QColor& actual, const QColor& expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

bool nearerTo(const QColor& actual, const QColor& a, const QColor& b) {
    return distance(actual, a) < distance(actual, b);
}

} // namespace tavrilune::test

void PrintTo(const QColor& color, std::ostream* stream) { *stream << color.name(QColor::HexArgb).toStdString(); }

#include "PanelTestSupport.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <gtest/gtest.h>

#include "app/panels/framework/ClotheslineHitRegion.h"
#include "tests/support/QmlWarnings.h"

namespace tavrilune::test {

namespace {

// One application for the whole program on the offscreen platform with the software
// renderer, so that windows and items work without a display.
class PanelQuickEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        qputenv("QT_SCALE_FACTOR", "1");
        // A program that also renders views has its application from their support.
        if (QCoreApplication::instance() == nullptr) {
            application_ = std::make_unique<QGuiApplication>(argc_, argv_);
        }
        ClotheslineHitRegions::registerQmlTypes();
        testing::failOnQmlWarnings();
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[20] = "app_panels_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const kPanelEnvironment =
    ::testing::AddGlobalTestEnvironment(new PanelQuickEnvironment); // gtest owns it

} // namespace

void FakePanelWindow::completeAnimation(std::optional<std::size_t> index) {
    ASSERT_FALSE(animations.empty());
    Animation& animation = animations[index.value_or(animations.size() - 1)];
    state = animation.target;
    if (animation.completion) {
        animation.completion();
    }
}

std::unique_ptr<QQuickItem> loadItem(QQmlEngine& engine, const QByteArray& qml) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/tests/Scene.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (item == nullptr) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    object.release();
    return std::unique_ptr<QQuickItem>(item);
}

QQuickItem* findItem(QQuickItem& root, const char* objectName) {
    if (root.objectName() == QLatin1String(objectName)) {
        return &root;
    }
    return root.findChild<QQuickItem*>(QLatin1String(objectName));
}

} // namespace tavrilune::test

namespace tavrilune {

void PrintTo(const PanelScreenFrame& frame, std::ostream* stream) {
    *stream << "(" << frame.x << ", " << frame.y << ", " << frame.width << ", " << frame.height << ")";
}

void PrintTo(const PanelContentState& state, std::ostream* stream) {
    *stream << "{" << rawValue(state.edge) << " offset " << state.offset << " opacity " << state.opacity << "}";
}

void PrintTo(const ClotheslineHitRegion& region, std::ostream* stream) {
    *stream << "{" << rawValue(region.kind) << " (" << region.rect.x() << ", " << region.rect.y() << ", "
            << region.rect.width() << ", " << region.rect.height() << ")}";
}

} // namespace tavrilune

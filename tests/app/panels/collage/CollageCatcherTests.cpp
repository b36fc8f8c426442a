#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "app/panels/collage/CollageWheelCatchers.h"
#include "app/panels/collage/CollageWheelDispatcher.h"
#include "app/panels/collage/SpaceKeyTracker.h"
#include "tests/app/panels/collage/CollagePanelTestSupport.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

// A shown window holding a focused item that counts the keys and wheel turns that
// reach it, and a text field; windows are 300 × 200.
class CatcherWindow {
public:
    explicit CatcherWindow(QQmlEngine& engine) {
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Item {
                width: 300; height: 200
                property int keys: 0
                property int wheels: 0
                focus: true
                Keys.onPressed: keys += 1
                WheelHandler { onWheel: parent.wheels += 1 }
                TextInput { objectName: "field"; width: 100; height: 20 }
            })",
                          QUrl(QStringLiteral("qrc:/tests/CatcherScene.qml")));
        root_.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!root_) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        window.resize(300, 200);
        root_->setParentItem(window.contentItem());
        window.show();
        root_->forceActiveFocus();
    }

    void activate() { testing::activate(window); }

    QQuickItem& root() { return *root_; }
    int keys() const { return root_->property("keys").toInt(); }
    int wheels() const { return root_->property("wheels").toInt(); }

    void key(QEvent::Type type, bool repeat = false) {
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
        QCoreApplication::sendEvent(&window, &event);
    }
    // A wheel turn at `position` as Qt delivers it.
    void wheel(QPointF position, QPoint angle, Qt::KeyboardModifiers modifiers, QPoint pixels = {}) {
        QWheelEvent event(position, window.mapToGlobal(position), pixels, angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window, &event);
    }

    QQuickWindow window;

private:
    std::unique_ptr<QQuickItem> root_;
};

class CollageCatcherTest : public ::testing::Test {
protected:
    QQmlEngine engine;
};

TEST_F(CollageCatcherTest, SpaceIsHeldFromItsPressToItsReleaseAndRepeatsPassOn) {
    CatcherWindow scene(engine);
    scene.activate();
    std::vector<bool> reports;
    auto* tracker = new SpaceKeyTracker(scene.window, [&](bool pressed) { reports.push_back(pressed); });

    scene.key(QEvent::KeyPress);
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_EQ(scene.keys(), 0) << "the press is used up";
    // X repeats a held key as a release and a press, both marked as repeats.
    scene.key(QEvent::KeyRelease, true);
    scene.key(QEvent::KeyPress, true);
    scene.key(QEvent::KeyPress, true);
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_EQ(scene.keys(), 2) << "repeats go on to the panel";
    scene.key(QEvent::KeyRelease);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));

    delete tracker;
    EXPECT_EQ(reports.size(), 2u) << "nothing held, nothing to let go";
}

TEST_F(CollageCatcherTest, SpaceTypedIntoAFieldIsNotHeld) {
    CatcherWindow scene(engine);
    scene.activate();
    std::vector<bool> reports;
    new SpaceKeyTracker(scene.window, [&](bool pressed) { reports.push_back(pressed); }); // owned by the window
    QQuickItem* field = test::item(scene.root(), "field");
    field->forceActiveFocus();

    scene.key(QEvent::KeyPress);
    scene.key(QEvent::KeyRelease);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral(" "));
    EXPECT_TRUE(reports.empty());
}

TEST_F(CollageCatcherTest, SpaceIsLetGoWhenTheWindowLosesTheKeyboardHidesOrTheTrackerGoes) {
    CatcherWindow scene(engine);
    CatcherWindow other(engine);
    std::vector<bool> reports;
    auto* tracker = new SpaceKeyTracker(scene.window, [&](bool pressed) { reports.push_back(pressed); });

    scene.activate();
    scene.key(QEvent::KeyPress);
    other.activate();
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));

    scene.activate();
    scene.key(QEvent::KeyPress);
    scene.window.hide();
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true, false}));

    scene.window.show();
    scene.activate();
    scene.key(QEvent::KeyPress);
    delete tracker;
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(CollageCatcherTest, ViewportCatcherTakesTheWheelWithAModifierOrSpace) {
    CatcherWindow scene(engine);
    ViewportScrollZoomCatcher catcher(&scene.root());
    catcher.setSize(QSizeF(200, 100));
    std::vector<double> zooms;
    QObject::connect(&catcher, &ViewportScrollZoomCatcher::zoom, [&](double delta) { zooms.push_back(delta); });

    struct Case {
        const char* name;
        QPointF position;
        QPoint angle;
        QPoint pixels;
        Qt::KeyboardModifiers modifiers;
        bool space;
        std::vector<double> reported;
    };
    const Case cases[] = {
        {"Ctrl reports the pixel delta itself", {50, 50}, {0, 120}, {0, 3}, Qt::ControlModifier, false, {3}},
        {"without pixels, notches of the angle", {50, 50}, {0, -240}, {}, Qt::ControlModifier, false, {-2}},
        // Qt's xcb plugin turns the wheel sideways while Alt is held.
        {"Alt as the xcb plugin delivers it", {50, 50}, {120, 0}, {}, Qt::AltModifier, false, {1}},
        {"Space held", {50, 50}, {0, 120}, {}, Qt::NoModifier, true, {1}},
        {"no modifier", {50, 50}, {0, 120}, {}, Qt::NoModifier, false, {}},
        {"a turn of a 120th", {50, 50}, {0, 1}, {}, Qt::ControlModifier, false, {}},
        {"outside the item", {250, 50}, {0, 120}, {}, Qt::ControlModifier, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zooms.clear();
        catcher.setSpacePressed(c.space);
        const int wheelsBefore = scene.wheels();
        scene.wheel(c.position, c.angle, c.modifiers, c.pixels);
        EXPECT_EQ(zooms, c.reported);
        EXPECT_EQ(scene.wheels() - wheelsBefore, c.reported.empty() ? 1 : 0) << "a used turn goes no further";
    }
}

TEST_F(CollageCatcherTest, ScaledAncestorsCountForWhatLiesOverTheItem) {
    CatcherWindow scene(engine);
    QQuickItem zoomed(&scene.root());
    zoomed.setSize(QSizeF(100, 100));
    zoomed.setScale(2); // about its centre: it covers (-50, -50) to (150, 150)
    ScrollWheelZoomCatcher catcher(&zoomed);
    catcher.setSize(QSizeF(100, 100));
    int scrolls = 0;
    QObject::connect(&catcher, &ScrollWheelZoomCatcher::scroll, [&] { ++scrolls; });
    scene.wheel({140, 140}, {0, 120}, Qt::NoModifier);
    scene.wheel({160, 140}, {0, 120}, Qt::NoModifier);
    EXPECT_EQ(scrolls, 1);
}

TEST_F(CollageCatcherTest, ViewportCatcherComesFirstWhicheverRegisteredFirst) {
    for (const bool viewportFirst : {true, false}) {
        SCOPED_TRACE(viewportFirst);
        CatcherWindow scene(engine);
        std::unique_ptr<ViewportScrollZoomCatcher> viewport;
        std::unique_ptr<ScrollWheelZoomCatcher> slot;
        if (viewportFirst) {
            viewport = std::make_unique<ViewportScrollZoomCatcher>(&scene.root());
        }
        slot = std::make_unique<ScrollWheelZoomCatcher>(&scene.root());
        if (!viewportFirst) {
            viewport = std::make_unique<ViewportScrollZoomCatcher>(&scene.root());
        }
        viewport->setSize(QSizeF(300, 200));
        slot->setSize(QSizeF(100, 100));
        int zooms = 0;
        int scrolls = 0;
        QObject::connect(viewport.get(), &ViewportScrollZoomCatcher::zoom, [&] { ++zooms; });
        QObject::connect(slot.get(), &ScrollWheelZoomCatcher::scroll, [&] { ++scrolls; });

        scene.wheel({50, 50}, {0, 120}, Qt::ControlModifier);
        EXPECT_EQ(zooms, 1);
        EXPECT_EQ(scrolls, 0);
        scene.wheel({50, 50}, {0, 120}, Qt::NoModifier);
        EXPECT_EQ(zooms, 1);
        EXPECT_EQ(scrolls, 1);
    }
}

// Live dispatchers of a window; a departing one leaves once the event loop runs.
int dispatchers(const QQuickWindow& window) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<int>(window.findChildren<CollageWheelDispatcher*>().size());
}

TEST_F(CollageCatcherTest, CatcherMovingBetweenWindowsLeavesOneDispatcherEach) {
    CatcherWindow first(engine);
    CatcherWindow second(engine);
    ScrollWheelZoomCatcher catcher(&first.root());
    ScrollWheelZoomCatcher neighbour(&second.root());
    catcher.setSize(QSizeF(100, 100));
    int scrolls = 0;
    QObject::connect(&catcher, &ScrollWheelZoomCatcher::scroll, [&] { ++scrolls; });

    catcher.setParentItem(&second.root());
    EXPECT_EQ(dispatchers(first.window), 0) << "the last catcher took the filter with it";
    catcher.setParentItem(&first.root());
    catcher.setParentItem(&second.root());
    catcher.setParentItem(&first.root());
    EXPECT_EQ(dispatchers(first.window), 1);
    EXPECT_EQ(dispatchers(second.window), 1);
    ASSERT_NE(CollageWheelDispatcher::of(second.window), nullptr);
    EXPECT_EQ(CollageWheelDispatcher::of(second.window)->catcherCount(), 1u);

    first.wheel({50, 50}, {0, 120}, Qt::NoModifier);
    EXPECT_EQ(scrolls, 1);
    second.wheel({50, 50}, {0, 120}, Qt::NoModifier);
    EXPECT_EQ(scrolls, 1) << "its old window no longer reaches it";
}

} // namespace
} // namespace tavrilune

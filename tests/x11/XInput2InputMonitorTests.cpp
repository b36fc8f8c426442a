#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/XInput2InputMonitor.h"
#include "app/platform/linux/XcbSupport.h"
#include "core/model/HotKey.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/Xdotool.h"

namespace tavrilune {
namespace {

constexpr xcb_keycode_t xKeycodeC = 54;
constexpr xcb_keycode_t xKeycodeControl = 37;
constexpr std::uint32_t keyCodeC = 8;
constexpr std::uint32_t keyCodeA = 0;

using testing::xdotool;

// Processes events until the condition holds or the time is up.
template <class Condition>
bool processUntil(Condition condition, int milliseconds = 30000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void processFor(int milliseconds) {
    processUntil([] { return false; }, milliseconds);
}

// The focused client: counts the key presses the server sends it for one key, repeats
// included.
class FocusedCounter final : public QAbstractNativeEventFilter {
public:
    FocusedCounter() {
        window.setGeometry(50, 50, 200, 200);
        window.show();
        window.requestActivate();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FocusedCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) == XCB_KEY_PRESS &&
            reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == xKeycodeC) {
            ++presses;
        }
        return false;
    }

    QWindow window;
    int presses = 0;
};

class XInput2InputMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        x11::application();
        xdotool({"mousemove", "300", "300"});
        monitor = std::make_unique<XInput2InputMonitor>(std::make_shared<QtMainExecutor>(), clock, [] {
            return ScreenGeometry(Rect{0, 0, 1920, 1080});
        });
    }

    std::vector<InputEvent> keyDownsOfC() const {
        std::vector<InputEvent> result;
        for (const InputEvent& event : events) {
            if (event.type == InputEvent::Type::keyDown && event.keyCode == keyCodeC) {
                result.push_back(event);
            }
        }
        return result;
    }

    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    std::unique_ptr<XInput2InputMonitor> monitor;
    std::vector<InputEvent> events;
};

TEST_F(XInput2InputMonitorTest, ReportsButtonsScrollsAndKeysWithThePointerAndModifiers) {
    ASSERT_TRUE(monitor->keyCaptureAvailable());
    const double before = clock->monotonicSeconds();
    auto subscription = monitor->watch([this](const InputEvent& event) { events.push_back(event); });
    xdotool({"click", "1", "click", "3", "click", "2", "click", "4", "key", "ctrl+c", "key", "shift"});
    ASSERT_TRUE(processUntil([&] { return events.size() >= 8; }));
    processFor(100);

    using Type = InputEvent::Type;
    const std::vector<Type> types{Type::leftMouseDown, Type::leftMouseUp, Type::rightMouseDown, Type::rightMouseUp,
                                  Type::scroll,        Type::keyDown,     Type::keyDown,        Type::keyDown};
    ASSERT_EQ(events.size(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, types[i]);
        EXPECT_GE(events[i].time, before);
        EXPECT_EQ(events[i].location, (Point{300.5, 779.5}));
    }
    // Control pressed alone, then C with Control held, then Shift alone.
    EXPECT_TRUE(events[5].isModifierOnly);
    EXPECT_EQ(events[6].keyCode, keyCodeC);
    EXPECT_EQ(events[6].modifierFlags, HotKey::commandFlag);
    EXPECT_EQ(events[6].characters, "c");
    EXPECT_FALSE(events[6].isModifierOnly);
    EXPECT_TRUE(events[7].isModifierOnly);
    EXPECT_EQ(monitor->pointerLocation(), (Point{300.5, 779.5}));
}

TEST_F(XInput2InputMonitorTest, GivesAPressTheModifiersHeldAtItThoughTheyAreUpWhenItIsRead) {
    auto subscription = monitor->watch([this](const InputEvent& event) { events.push_back(event); });
    // A first press reported shows the server watches for the monitor.
    xdotool({"key", "shift"});
    ASSERT_TRUE(processUntil([&] { return !events.empty(); }));
    // Ctrl+C pressed and let go while this connection holds the server: the monitor
    // reads the presses only after every key is up again.
    auto own = XcbSupport::OwnConnection::open();
    ASSERT_TRUE(own.connection);
    xcb_connection_t* connection = own.connection.get();
    xcb_grab_server(connection);
    for (const auto& [type, keycode] :
         {std::pair{XCB_KEY_PRESS, xKeycodeControl}, std::pair{XCB_KEY_PRESS, xKeycodeC},
          std::pair{XCB_KEY_RELEASE, xKeycodeC}, std::pair{XCB_KEY_RELEASE, xKeycodeControl}}) {
        xcb_test_fake_input(connection, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    xcb_ungrab_server(connection);
    XcbSupport::roundTrip(connection);
    ASSERT_TRUE(processUntil([&] { return keyDownsOfC().size() == 1; }));

    EXPECT_EQ(keyDownsOfC()[0].modifierFlags, HotKey::commandFlag);
    xdotool({"key", "c"});
    ASSERT_TRUE(processUntil([&] { return keyDownsOfC().size() == 2; }));
    EXPECT_EQ(keyDownsOfC()[1].modifierFlags, 0u);
}

TEST_F(XInput2InputMonitorTest, RepeatsAHeldKeyAsTheServerDoesForTheFocusedClient) {
    // The server's own default, which other tests of this session may have changed; the
    // monitor reads it when watching starts.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xset"), {"r", "rate", "660", "25"}), 0);
    FocusedCounter focused;
    ASSERT_TRUE(processUntil([&] { return focused.window.isActive(); }));
    auto subscription = monitor->watch([this](const InputEvent& event) { events.push_back(event); });
    const double pressed = clock->monotonicSeconds();
    xdotool({"keydown", "ctrl+c"});
    processFor(1500);
    xdotool({"keydown", "shift"});
    processFor(200);
    xdotool({"keyup", "shift"});
    processFor(100);
    xdotool({"keyup", "ctrl+c"});
    const double released = clock->monotonicSeconds();
    processFor(200);

    const auto presses = keyDownsOfC();
    ASSERT_GT(focused.presses, 10) << "the server did not repeat";
    // Every repeat the focused client had, and no more than the hold allows: a busy
    // server repeats late and so may give the client fewer.
    EXPECT_GE(presses.size() + 1, static_cast<std::size_t>(focused.presses));
    EXPECT_LE(presses.size(), 2 + static_cast<std::size_t>((released - pressed - 0.66) / 0.04));
    ASSERT_GE(presses.size(), 2u);
    EXPECT_FALSE(presses[0].isRepeat);
    EXPECT_TRUE(presses[1].isRepeat);
    EXPECT_NEAR(presses[1].time - presses[0].time, 0.66, 0.001);
    EXPECT_EQ(presses[1].modifierFlags, HotKey::commandFlag);

    // Another key pressed mid-hold ends the repeats of the first for good.
    events.clear();
    xdotool({"keydown", "c"});
    processFor(800);
    xdotool({"keydown", "a"});
    processFor(800);
    xdotool({"keyup", "a"});
    processFor(300);
    xdotool({"keyup", "c"});
    processFor(100);
    const auto afterSecond = keyDownsOfC();
    EXPECT_GE(afterSecond.size(), 2u);
    const auto pressOfA = std::find_if(events.begin(), events.end(), [](const InputEvent& event) {
        return event.type == InputEvent::Type::keyDown && event.keyCode == keyCodeA;
    });
    ASSERT_NE(pressOfA, events.end());
    for (const InputEvent& press : afterSecond) {
        EXPECT_LT(press.time, pressOfA->time);
    }

    // Nothing repeats once watching has ended.
    subscription.reset();
    events.clear();
    xdotool({"keydown", "c"});
    processFor(900);
    xdotool({"keyup", "c"});
    processFor(100);
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace tavrilune

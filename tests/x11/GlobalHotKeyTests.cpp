// Before any Qt header: Qt's "slots" keyword macro would break a core member of that name.
#include "app/shell/HotKeyManager.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/platform/QtKeyTranslator.h"
#include "app/platform/linux/XcbGlobalHotKeyBackend.h"
#include "core/support/fake/ManualClock.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/Xdotool.h"

namespace tavrilune {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

constexpr xcb_keycode_t xKeycodeV = 55;
constexpr std::uint16_t xMod1 = 0x08;

// Counts the server's key events for one key as they arrive, before any other filter
// can take them.
class RawKeyCounter final : public QAbstractNativeEventFilter {
public:
    explicit RawKeyCounter(xcb_keycode_t keycode) : keycode_(keycode) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const auto kind = event->response_type & ~0x80;
        if ((kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE) &&
            reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == keycode_) {
            (kind == XCB_KEY_PRESS ? presses : releases) += 1;
        }
        return false;
    }

    int presses = 0;
    int releases = 0;

private:
    xcb_keycode_t keycode_;
};

void run(const QString& program, const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(program, arguments), 0) << program.toStdString();
}

using testing::xdotool;
using x11::processUntil;

class GlobalHotKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        x11::application();
        backend = std::make_shared<XcbGlobalHotKeyBackend>();
        HotKeyAssignmentSet set;
        set.history = HotKey::historyDefault();
        HotKeyManager::Actions actions;
        actions.onHistory = [this] { ++historyPresses; };
        manager = std::make_unique<HotKeyManager>(
            set, actions, backend, recording,
            [this](DiagnosticLogLevel, std::string_view line) { log.emplace_back(line); });
        manager->onRegistrationFailure = [this](const std::string& message) { failures.push_back(message); };
    }

    void TearDown() override {
        manager.reset();
        backend.reset();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ShortcutRecordingState recording{clock};
    std::shared_ptr<XcbGlobalHotKeyBackend> backend;
    std::unique_ptr<HotKeyManager> manager;
    std::vector<std::string> log;
    std::vector<std::string> failures;
    int historyPresses = 0;
};

TEST_F(GlobalHotKeyTest, AltVFiresOncePerKeyStroke) {
    ASSERT_TRUE(manager->start());
    EXPECT_THAT(log, Contains("register id=历史 combo=Alt+V key=9 mods=0x80800 status=0"));
    RawKeyCounter raw(xKeycodeV);

    xdotool({"key", "alt+v"});
    ASSERT_TRUE(processUntil([&] { return raw.releases >= 1 && historyPresses >= 1; }));

    EXPECT_EQ(historyPresses, 1);
    EXPECT_THAT(log, Contains("pressed id=history suppressed=false"));
    EXPECT_GT(backend->lastKeyEventTime(), 0u);
}

TEST_F(GlobalHotKeyTest, HeldAltVFiresOnceThoughTheServerRepeats) {
    ASSERT_TRUE(manager->start());
    run("xset", {"r", "on"});
    run("xset", {"r", "rate", "200", "50"});
    RawKeyCounter raw(xKeycodeV);

    xdotool({"keydown", "alt+v"});
    const bool repeated = processUntil([&] { return raw.presses >= 4; });
    xdotool({"keyup", "alt+v"});
    ASSERT_TRUE(processUntil([&] { return raw.releases >= 1; }));

    ASSERT_TRUE(repeated) << "the server sent no repeats";
    EXPECT_EQ(raw.releases, 1) << "repeats arrive as presses alone";
    EXPECT_EQ(historyPresses, 1);

    // The next stroke is a new press again.
    xdotool({"key", "alt+v"});
    ASSERT_TRUE(processUntil([&] { return historyPresses >= 2; }));
    EXPECT_EQ(historyPresses, 2);
}

// A second client on the same display.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_.get()) == 0) {
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
        }
    }
    bool isConnected() const { return root_ != XCB_NONE; }

    // Whether the server let this client grab V with exactly these modifiers.
    bool grab(std::uint16_t modifiers) {
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(connection_.get(), xcb_grab_key_checked(connection_.get(), 0, root_, modifiers, xKeycodeV,
                                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
            &std::free);
        return error == nullptr;
    }

    // Releases every grab and waits until the server has done so.
    void ungrabAll() {
        xcb_ungrab_key(connection_.get(), XCB_GRAB_ANY, root_, XCB_MOD_MASK_ANY);
        std::free(xcb_get_input_focus_reply(connection_.get(), xcb_get_input_focus(connection_.get()), nullptr));
    }

private:
    struct Closer {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    std::unique_ptr<xcb_connection_t, Closer> connection_;
    xcb_window_t root_ = XCB_NONE;
};

TEST_F(GlobalHotKeyTest, CombinationHeldByAnotherClientFailsAndReleasesItsOtherGrabs) {
    OtherClient other;
    ASSERT_TRUE(other.isConnected());
    ASSERT_TRUE(other.grab(xMod1));

    ASSERT_TRUE(manager->start());

    EXPECT_THAT(failures, ElementsAre("历史快捷键注册失败，可能被其他应用占用，请更换组合。"));
    EXPECT_THAT(log, Contains("register id=历史 combo=Alt+V key=9 mods=0x80800 status=10"));
    EXPECT_THAT(log, Contains("start registered=0 failed=true"));
    // Had the lock-state grabs that succeeded been kept, these would be refused.
    EXPECT_TRUE(other.grab(xMod1 | XCB_MOD_MASK_LOCK));
    EXPECT_TRUE(other.grab(xMod1 | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2));
}

TEST_F(GlobalHotKeyTest, SuspensionReleasesTheKeyAndResumingTakesItBack) {
    OtherClient other;
    ASSERT_TRUE(other.isConnected());
    ASSERT_TRUE(manager->start());
    EXPECT_FALSE(other.grab(xMod1));
    EXPECT_FALSE(other.grab(xMod1 | XCB_MOD_MASK_2)) << "Num Lock variant";

    manager->setSuspended(true);
    EXPECT_TRUE(other.grab(xMod1));
    other.ungrabAll();

    manager->setSuspended(false);
    xdotool({"key", "alt+v"});
    ASSERT_TRUE(processUntil([&] { return historyPresses >= 1; }));
    EXPECT_EQ(historyPresses, 1);
}

// Under xcb the scan code of a Qt key event is the X keycode, so a panel's key press
// comes out in stored key codes by position.
TEST(QtKeyTranslatorTest, KeyPressInAWindowBecomesStoredKeyCodes) {
    x11::application();
    QWindow window;
    window.resize(200, 100);
    std::vector<KeyEvent> seen;
    struct Filter final : QObject {
        std::vector<KeyEvent>* seen;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress) {
                if (auto translated = QtKeyTranslator::translate(*static_cast<QKeyEvent*>(event))) {
                    seen->push_back(*translated);
                }
            }
            return false;
        }
    } filter;
    filter.seen = &seen;
    window.installEventFilter(&filter);
    window.show();
    window.requestActivate();
    ASSERT_TRUE(processUntil([&] { return window.isActive(); }));

    xdotool({"key", "ctrl+shift+k", "comma"});
    ASSERT_TRUE(processUntil([&] { return seen.size() >= 2; }));

    EXPECT_EQ(seen[0].keyCode, 40u);
    EXPECT_EQ(seen[0].modifierFlags, HotKey::commandFlag | HotKey::shiftFlag);
    EXPECT_EQ(seen[1], (KeyEvent{43, 0, ",", false}));
}

TEST(QtKeyTranslatorTest, EventsWithoutScanCodeUseTheQtKey) {
    x11::application();
    const QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(QtKeyTranslator::translate(escape)->keyCode, 53u);
    const QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_EQ(QtKeyTranslator::translate(f5), (KeyEvent{96, HotKey::controlFlag | HotKey::optionFlag, "", false}));
    const QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 50, 0, 1);
    EXPECT_EQ(QtKeyTranslator::translate(shift), std::nullopt);
    // Keypad 5 has a position but no stored code.
    const QKeyEvent keypadFive(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, 84, 0, 0, "5");
    EXPECT_EQ(QtKeyTranslator::translate(keypadFive)->keyCode, KeyEvent::unknownKeyCode);
}

} // namespace
} // namespace tavrilune

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QKeyEvent>
#include <QProcess>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/res.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/clipboard/PasteController.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/platform/linux/X11KeySynthesizer.h"
#include "app/platform/linux/X11Pasteboard.h"
#include "app/platform/linux/X11WindowServer.h"
#include "app/platform/linux/XcbGlobalHotKeyBackend.h"
#include "app/platform/linux/XcbSupport.h"
#include "core/support/fake/ManualClock.h"
#include "tests/app/clipboard/ClipboardTestSupport.h"
#include "tests/core/storage/StorageTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/Xdotool.h"

namespace tavrilune {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::processEventsUntil;
using testing::startClipboardPeer;
using ::testing::StartsWith;
using testing::xdotool;
using PasteResult = PasteController::Result;

// The real desktop: a window manager, other clients' windows, XTEST and this process's
// Qt event loop answering their clipboard requests.
class X11PasteTest : public ::testing::Test {
protected:
    void SetUp() override {
        x11::application();
        std::filesystem::create_directories(folder.path() / "applications");
        std::ofstream(folder.path() / "applications" / "clipboard_peer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Clipboard Peer\nName[zh_CN] = 剪贴板对端\n"
               "[Desktop Action New]\nName[zh_CN]=新窗口\n";
        windows = std::make_shared<X11WindowServer>("local.tavrilune", clock,
                                                    DesktopEntryIndex::readInBackground({folder.path()}));
        ASSERT_TRUE(windows->isConnected());
        windows->awaitDesktopEntries();
        pasteboard = std::make_shared<X11Pasteboard>([] { return ClipboardHistoryLimits::defaultImageBytes; });
        coordinator = std::make_unique<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{pasteboard, windows, scheduler, clock,
                                               std::make_shared<PosixFileSystem>()},
            "local.tavrilune", [](DiagnosticLogLevel, std::string_view) {});
        controller = std::make_unique<PasteController>(
            *coordinator, PasteController::Dependencies{windows, keys, scheduler, traceClock}, "local.tavrilune",
            [this](DiagnosticLogLevel, std::string_view line) { traces.emplace_back(line); });
    }

    // A text field in another client's window, once the window manager has put it in front
    // and shown it. The manager's active window may still name a closed peer's window whose
    // number the new peer's window has taken over before the manager has mapped it.
    std::optional<RunningApplication> showField(std::unique_ptr<testing::PeerProcess>& peer) {
        peer = startClipboardPeer({"--field"});
        std::optional<RunningApplication> front;
        const auto shown = [&] {
            return front && front->processIdentifier == peer->processId() &&
                   mapState(front->window) == XCB_MAP_STATE_VIEWABLE;
        };
        processEventsUntil([&] {
            front = windows->frontmostApplication();
            return shown();
        });
        return shown() ? front : std::nullopt;
    }

    // The window's map state, or none once it is gone.
    std::optional<std::uint8_t> mapState(xcb_window_t window) const {
        xcb_connection_t* c = display.connection.get();
        XcbSupport::Pointer<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        return attributes ? std::optional<std::uint8_t>(attributes->map_state) : std::nullopt;
    }

    // Holds a key as the hot key that asked for a paste is held: the strokes must wait.
    // F12 types nothing into the field.
    static void holdHotKey() { xdotool({"keydown", "F12"}); }
    static void releaseHotKey() { xdotool({"keyup", "F12"}); }

    void paste(const std::string& text, const RunningApplication& target) {
        controller->paste(testing::recordFixture(Uuid{}, ClipboardKind::text, text, text), target, "test", std::nullopt,
                          [this](PasteResult result) { results.push_back(result); });
    }

    testing::TemporaryFolder folder;
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    // The trace's times, moved by the tests.
    std::shared_ptr<ManualClock> traceClock = std::make_shared<ManualClock>();
    std::shared_ptr<QtScheduler> scheduler = std::make_shared<QtScheduler>();
    std::shared_ptr<X11WindowServer> windows;
    // The strokes' wait for released keys and for the focus ends only when a test moves
    // this clock, so a loaded machine never runs it out.
    std::shared_ptr<ManualClock> keyClock = std::make_shared<ManualClock>();
    std::shared_ptr<X11KeySynthesizer> keys = std::make_shared<X11KeySynthesizer>(keyClock);
    std::shared_ptr<X11Pasteboard> pasteboard;
    std::unique_ptr<ClipboardCoordinator> coordinator;
    std::unique_ptr<PasteController> controller;
    std::vector<PasteResult> results;
    std::vector<std::string> traces;
    XcbSupport::OwnConnection display = XcbSupport::OwnConnection::open();
};

TEST_F(X11PasteTest, FrontmostWindowIsKnownByItsDesktopEntryAndClass) {
    std::unique_ptr<testing::PeerProcess> peer;
    const auto front = showField(peer);
    ASSERT_TRUE(front);
    EXPECT_EQ(front->bundleIdentifier, "clipboard_peer");
    EXPECT_EQ(front->localizedName, "剪贴板对端");
    EXPECT_FALSE(windows->isTerminated(*front));

    peer.reset();
    EXPECT_TRUE(processEventsUntil([&] { return windows->isTerminated(*front); }));
}

TEST_F(X11PasteTest, ActivatingAnotherWindowIsAnnounced) {
    std::unique_ptr<testing::PeerProcess> first;
    std::unique_ptr<testing::PeerProcess> second;
    const auto earlier = showField(first);
    const auto later = showField(second);
    ASSERT_TRUE(earlier && later);

    std::vector<RunningApplication> announced;
    const auto observation =
        windows->observeActivations([&](const RunningApplication& application) { announced.push_back(application); });
    ASSERT_TRUE(windows->activate(*earlier));
    EXPECT_TRUE(processEventsUntil([&] {
        return std::any_of(announced.begin(), announced.end(),
                           [&](const RunningApplication& application) { return application == *earlier; });
    }));
}

TEST_F(X11PasteTest, PasteReachesTheTextFieldOfTheWindowInFront) {
    ASSERT_TRUE(keys->isTrusted()) << "Xvfb offers XTEST";
    std::unique_ptr<testing::PeerProcess> peer;
    const auto field = showField(peer);
    ASSERT_TRUE(field);

    paste("粘贴 into the field", *field);
    EXPECT_THAT(results, ElementsAre(PasteResult::pasted()));
    EXPECT_TRUE(peer->waitForLine("text:粘贴 into the field")) << peer->lines().join('\n').toStdString();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0], HasSubstr("result=pasted source=test kind=text target=clipboard_peer "));
    EXPECT_THAT(traces[0], HasSubstr(" alreadyFrontmost="));
}

// xterm's keys paste only the primary selection: a window of its class gets no key, and
// the paste ends copied, the record on the clipboard, the window still in front.
TEST_F(X11PasteTest, AWindowOfXtermsClassGetsNoKeyAndThePasteEndsCopied) {
    std::unique_ptr<testing::PeerProcess> peer;
    const auto field = showField(peer);
    ASSERT_TRUE(field);
    const QString window = QString::number(field->window);

    xdotool({"set_window", "--classname", "xterm", "--class", "XTerm", window});
    paste("into xterm", *field);
    ASSERT_TRUE(processEventsUntil([&] { return !results.empty(); }));
    EXPECT_THAT(results, ElementsAre(PasteResult::copiedNoPasteKey()));
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0], StartsWith("result=copied source=test kind=text target=clipboard_peer "));

    // Strokes reach the field in order: the next paste's text comes with nothing before it.
    xdotool({"set_window", "--classname", "clipboard_peer", "--class", "clipboard_peer", window});
    paste("after", *field);
    EXPECT_TRUE(peer->waitForLine("text:after")) << peer->lines().join('\n').toStdString();
    EXPECT_FALSE(peer->hasLine("text:into xterm"));
}

TEST_F(X11PasteTest, PasteStillArrivesWhileAModifierOfTheHotKeyIsHeld) {
    std::unique_ptr<testing::PeerProcess> peer;
    const auto field = showField(peer);
    ASSERT_TRUE(field);

    xdotool({"keydown", "alt"});
    paste("held alt", *field);
    const bool arrived = peer->waitForLine("text:held alt");
    xdotool({"keyup", "alt"});
    EXPECT_TRUE(arrived) << peer->lines().join('\n').toStdString();
    EXPECT_THAT(results, ElementsAre(PasteResult::pasted()));
}

// A clock that runs `action` the second time it is asked: the strokes ask once as the
// paste is posted and again right after reading which keys are down.
class ActingClock final : public Clock {
public:
    explicit ActingClock(std::function<void()> action) : action_(std::move(action)) {}
    Date now() const override { return Date::fromSecondsSince1970(0); }
    double monotonicSeconds() const override {
        if (++asked_ == 2) {
            action_();
        }
        return 0;
    }

private:
    std::function<void()> action_;
    mutable int asked_ = 0;
};

// The hot key's Control let go by the user just after the strokes have read it as held:
// it is not pressed again for the user (it stayed down and turned every later key into a
// shortcut).
TEST_F(X11PasteTest, AModifierLetGoWhileThePasteTypesIsNotPressedAgain) {
    std::unique_ptr<testing::PeerProcess> peer;
    const auto field = showField(peer);
    ASSERT_TRUE(field);
    xcb_connection_t* ours = display.connection.get();
    const XcbSupport::OwnConnection user = XcbSupport::OwnConnection::open();
    ASSERT_TRUE(user.connection);
    const std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(ours),
                                                                                      &xcb_key_symbols_free);
    const XcbSupport::Pointer<xcb_keycode_t> controls(xcb_key_symbols_get_keycode(symbols.get(), 0xffe3));
    ASSERT_TRUE(controls);
    const xcb_keycode_t control = controls.get()[0];
    const auto userTypes = [&](std::uint8_t type) {
        xcb_connection_t* c = user.connection.get();
        return XcbSupport::Pointer<xcb_generic_error_t>(xcb_request_check(
                   c, xcb_test_fake_input_checked(c, type, control, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0))) == nullptr;
    };
    ASSERT_TRUE(userTypes(XCB_KEY_PRESS));

    X11KeySynthesizer strokes(std::make_shared<ActingClock>([&] { EXPECT_TRUE(userTypes(XCB_KEY_RELEASE)); }));
    std::optional<KeyStrokeOutcome> outcome;
    strokes.postPaste(*field, [&](KeyStrokeOutcome done) { outcome = done; });
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, KeyStrokeOutcome::typed);
    const XcbSupport::Pointer<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(ours, xcb_query_keymap(ours), nullptr));
    ASSERT_TRUE(keymap);
    EXPECT_EQ(keymap->keys[control / 8] & (1u << (control % 8)), 0u) << "Control stayed down after the paste";
}

TEST_F(X11PasteTest, PasteActivatesAWindowThatIsNotInFront) {
    std::unique_ptr<testing::PeerProcess> target;
    std::unique_ptr<testing::PeerProcess> other;
    const auto field = showField(target);
    ASSERT_TRUE(showField(other));
    ASSERT_TRUE(field);

    paste("after activation", *field);
    ASSERT_TRUE(processEventsUntil([&] { return !results.empty(); }));
    EXPECT_THAT(results, ElementsAre(PasteResult::pasted()));
    EXPECT_TRUE(target->waitForLine("text:after activation"));
    EXPECT_FALSE(other->hasLine("text:after activation"));
}

TEST_F(X11PasteTest, PasteWaitingForAHeldHotKeyEndsWhenTheKeyIsUpAndItsTraceCoversTheWait) {
    std::unique_ptr<testing::PeerProcess> peer;
    const auto field = showField(peer);
    ASSERT_TRUE(field);

    holdHotKey();
    paste("after the key", *field);
    EXPECT_THAT(results, IsEmpty()) << "the strokes wait for the key";
    EXPECT_THAT(traces, IsEmpty());
    traceClock->advance(0.25);
    releaseHotKey();

    ASSERT_TRUE(processEventsUntil([&] { return !results.empty(); }));
    EXPECT_THAT(results, ElementsAre(PasteResult::pasted()));
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0], StartsWith("result=pasted "));
    EXPECT_THAT(traces[0], EndsWith(" total=250ms"));
    EXPECT_TRUE(peer->waitForLine("text:after the key"));
}

TEST_F(X11PasteTest, NewerPasteDuringTheKeyWaitTypesOnceAndTheOlderOneEndsSilently) {
    std::unique_ptr<testing::PeerProcess> peer;
    const auto field = showField(peer);
    ASSERT_TRUE(field);

    holdHotKey();
    controller->paste(testing::recordFixture(Uuid{}, ClipboardKind::text, "older", "older"), *field, "first",
                      std::nullopt, [this](PasteResult result) { results.push_back(result); });
    paste("newer", *field);
    releaseHotKey();

    ASSERT_TRUE(processEventsUntil([&] { return !results.empty(); }));
    EXPECT_TRUE(peer->waitForLine("text:newer")) << peer->lines().join('\n').toStdString();
    // A second Ctrl+V would have typed the text twice; the strokes are in the server's
    // hands when the paste completes, so the field has seen every one of them.
    xdotool({"type", "!"});
    EXPECT_TRUE(peer->waitForLine("text:newer!")) << peer->lines().join('\n').toStdString();
    EXPECT_FALSE(peer->hasLine("text:newernewer"));
    EXPECT_THAT(results, ElementsAre(PasteResult::pasted()));
    ASSERT_EQ(traces.size(), 1u) << "the superseded paste leaves no line";
    EXPECT_THAT(traces[0], StartsWith("result=pasted source=test "));
}

TEST_F(X11PasteTest, TargetClosedWhileTheKeyIsHeldGetsNothingAndTheWindowInFrontNeither) {
    std::unique_ptr<testing::PeerProcess> other;
    std::unique_ptr<testing::PeerProcess> target;
    ASSERT_TRUE(showField(other));
    const auto field = showField(target);
    ASSERT_TRUE(field);

    holdHotKey();
    paste("never typed", *field);
    target.reset();
    ASSERT_TRUE(processEventsUntil([&] { return windows->isTerminated(*field); }));
    releaseHotKey();

    ASSERT_TRUE(processEventsUntil([&] { return !results.empty(); }));
    EXPECT_THAT(results, ElementsAre(PasteResult::activationFailed()));
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0], StartsWith("result=activationFailed "));
    EXPECT_THAT(traces[0], HasSubstr(" targetGone="));
    xdotool({"type", "!"});
    EXPECT_TRUE(other->waitForLine("text:!")) << "the keyboard works and nothing was pasted first";
    EXPECT_FALSE(other->hasLine("text:never typed"));
}

// Holds the display's window manager stopped while it lives, so that the keyboard
// focus goes only where the test puts it. The manager is the client that made the
// window it names on the root.
class StoppedWindowManager {
public:
    explicit StoppedWindowManager(xcb_connection_t* c, xcb_window_t root) {
        const xcb_atom_t check = XcbSupport::internAtoms(c, {"_NET_SUPPORTING_WM_CHECK"}).front();
        window_ = XcbSupport::firstCardinal(XcbSupport::awaitProperty(c, XcbSupport::requestProperty(c, root, check)))
                      .value_or(XCB_NONE);
        if (window_ == XCB_NONE) {
            return;
        }
        const xcb_res_client_id_spec_t query{window_, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        XcbSupport::Pointer<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &query), nullptr));
        if (!reply) {
            return;
        }
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0;
             xcb_res_client_id_value_next(&it)) {
            if (xcb_res_client_id_value_value_length(it.data) >= 1) {
                const auto process = static_cast<pid_t>(*xcb_res_client_id_value_value(it.data));
                if (::kill(process, SIGSTOP) == 0) {
                    process_ = process;
                }
                return;
            }
        }
    }
    ~StoppedWindowManager() {
        if (process_ != 0) {
            ::kill(process_, SIGCONT);
        }
    }
    StoppedWindowManager(const StoppedWindowManager&) = delete;
    StoppedWindowManager& operator=(const StoppedWindowManager&) = delete;

    bool stopped() const { return process_ != 0; }
    // The window the manager names on the root as its own.
    xcb_window_t window() const { return window_; }

private:
    xcb_window_t window_ = XCB_NONE;
    pid_t process_ = 0;
};

// A window put in front gets the keyboard focus once its client has answered the window
// manager. Until then the focus is on no window, or on the manager's own window (where
// some managers leave it while no client has it), and the strokes wait for it: for a
// second of the strokes' clock, after which nothing is typed when the focus comes.
TEST_F(X11PasteTest, StrokesWaitASecondForTheFocusToArriveAtTheWindowInFront) {
    struct Case {
        const char* name;
        bool onManager;
        bool arrives;
    };
    for (const Case& test : {Case{"focus on no window", false, true}, Case{"focus on the manager's window", true, true},
                             Case{"a focus that never arrives", false, false}}) {
        SCOPED_TRACE(test.name);
        results.clear();
        std::unique_ptr<testing::PeerProcess> peer;
        const auto field = showField(peer);
        ASSERT_TRUE(field);
        const XcbSupport::OwnConnection own = XcbSupport::OwnConnection::open();
        ASSERT_TRUE(own.connection);
        xcb_connection_t* c = own.connection.get();
        std::optional<StoppedWindowManager> manager(std::in_place, c, own.root);
        ASSERT_TRUE(manager->stopped());
        const xcb_window_t away = test.onManager ? manager->window() : XCB_NONE;
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, away, XCB_CURRENT_TIME);
        XcbSupport::Pointer<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        ASSERT_TRUE(focus);
        ASSERT_EQ(focus->focus, away);

        paste("after the focus", *field);
        EXPECT_THAT(results, IsEmpty()) << "the strokes wait while the focus is nowhere";
        if (!test.arrives) {
            keyClock->advance(1);
            ASSERT_TRUE(processEventsUntil([&] { return !results.empty(); }));
            EXPECT_THAT(results, Not(Contains(PasteResult::pasted())));
        }
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, field->window, XCB_CURRENT_TIME);
        XcbSupport::roundTrip(c);
        // Where the focus is and whether the field can hold it, for a paste that never ends.
        const auto focusReport = [&] {
            XcbSupport::Pointer<xcb_get_input_focus_reply_t> now(
                xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            const auto fieldState = mapState(field->window);
            XcbSupport::Pointer<xcb_query_keymap_reply_t> keymap(
                xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
            std::string down;
            for (int code = 0; keymap && code < 256; ++code) {
                if ((keymap->keys[code / 8] >> (code % 8)) & 1) {
                    down += " " + std::to_string(code);
                }
            }
            return "focus=" + (now ? std::to_string(now->focus) : std::string("?")) + " keys down:" + down +
                   " field=" + std::to_string(field->window) +
                   " field map state=" + (fieldState ? std::to_string(*fieldState) : std::string("gone")) +
                   " traces=" + ::testing::PrintToString(traces);
        };
        if (!test.arrives) {
            // The paste that gave up typed nothing: the field holds only the next one, made
            // with the window manager running again, as every other paste is.
            manager.reset();
            results.clear();
            paste("typed later", *field);
            ASSERT_TRUE(processEventsUntil([&] { return !results.empty(); })) << focusReport();
            EXPECT_THAT(results, ElementsAre(PasteResult::pasted()));
            EXPECT_TRUE(peer->waitForLine("text:typed later")) << peer->lines().join('\n').toStdString();
            continue;
        }
        ASSERT_TRUE(processEventsUntil([&] { return !results.empty(); })) << focusReport();
        EXPECT_THAT(results, ElementsAre(PasteResult::pasted()));
        EXPECT_TRUE(peer->waitForLine("text:after the focus")) << peer->lines().join('\n').toStdString();
    }
}

TEST_F(X11PasteTest, FocusTakenByAnotherWindowDuringTheKeyWaitGetsNoStrokes) {
    std::unique_ptr<testing::PeerProcess> target;
    std::unique_ptr<testing::PeerProcess> other;
    const auto field = showField(target);
    ASSERT_TRUE(field);

    holdHotKey();
    paste("not for the other", *field);
    const auto taker = showField(other);
    ASSERT_TRUE(taker);
    releaseHotKey();

    ASSERT_TRUE(processEventsUntil([&] { return !results.empty(); }));
    EXPECT_THAT(results, ElementsAre(PasteResult::activationFailed()));
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0], HasSubstr(" focusMoved="));
    EXPECT_FALSE(other->hasLine("text:not for the other"));
    EXPECT_FALSE(target->hasLine("text:not for the other"));
}

// The input a paste is traced from is the one being handled: a key press in one of this
// program's windows while it is handled and until something else is, a hot key's press
// while its action starts, and nothing once a timer fires.
TEST_F(X11PasteTest, InputBeingHandledIsAKeyPressOrAHotKeyButNeverATimer) {
    struct KeyWatch final : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12) {
                atPress.push_back(server->currentInputEventTime());
            }
            return false;
        }
        X11WindowServer* server = nullptr;
        std::vector<std::optional<double>> atPress;
    } watch;
    watch.server = windows.get();
    QWindow window;
    window.resize(120, 80);
    window.installEventFilter(&watch);
    window.show();
    window.requestActivate();
    ASSERT_TRUE(processEventsUntil([&] { return window.isActive(); }));

    holdHotKey();
    ASSERT_TRUE(processEventsUntil([&] { return !watch.atPress.empty(); }));
    EXPECT_TRUE(watch.atPress.front().has_value()) << "a key press of this program's window";
    EXPECT_TRUE(windows->currentInputEventTime().has_value()) << "until something else is handled";
    std::optional<std::optional<double>> atTimer;
    const auto task = scheduler->schedule(0, [&] { atTimer = windows->currentInputEventTime(); });
    ASSERT_TRUE(processEventsUntil([&] { return atTimer.has_value(); }));
    EXPECT_EQ(*atTimer, std::nullopt) << "a timer's job was started by no input";
    releaseHotKey();
    window.close();

    const auto hotKeys = std::make_shared<XcbGlobalHotKeyBackend>();
    std::optional<std::optional<double>> atHotKey;
    ASSERT_EQ(hotKeys->installHandler([&](std::uint32_t) { atHotKey = windows->currentInputEventTime(); }), 0);
    const auto registration = hotKeys->registerHotKey(HotKey::historyDefault(), 1);
    ASSERT_EQ(registration.status, 0);
    xdotool({"key", "alt+v"});
    ASSERT_TRUE(processEventsUntil([&] { return atHotKey.has_value(); }));
    EXPECT_TRUE(atHotKey->has_value()) << "the hot key's press";
    hotKeys->unregisterHotKey(registration.registration);
}

} // namespace
} // namespace tavrilune

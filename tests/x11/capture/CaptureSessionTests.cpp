#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include "app/platform/linux/XcbGlobalHotKeyBackend.h"
#include "tests/support/ClipboardRecordFixture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/UmaskScope.h"
#include "tests/x11/CaptureSessionSupport.h"
#include "tests/x11/DeliveredEvents.h"
#include "tests/x11/RootPattern.h"
#include "tests/x11/Xdotool.h"

namespace tavrilune::testing {
namespace {

bool isAnnotating(RealCaptureSession& session) {
    return session.controller().phase() == CaptureInteractionState::annotating;
}

// Counts the server's presses of one key, repeats included, before Qt sees them.
class ServerKeyPresses final : public QAbstractNativeEventFilter {
public:
    explicit ServerKeyPresses(xcb_keycode_t keycode) : keycode_(keycode) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ServerKeyPresses() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & ~0x80) == XCB_KEY_PRESS &&
            reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == keycode_) {
            ++count;
            last = *reinterpret_cast<const xcb_key_press_event_t*>(event);
        }
        return false;
    }
    int count = 0;
    xcb_key_press_event_t last{};

private:
    xcb_keycode_t keycode_;
};

// A session annotating the region from (100, 100) to (700, 500) in root pixels, with a
// text box opened at (200, 200).
void openTextBox(RealCaptureSession& session) {
    session.open();
    RealCaptureSession::drag({100, 100}, {700, 500});
    ASSERT_TRUE(processEventsUntil([&] { return isAnnotating(session); }));
    session.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    clickAt({200, 200});
    ASSERT_TRUE(processEventsUntil([&] { return session.controller().document()->textDraft().has_value(); }));
}

TEST(X11CaptureSession, ADragOverTheOverlaySelectsItsRectangleInDesktopPoints) {
    RealCaptureSession session;
    session.open();
    RealCaptureSession::drag({100, 100}, {300, 250});
    ASSERT_TRUE(processEventsUntil([&] { return isAnnotating(session); }));
    const double height = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(session.controller().selection()->rect(), (ScreenshotRect{100, height - 250, 200, 150}));
}

TEST(X11CaptureSession, ATextFieldComposingInTheOverlayHoldsPressesAndReturn) {
    RealCaptureSession session;
    openTextBox(session);
    ScreenshotCaptureController& controller = session.controller();
    QQuickWindow& window = *session.panel().window();

    // The field the overlay edits text in, focused and composing.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "TextEdit { property int returns: 0; width: 200; height: 40\n"
                      "  Keys.onReturnPressed: (event) => { returns += 1; event.accepted = false } }",
                      QUrl());
    std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(field) << component.errorString().toStdString();
    field->setParentItem(window.contentItem());
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());
    QInputMethodEvent composition(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(field.get(), &composition);
    ASSERT_EQ(field->property("preeditText").toString(), "ni");

    const auto draft = controller.document()->textDraft();
    x11::DeliveredEvents releases(&window, QEvent::MouseButtonRelease);
    clickAt({500, 400});
    ASSERT_TRUE(processEventsUntil([&] { return releases.count == 1; }));
    EXPECT_EQ(controller.document()->textDraft(), draft);
    EXPECT_TRUE(controller.document()->annotations().empty());
    EXPECT_EQ(controller.document()->draftAnnotation(), std::nullopt);

    xdotool({"key", "Return"});
    ASSERT_TRUE(processEventsUntil([&] { return field->property("returns").toInt() == 1; }));
    EXPECT_EQ(controller.document()->textDraft(), draft);
    EXPECT_TRUE(isAnnotating(session));
}

TEST(X11CaptureSession, AQuickPasteReplacesTheFocusedFieldsSelectionAsTyping) {
    RealCaptureSession session;
    openTextBox(session);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "TextEdit { property int changes: 0; width: 200; height: 40; text: \"说明文字\"\n"
                      "  onTextChanged: changes += 1 }",
                      QUrl());
    std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(field) << component.errorString().toStdString();
    field->setParentItem(session.panel().window()->contentItem());
    field->forceActiveFocus();
    QMetaObject::invokeMethod(field.get(), "select", Q_ARG(int, 2), Q_ARG(int, 4));
    const int changes = field->property("changes").toInt();

    const ClipboardRecord record = testing::recordFixture(Uuid{}, ClipboardKind::text, "", std::string("内容"));
    EXPECT_TRUE(session.controller().insertQuickPasteIntoTextDraft(record));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("说明内容"));
    EXPECT_EQ(field->property("cursorPosition").toInt(), 4);
    EXPECT_GT(field->property("changes").toInt(), changes);
}

TEST(X11CaptureSession, HoldingEscapeDiscardsTheTextBoxOnceAndTheSessionStays) {
    constexpr xcb_keycode_t escapeKeycode = 9;
    // The server's default repeat; other tests may have changed it.
    ASSERT_EQ(QProcess::execute("xset", {"r", "rate", "660", "25"}), 0);
    RealCaptureSession session;
    openTextBox(session);
    ServerKeyPresses presses(escapeKeycode);
    xdotool({"keydown", "Escape"});
    const bool repeated = processEventsUntil([&] { return presses.count >= 4; });
    xdotool({"keyup", "Escape"});
    ASSERT_TRUE(repeated) << "the server did not repeat";
    ASSERT_TRUE(processEventsUntil([&] { return !session.controller().document()->textDraft(); }));
    EXPECT_TRUE(isAnnotating(session));
}

TEST(X11CaptureSession, TheRightShiftSnapsALineWhileItIsHeld) {
    RealCaptureSession session;
    session.open();
    RealCaptureSession::drag({100, 100}, {700, 500});
    ASSERT_TRUE(processEventsUntil([&] { return isAnnotating(session); }));
    ScreenshotCaptureController& controller = session.controller();
    controller.document()->selectAnnotationTool(ScreenshotAnnotationKind::line);
    const auto slope = [&] {
        const auto& line = controller.document()->draftAnnotation();
        return line ? std::optional(line->endY - line->startY) : std::nullopt;
    };

    xdotool({"mousemove", "200", "200", "mousedown", "1", "mousemove", "300", "300"});
    ASSERT_TRUE(processEventsUntil([&] { return slope() > 0; }));
    xdotool({"keydown", "Shift_R"});
    EXPECT_TRUE(processEventsUntil([&] { return slope() == 0; }));
    xdotool({"keyup", "Shift_R"});
    EXPECT_TRUE(processEventsUntil([&] { return slope() > 0; }));
    xdotool({"mouseup", "1"});
    EXPECT_TRUE(processEventsUntil([&] { return controller.document()->annotations().size() == 1; }));
}

// The dialog is a window of its own beside the overlay: nothing modal, which the overlay's
// event routing would take for a reason to drop every event.
TEST(X11CaptureSession, SavingAsksForAPathInADialogBesideTheOverlayAndWritesAPNGAsTheUmaskAllows) {
    const UmaskScope umask(022);
    TemporaryFolder folder;
    const RootPattern pattern(7);
    ASSERT_TRUE(pattern.paint(folder.path()));
    RealCaptureSession session;
    ScreenshotCaptureController& controller = session.controller();
    QQuickWindow& overlay = *session.panel().window();
    session.open();
    RealCaptureSession::drag({100, 100}, {400, 300});
    ASSERT_TRUE(processEventsUntil([&] { return isAnnotating(session); }));
    controller.document()->updateSessionContentPadding(0);

    controller.exporter()->save();
    QWidget* dialog = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle() == QStringLiteral("将截图保存为 PNG")) {
                dialog = widget;
            }
        }
        return dialog != nullptr && dialog->windowHandle()->isExposed();
    }));
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), &overlay);
    EXPECT_FALSE(overlay.flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(controller.hasActiveSavePanel());

    const std::filesystem::path target = folder.path() / "shot.png";
    xdotool({"windowactivate", "--sync", QString::number(dialog->winId())});
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "10", QString::fromStdString(target.string())});
    xdotool({"key", "Return"});
    ASSERT_TRUE(processEventsUntil([&] { return controller.phase() == CaptureInteractionState::idle; }));
    EXPECT_TRUE(overlay.flags().testFlag(Qt::WindowStaysOnTopHint));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_TRUE(pattern.shownIn(QImage(QString::fromStdString(target.string())), QRect(100, 100, 300, 200)));
}

TEST(X11CaptureSession, AGlobalHotKeyPressedWhileTheOverlayHoldsTheKeyboardIsDispatchedOnce) {
    RealCaptureSession session;
    XcbGlobalHotKeyBackend hotKeys;
    int presses = 0;
    ASSERT_EQ(hotKeys.installHandler([&](std::uint32_t id) { presses += id == 7 ? 1 : 0; }), 0);
    // Ctrl+Alt+J: the J key's code with command and option.
    ASSERT_EQ(hotKeys.registerHotKey({38, HotKey::commandFlag | HotKey::optionFlag}, 7).status, 0);
    session.open();
    QQuickWindow& window = *session.panel().window();
    ASSERT_TRUE(window.setKeyboardGrabEnabled(true));
    // A focused item of the overlay's content, which counts the presses of J it receives.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nItem { property int presses: 0\n"
                      "  Keys.onPressed: (event) => { presses += event.key === Qt.Key_J ? 1 : 0 } }",
                      QUrl());
    std::unique_ptr<QQuickItem> content(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(content) << component.errorString().toStdString();
    content->setParentItem(window.contentItem());
    content->forceActiveFocus();
    const auto reaching = [&] { return content->property("presses").toInt(); };

    // The active grab keeps the passive one from firing: the press reaches the overlay.
    xdotool({"key", "ctrl+alt+j"});
    ASSERT_TRUE(processEventsUntil([&] { return reaching() > 0; }));
    EXPECT_EQ(presses, 0);

    session.panel().setHotKeyDispatch([&](std::uint32_t keycode, std::uint32_t state, std::uint32_t time) {
        return hotKeys.deliverGrabbedPress(static_cast<xcb_keycode_t>(keycode), static_cast<std::uint16_t>(state),
                                           time);
    });
    const int reached = reaching();
    // Held, the server repeats it; it still counts as one press.
    xdotool({"keydown", "ctrl+alt+j"});
    ServerKeyPresses repeats(44);
    const bool repeated = processEventsUntil([&] { return repeats.count >= 3; });
    xdotool({"keyup", "j", "keyup", "alt", "keyup", "ctrl"});
    ASSERT_TRUE(repeated) << "the server did not repeat";
    EXPECT_TRUE(processEventsUntil([&] { return presses == 1; }));
    EXPECT_EQ(reaching(), reached) << "the content never sees a hot key";
    // A key that is no hot key still reaches the session: Escape ends it.
    xdotool({"key", "Escape"});
    EXPECT_TRUE(processEventsUntil([&] { return session.controller().phase() == CaptureInteractionState::idle; }));
    // A repeat that reaches a window only after the release was seen is no new press.
    EXPECT_TRUE(hotKeys.deliverGrabbedPress(repeats.last.detail, repeats.last.state, repeats.last.time));
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1);
}

// The first item of that name below `item`, popups included; none when there is none.
QQuickItem* itemNamed(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = itemNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The middle of a drawn item of the window, in root pixels, once what changed is laid out.
QPoint middleOfItem(QQuickWindow& window, QQuickItem* within, const char* name) {
    (void)window.grabWindow();
    QQuickItem* found = itemNamed(within, QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found ? window.mapToGlobal(found->mapToScene({found->width() / 2, found->height() / 2})).toPoint()
                 : QPoint();
}

// The cancel button ends the session from inside its own click handler, which must not
// delete the button under it; the next session opens as usual.
TEST(X11CaptureSession, TheToolbarsCancelButtonEndsTheSessionAndTheNextOneOpens) {
    RealCaptureSession session;
    for (int capture = 0; capture < 2; ++capture) {
        SCOPED_TRACE(capture);
        session.open();
        RealCaptureSession::drag({100, 100}, {700, 500});
        ASSERT_TRUE(processEventsUntil([&] { return isAnnotating(session); }));
        QQuickWindow& window = *session.panel().window();
        clickAt(middleOfItem(window, window.contentItem(), "button-cancel"));
        ASSERT_TRUE(processEventsUntil([&] { return session.controller().phase() == CaptureInteractionState::idle; }));
        EXPECT_FALSE(window.isVisible());
    }
}

TEST(X11CaptureSession, PressesOnTheToolbarAndTheColourWheelStayTheirsAndEscapeClosesTheWheelFirst) {
    RealCaptureSession session;
    session.open();
    RealCaptureSession::drag({100, 100}, {1800, 1000});
    ASSERT_TRUE(processEventsUntil([&] { return isAnnotating(session); }));
    ScreenshotCaptureController& controller = session.controller();
    QQuickWindow& window = *session.panel().window();
    const auto middleOf = [&](QQuickItem* within, const char* name) { return middleOfItem(window, within, name); };

    clickAt(middleOf(window.contentItem(), "tool-arrow"));
    ASSERT_TRUE(
        processEventsUntil([&] { return controller.document()->annotationTool() == ScreenshotAnnotationKind::arrow; }));

    // The wheel opens above the toolbar, over the selection.
    clickAt(middleOf(itemNamed(window.contentItem(), "drawingOptions"), "colorWheelButton"));
    ASSERT_TRUE(processEventsUntil([&] {
        QQuickItem* disc = itemNamed(window.contentItem(), "colorWheelDisc");
        return disc && disc->isVisible() && disc->width() > 0;
    }));
    const QPoint centre = middleOf(window.contentItem(), "colorWheelDisc");
    clickAt(centre);
    ASSERT_TRUE(processEventsUntil([&] { return controller.document()->annotationColor().hex == 0xFFFFFFu; }));
    // A drag on the disc picks a colour and draws no arrow over the selection below it.
    RealCaptureSession::drag(centre, centre + QPoint(60, 0));
    ASSERT_TRUE(processEventsUntil([&] { return controller.document()->annotationColor().hex != 0xFFFFFFu; }));
    EXPECT_TRUE(controller.document()->annotations().empty()) << "no arrow was drawn under the wheel";
    EXPECT_EQ(controller.document()->draftAnnotation(), std::nullopt);
    EXPECT_TRUE(isAnnotating(session));

    // The innermost element takes Escape: the wheel closes, the capture stays.
    xdotool({"key", "Escape"});
    ASSERT_TRUE(processEventsUntil([&] { return !session.panel().hasOpenPopup(); }));
    EXPECT_TRUE(isAnnotating(session));
    xdotool({"key", "Escape"});
    EXPECT_TRUE(processEventsUntil([&] { return controller.phase() == CaptureInteractionState::idle; }));
}

// The windows mapped now named exactly `title`, as xdotool finds them.
QString visibleWindowNamed(const QString& title) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^" + title + "$"});
    search.waitForFinished(10000);
    return QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
}

// Another program's window that maps while the overlay is up may take the focus, as a
// window manager gives it to a new window, but no key reaches it: the overlay keeps the
// keyboard, so Escape ends the capture and what is typed meanwhile reaches no one else.
TEST(X11CaptureSession, AWindowMappedDuringACaptureGetsNoKeyAndEscapeEndsTheCapture) {
    RealCaptureSession session;
    session.open();
    const std::unique_ptr<PeerProcess> field = startClipboardPeer({"--field"});
    QString window;
    ASSERT_TRUE(processEventsUntil([&] {
        window = visibleWindowNamed(QStringLiteral("clipboard_peer field"));
        return !window.isEmpty();
    }));

    // Keys as the keyboard sends them, apart from the focus change: a command chained
    // after one naming a window would send them to that window instead.
    xdotool({"windowfocus", "--sync", window});
    xdotool({"type", "q"});
    xdotool({"key", "Escape"});
    ASSERT_TRUE(processEventsUntil([&] { return session.controller().phase() == CaptureInteractionState::idle; }))
        << "Escape went elsewhere";

    // The field's first text is the first key it ever had.
    xdotool({"windowfocus", "--sync", window});
    xdotool({"type", "z"});
    EXPECT_TRUE(field->waitForLine(QStringLiteral("text:z"))) << field->lines().join('\n').toStdString();
    EXPECT_FALSE(field->hasLine(QStringLiteral("text:q")));
}

} // namespace
} // namespace tavrilune::testing

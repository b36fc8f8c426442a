// clipboard_peer: another X client for the display tests. It offers chosen targets on
// the CLIPBOARD selection, or takes the selection and never answers, or shows a text
// field that reports what is pasted into it, or shows a square that a drag out of
// carries files, or a square that takes drops, or covers the screen with a window that
// reports what reaches it, or changes the CLIPBOARD owner RATE times a second for
// SECONDS, or offers a PNG only in pieces with a pause before each, or replaces its text
// at the moment its text is asked for. It prints "ready" once
// it is in place and then runs until it is terminated.
// A storm prints "storm-done" at its end; like a program that quits once another takes
// the clipboard, each of its owners answers (with the text "storm <n>") only while it is
// the newest.
//
//   clipboard_peer [--text TEXT] [--png FILE] [--uri-list TEXT] [--target TYPE=FILE]...
//   clipboard_peer --never-answer
//   clipboard_peer --storm RATE SECONDS
//   clipboard_peer --paced-png FILE PAUSE_MS
//   clipboard_peer --replace-when-read old|never
//   clipboard_peer --field [--no-drops]
//   clipboard_peer --drag-files FILE...
//   clipboard_peer --drop-target
//   clipboard_peer --counter
//
// With --replace-when-read the first owner offers "first"; a request for its text makes a
// second window of the same client take the clipboard with "second" first, and the first
// owner then answers with its old text (old) or not at all (never). The second owner
// answers every request; "replaced" is printed once it owns the clipboard.
// With --paced-png each piece of 64 KiB is sent PAUSE_MS after the reader asked for it, so
// the transfer takes at least PAUSE_MS times the number of pieces. With --field every change of the field's text is
// printed as "text:<text>". With
// --drag-files the square's window id is printed as "window:<id>" before "ready", and
// the end of each drag as "dragged:<action>". With --counter every press is printed as
// "press:<x>,<y>" and every wheel turn as "wheel:<x>,<y>", in screen coordinates. With
// --no-drops the field refuses what is dragged onto it. With --drop-target each drop is
// printed as "dropped:<text>" and, when it carries one, "record-id:<id>".

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

[[noreturn]] void fail(const char* message) {
    std::fprintf(stderr, "clipboard_peer: %s\n", message);
    std::exit(2);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail("cannot read a file");
    }
    return file.readAll();
}

// A connection of its own for the owners below, which answer requests themselves.
xcb_connection_t* connectBare() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        fail("no display");
    }
    return connection;
}

// A window of one pixel that takes no input: enough to own a selection.
xcb_window_t bareWindow(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// Tells the requestor its request is answered in `property`, or refused with none.
void notifyRequestor(xcb_connection_t* connection, const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
}

// Answers a request to an owner of one text: its targets, its text as UTF8_STRING, or a
// refusal of any other target.
void answerWithText(xcb_connection_t* connection, const xcb_selection_request_event_t& request, xcb_atom_t targets,
                    xcb_atom_t utf8, const std::string& text) {
    xcb_atom_t answer = request.property;
    if (request.target == targets) {
        const xcb_atom_t offered[] = {targets, utf8};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32,
                            2, offered);
    } else if (request.target == utf8) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, utf8, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
    } else {
        answer = XCB_NONE;
    }
    notifyRequestor(connection, request, answer);
}

// Owns CLIPBOARD from a bare window and lets every request go unanswered. It prints
// "request <requestor window>" for each request and "cleared" once another takes the
// selection: what it printed before "cleared" is every request made while it owned it.
[[noreturn]] void neverAnswer() {
    xcb_connection_t* connection = connectBare();
    const xcb_window_t window = bareWindow(connection);
    const xcb_atom_t clipboard = intern(connection, "CLIPBOARD");
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    auto* owner = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    if (owner == nullptr || owner->owner != window) {
        fail("could not take the clipboard");
    }
    std::free(owner);
    say("ready");
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const auto type = event->response_type & ~0x80;
        if (type == XCB_SELECTION_REQUEST) {
            say(QStringLiteral("request %1").arg(reinterpret_cast<xcb_selection_request_event_t*>(event)->requestor));
        } else if (type == XCB_SELECTION_CLEAR) {
            say(QStringLiteral("cleared"));
        }
        std::free(event);
    }
    std::exit(0);
}

// Hands CLIPBOARD back and forth between two windows of one bare connection.
[[noreturn]] void storm(int rate, int seconds) {
    if (rate <= 0) {
        fail("no rate");
    }
    xcb_connection_t* connection = connectBare();
    const xcb_window_t windows[2] = {bareWindow(connection), bareWindow(connection)};
    const xcb_atom_t clipboard = intern(connection, "CLIPBOARD");
    const xcb_atom_t targets = intern(connection, "TARGETS");
    const xcb_atom_t utf8 = intern(connection, "UTF8_STRING");
    xcb_flush(connection);
    say("ready");

    const auto start = std::chrono::steady_clock::now();
    const auto period = std::chrono::microseconds(1'000'000 / rate);
    auto next = start;
    long changes = 0;
    bool done = false;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (!done && now >= next) {
            ++changes;
            xcb_set_selection_owner(connection, windows[changes % 2], clipboard, XCB_CURRENT_TIME);
            xcb_flush(connection);
            next += period;
            if (now - start >= std::chrono::seconds(seconds)) {
                done = true;
                say("storm-done");
            }
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & ~0x80) == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (request->owner == windows[changes % 2]) {
                    answerWithText(connection, *request, targets, utf8, "storm " + std::to_string(changes));
                    xcb_flush(connection);
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection) != 0) {
            std::exit(0);
        }
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&descriptor, 1, done ? 100 : 1);
    }
}

// Owns CLIPBOARD with "first"; the first request for its text hands the clipboard to a
// second window holding "second" before it is answered, as an owner that copies anew at the
// very moment another program reads it.
[[noreturn]] void replaceWhenRead(bool answerOld) {
    xcb_connection_t* connection = connectBare();
    const xcb_window_t windows[2] = {bareWindow(connection), bareWindow(connection)};
    const xcb_atom_t clipboard = intern(connection, "CLIPBOARD");
    const xcb_atom_t targets = intern(connection, "TARGETS");
    const xcb_atom_t utf8 = intern(connection, "UTF8_STRING");
    xcb_set_selection_owner(connection, windows[0], clipboard, XCB_CURRENT_TIME);
    xcb_flush(connection);
    say("ready");
    bool replaced = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        if ((event->response_type & ~0x80) == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            const bool first = request->owner == windows[0];
            if (first && request->target == utf8 && !replaced) {
                replaced = true;
                xcb_set_selection_owner(connection, windows[1], clipboard, XCB_CURRENT_TIME);
                xcb_flush(connection);
                say("replaced");
            }
            if (first && replaced && !answerOld) {
                std::free(event);
                continue;
            }
            answerWithText(connection, *request, targets, utf8, first ? "first" : "second");
            xcb_flush(connection);
        }
        std::free(event);
    }
    std::exit(0);
}

// Owns CLIPBOARD from a bare window and sends its PNG as an incremental transfer, one
// piece of 64 KiB PAUSE_MS after each piece was taken.
[[noreturn]] void pacedPNG(const char* path, int pauseMs) {
    xcb_connection_t* connection = connectBare();
    const QByteArray png = readFile(QString::fromLocal8Bit(path));
    const xcb_window_t window = bareWindow(connection);
    const xcb_atom_t clipboard = intern(connection, "CLIPBOARD");
    const xcb_atom_t targets = intern(connection, "TARGETS");
    const xcb_atom_t incr = intern(connection, "INCR");
    const xcb_atom_t imagePNG = intern(connection, "image/png");
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    xcb_flush(connection);
    say("ready");

    constexpr std::size_t piece = 65536;
    struct Transfer {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        std::size_t sent = 0;
        bool ended = true;
    } transfer;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const auto type = event->response_type & ~0x80;
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            xcb_atom_t answer = request->property;
            if (request->target == targets) {
                const xcb_atom_t offered[] = {targets, imagePNG};
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                    XCB_ATOM_ATOM, 32, 2, offered);
            } else if (request->target == imagePNG) {
                const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection, request->requestor, XCB_CW_EVENT_MASK, &mask);
                const auto size = static_cast<std::uint32_t>(png.size());
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property, incr, 32,
                                    1, &size);
                transfer = {request->requestor, request->property, 0, false};
            } else {
                answer = XCB_NONE;
            }
            notifyRequestor(connection, *request, answer);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (!transfer.ended && notify->window == transfer.requestor && notify->atom == transfer.property &&
                notify->state == XCB_PROPERTY_DELETE) {
                ::poll(nullptr, 0, pauseMs);
                const std::size_t length = std::min(piece, static_cast<std::size_t>(png.size()) - transfer.sent);
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, imagePNG,
                                    8, static_cast<std::uint32_t>(length), png.data() + transfer.sent);
                transfer.sent += length;
                transfer.ended = length == 0;
            }
        }
        std::free(event);
        xcb_flush(connection);
    }
    std::exit(0);
}

// A square that starts a real drag of file URLs once the pointer moves with the button held.
class DragSource final : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
        setWindowTitle("clipboard_peer drag");
        resize(120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        auto* drag = new QDrag(this); // owned by the widget
        auto* mime = new QMimeData;   // owned by the drag
        mime->setUrls(urls_);
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        say(QStringLiteral("dragged:%1").arg(static_cast<int>(action)));
    }

private:
    QList<QUrl> urls_;
    QPoint pressedAt_;
};

// A square that takes every drop as a copy and reports what it carried.
class DropTarget final : public QWidget {
public:
    DropTarget() {
        setWindowTitle("clipboard_peer drop");
        setAcceptDrops(true);
        resize(400, 300);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        const QMimeData* data = event->mimeData();
        say("dropped:" + data->text());
        if (data->hasFormat("local.tavrilune.record-id")) {
            say("record-id:" + QString::fromUtf8(data->data("local.tavrilune.record-id")));
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
};

QString position(QPointF point) {
    return QString::number(qRound(point.x())) + "," + QString::number(qRound(point.y()));
}

// One flat colour over the screen, below the windows under test, reporting every press
// and wheel turn that reaches it. It leaves the screen's last row free: window managers
// take an undecorated window of the screen's size for a full-screen one and keep it
// above every other while it has the focus.
class CounterWindow final : public QWidget {
public:
    CounterWindow() {
        setWindowTitle("clipboard_peer counter");
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(QApplication::primaryScreen()->geometry().adjusted(0, 0, 0, -1));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x3C, 0xB3, 0x71)); }
    void mousePressEvent(QMouseEvent* event) override { say("press:" + position(event->globalPosition())); }
    void wheelEvent(QWheelEvent* event) override { say("wheel:" + position(event->globalPosition())); }
};

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--never-answer") {
            neverAnswer();
        }
        if (std::string(argv[i]) == "--storm" && i + 2 < argc) {
            storm(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
        }
        if (std::string(argv[i]) == "--replace-when-read" && i + 1 < argc) {
            replaceWhenRead(std::string(argv[i + 1]) == "old");
        }
        if (std::string(argv[i]) == "--paced-png" && i + 2 < argc) {
            pacedPNG(argv[i + 1], std::atoi(argv[i + 2]));
        }
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();

    if (arguments.contains("--field")) {
        auto field = std::make_unique<QLineEdit>();
        field->setWindowTitle("clipboard_peer field");
        field->resize(400, 40);
        field->setAcceptDrops(!arguments.contains("--no-drops"));
        QObject::connect(field.get(), &QLineEdit::textChanged, [](const QString& text) { say("text:" + text); });
        // The window manager gives a new window the focus; asking for it here as well
        // could arrive after a test has moved the focus on.
        field->show();
        QTimer::singleShot(0, [] { say("ready"); });
        return application.exec();
    }

    if (arguments.contains("--drag-files")) {
        QList<QUrl> urls;
        for (qsizetype i = arguments.indexOf("--drag-files") + 1; i < arguments.size(); ++i) {
            urls.append(QUrl::fromLocalFile(arguments[i]));
        }
        auto source = std::make_unique<DragSource>(urls);
        source->show();
        say(QStringLiteral("window:%1").arg(source->winId()));
        QTimer::singleShot(0, [] { say("ready"); });
        return application.exec();
    }

    if (arguments.contains("--drop-target")) {
        DropTarget target;
        target.show();
        QTimer::singleShot(0, [] { say("ready"); });
        return application.exec();
    }

    if (arguments.contains("--counter")) {
        CounterWindow counter;
        counter.show();
        QTimer::singleShot(0, [] { say("ready"); });
        return application.exec();
    }

    auto mime = std::make_unique<QMimeData>();
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        const QString& option = arguments[i];
        const QString& value = arguments[i + 1];
        if (option == "--text") {
            mime->setText(value);
        } else if (option == "--png") {
            mime->setData("image/png", readFile(value));
        } else if (option == "--uri-list") {
            mime->setData("text/uri-list", value.toUtf8());
        } else if (option == "--target") {
            const qsizetype equals = value.indexOf('=');
            if (equals <= 0) {
                fail("--target wants TYPE=FILE");
            }
            mime->setData(value.left(equals), readFile(value.mid(equals + 1)));
        } else {
            continue;
        }
        ++i;
    }
    QApplication::clipboard()->setMimeData(mime.release(), QClipboard::Clipboard);
    if (!QApplication::clipboard()->ownsClipboard()) {
        fail("could not take the clipboard");
    }
    say("ready");
    return application.exec();
}

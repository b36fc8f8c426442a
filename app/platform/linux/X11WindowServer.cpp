#include "app/platform/linux/X11WindowServer.h"

#include "app/platform/linux/DesktopEntries.h"

#include <unistd.h>
#include <xcb/xinput.h>

#include <chrono>
#include <cstdlib>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

namespace tavrilune {

namespace {

using XcbSupport::Pointer;

class X11Observation final : public ActivationObservation {
public:
    X11Observation(std::weak_ptr<X11WindowServer::Observers> observers, std::uint64_t id)
        : observers_(std::move(observers)), id_(id) {}
    ~X11Observation() override {
        if (auto observers = observers_.lock()) {
            observers->erase(id_);
        }
    }

private:
    std::weak_ptr<X11WindowServer::Observers> observers_;
    std::uint64_t id_;
};

std::optional<std::string> nonEmptyText(const std::optional<XcbSupport::PropertyValue>& value) {
    if (!value || value->format != 8) {
        return std::nullopt;
    }
    std::string text = value->bytes.substr(0, value->bytes.find('\0'));
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

// Sees every event the main thread delivers before its receiver does.
class TimerEventWatch final : public QObject {
public:
    explicit TimerEventWatch(std::function<void()> onTimer) : onTimer_(std::move(onTimer)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            onTimer_();
        }
        return false;
    }

private:
    std::function<void()> onTimer_;
};

std::string withoutDesktopSuffix(std::string identifier) {
    constexpr std::string_view suffix = ".desktop";
    if (identifier.size() > suffix.size() && identifier.ends_with(suffix)) {
        identifier.resize(identifier.size() - suffix.size());
    }
    return identifier;
}

} // namespace

X11WindowServer::X11WindowServer(std::optional<std::string> ownBundleIdentifier, std::shared_ptr<const Clock> clock,
                                 DesktopEntryIndex::Reading desktopEntries)
    : ownBundleIdentifier_(std::move(ownBundleIdentifier)),
      clock_(std::move(clock)),
      desktopEntries_(std::move(desktopEntries)),
      observers_(std::make_shared<Observers>()) {
    auto own = XcbSupport::OwnConnection::open();
    if (!own.connection) {
        return;
    }
    xcb_connection_t* c = own.connection.get();
    const auto atoms = XcbSupport::internAtoms(
        c, {"_NET_ACTIVE_WINDOW", "_NET_WM_PID", "_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"});
    activeWindowAtom_ = atoms[0];
    pidAtom_ = atoms[1];
    gtkApplicationIDAtom_ = atoms[2];
    kdeDesktopFileAtom_ = atoms[3];
    root_ = own.root;
    // Event masks are kept per client, so this leaves Qt's own selection on the root alone.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
    connection_ = std::move(own.connection);

    if (xcb_connection_t* application = XcbSupport::applicationConnection()) {
        const auto* input = xcb_get_extension_data(application, &xcb_input_id);
        inputOpcode_ = input != nullptr && input->present ? input->major_opcode : 0;
    }
    if (QCoreApplication::instance() != nullptr) {
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { dispatchEvents(); });
        QCoreApplication::instance()->installNativeEventFilter(this);
        // A timer firing is what the main thread handles now, so whatever it starts was
        // started by no input.
        timerWatch_ = std::make_unique<TimerEventWatch>([this] {
            ++inputGeneration_;
            lastInputAt_.reset();
        });
        QCoreApplication::instance()->installEventFilter(timerWatch_.get());
    }
}

X11WindowServer::~X11WindowServer() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    notifier_.reset();
}

std::optional<RunningApplication> X11WindowServer::frontmostApplication() {
    const auto window = activeWindow();
    return window ? application(*window) : std::nullopt;
}

bool X11WindowServer::isTerminated(const RunningApplication& application) {
    if (!isConnected()) {
        return true;
    }
    xcb_connection_t* c = connection_.get();
    Pointer<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, application.window), nullptr));
    scheduleDispatch();
    return attributes == nullptr;
}

bool X11WindowServer::activate(const RunningApplication& application) {
    if (isTerminated(application)) {
        return false;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = application.window;
    message.type = activeWindowAtom_;
    // Source indication 2 (a pager): the user asked for the switch, so window managers
    // do not hold it back as focus stealing.
    message.data.data32[0] = 2;
    message.data.data32[1] = lastUserTime_;
    message.data.data32[2] = activeWindow().value_or(XCB_NONE);
    xcb_send_event(connection_.get(), 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_.get());
    return true;
}

std::unique_ptr<ActivationObservation> X11WindowServer::observeActivations(
    std::function<void(const RunningApplication&)> handler) {
    const std::uint64_t id = nextObserver_++;
    (*observers_)[id] = std::make_shared<std::function<void(const RunningApplication&)>>(std::move(handler));
    return std::make_unique<X11Observation>(observers_, id);
}

std::optional<double> X11WindowServer::currentInputEventTime() { return lastInputAt_; }

std::optional<RunningApplication> X11WindowServer::application(std::uint32_t window) {
    if (!isConnected() || window == XCB_NONE) {
        return std::nullopt;
    }
    xcb_connection_t* c = connection_.get();
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto gtkCookie = XcbSupport::requestProperty(c, window, gtkApplicationIDAtom_);
    const auto kdeCookie = XcbSupport::requestProperty(c, window, kdeDesktopFileAtom_);
    const auto classCookie = XcbSupport::requestProperty(c, window, XCB_ATOM_WM_CLASS);
    const auto pidCookie = XcbSupport::requestProperty(c, window, pidAtom_);
    Pointer<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    const auto gtk = nonEmptyText(XcbSupport::awaitProperty(c, gtkCookie));
    const auto kde = nonEmptyText(XcbSupport::awaitProperty(c, kdeCookie));
    const auto wmClass = XcbSupport::awaitProperty(c, classCookie);
    const auto pid = XcbSupport::firstCardinal(XcbSupport::awaitProperty(c, pidCookie));
    scheduleDispatch();
    if (!attributes) {
        return std::nullopt;
    }

    // WM_CLASS holds the instance and the class, each ending in a zero byte.
    std::optional<std::string> className;
    if (wmClass && wmClass->format == 8) {
        const std::size_t end = wmClass->bytes.find('\0');
        if (end != std::string::npos) {
            std::string second = wmClass->bytes.substr(end + 1);
            second = second.substr(0, second.find('\0'));
            if (!second.empty()) {
                className = second;
            }
        }
    }

    RunningApplication result;
    result.window = window;
    result.processIdentifier = pid ? static_cast<std::int32_t>(*pid) : 0;
    if (gtk) {
        result.bundleIdentifier = withoutDesktopSuffix(*gtk);
    } else if (kde) {
        result.bundleIdentifier = withoutDesktopSuffix(*kde);
    } else {
        result.bundleIdentifier = className;
    }
    if (result.bundleIdentifier) {
        result.localizedName = displayName(*result.bundleIdentifier);
    }
    if (!result.localizedName) {
        result.localizedName = className;
    }
    if (pid && static_cast<pid_t>(*pid) == ::getpid()) {
        result.bundleIdentifier = ownBundleIdentifier_;
    }
    return result;
}

std::optional<xcb_window_t> X11WindowServer::activeWindow() {
    if (!isConnected()) {
        return std::nullopt;
    }
    const auto value = XcbSupport::awaitProperty(
        connection_.get(), XcbSupport::requestProperty(connection_.get(), root_, activeWindowAtom_, 4));
    const auto window = XcbSupport::firstCardinal(value);
    scheduleDispatch();
    if (!window || *window == XCB_NONE) {
        return std::nullopt;
    }
    return *window;
}

void X11WindowServer::dispatchEvents() {
    bool activeChanged = false;
    while (auto* raw = xcb_poll_for_event(connection_.get())) {
        Pointer<xcb_generic_event_t> event(raw);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) {
            continue;
        }
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(*event);
        activeChanged = activeChanged || (notify.window == root_ && notify.atom == activeWindowAtom_);
    }
    if (!activeChanged) {
        return;
    }
    // Announced even when it names the window announced last: between two looks the
    // active window may have gone elsewhere and come back.
    const auto window = activeWindow();
    if (!window) {
        return;
    }
    const auto activated = application(*window);
    if (!activated) {
        return;
    }
    // Observers may end their own or other observations while being told.
    const Observers current = *observers_;
    for (const auto& [id, handler] : current) {
        if (observers_->contains(id)) {
            (*handler)(*activated);
        }
    }
}

void X11WindowServer::scheduleDispatch() {
    // A reply read on this connection may have queued events inside xcb, where the
    // socket notifier cannot see them.
    if (!notifier_ || dispatchScheduled_) {
        return;
    }
    dispatchScheduled_ = true;
    QMetaObject::invokeMethod(
        notifier_.get(),
        [this] {
            dispatchScheduled_ = false;
            dispatchEvents();
        },
        Qt::QueuedConnection);
}

bool X11WindowServer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS: noteInput(reinterpret_cast<const xcb_key_press_event_t*>(event)->time, true); break;
    case XCB_KEY_RELEASE: noteInput(std::nullopt, false); break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
        noteInput(button->time, button->detail == kLeftButton);
        break;
    }
    case XCB_GE_GENERIC: noteInputExtensionEvent(*reinterpret_cast<const xcb_ge_generic_event_t*>(event)); break;
    default: break;
    }
    return false;
}

void X11WindowServer::noteInputExtensionEvent(const xcb_ge_generic_event_t& event) {
    if (inputOpcode_ == 0 || event.extension != inputOpcode_) {
        return;
    }
    // Qt receives its windows' pointer events through XInput 2; key and button events
    // share their first fields, the time and the key or button among them.
    const auto& device = reinterpret_cast<const xcb_input_button_press_event_t&>(event);
    switch (event.event_type) {
    case XCB_INPUT_KEY_PRESS: noteInput(device.time, true); break;
    case XCB_INPUT_KEY_RELEASE: noteInput(std::nullopt, false); break;
    case XCB_INPUT_BUTTON_PRESS:
    case XCB_INPUT_BUTTON_RELEASE: noteInput(device.time, device.detail == kLeftButton); break;
    default: break;
    }
}

void X11WindowServer::noteInput(std::optional<xcb_timestamp_t> time, bool canStartPaste) {
    if (time) {
        lastUserTime_ = *time;
    }
    const std::uint64_t generation = ++inputGeneration_;
    if (canStartPaste) {
        lastInputAt_ = clock_->monotonicSeconds();
        return;
    }
    // Events are read here before they are handled: Qt hands a window the key events
    // read with this one afterwards, and a hot key's press arrives in a queued call. The
    // input before this event stays the one being handled until those have run.
    if (timerWatch_ == nullptr) {
        lastInputAt_.reset();
        return;
    }
    QMetaObject::invokeMethod(
        timerWatch_.get(),
        [this, generation] {
            if (inputGeneration_ == generation) {
                lastInputAt_.reset();
            }
        },
        Qt::QueuedConnection);
}

std::optional<std::string> X11WindowServer::displayName(const std::string& identifier) {
    if (auto known = displayNames_.find(identifier); known != displayNames_.end()) {
        return known->second;
    }
    if (desktopEntries_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return std::nullopt;
    }
    const std::optional<DesktopEntry> entry = desktopEntries_.get()->find(identifier);
    std::optional<std::string> name = entry ? entry->name : std::nullopt;
    displayNames_[identifier] = name;
    return name;
}

} // namespace tavrilune

#include "app/platform/linux/AtSpiAccessibilityTree.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>

#include "app/platform/QtScreens.h"
#include "app/platform/linux/AtSpiRoles.h"
#include "core/capture/ScreenshotUIElementPolicy.h"

namespace tavrilune {

namespace {

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Positions relative to the whole screen, in root pixels.
constexpr quint32 kScreenCoordinates = 0;
// Hops of a hit test: some toolkits answer only with a direct child of the element asked.
constexpr int kMaximumHitTestHops = 16;

std::atomic<int> nextSerial = 0;

QDeadlineTimer deadlineAfter(double seconds) {
    return QDeadlineTimer(static_cast<qint64>(std::max(0.0, seconds) * 1000), Qt::PreciseTimer);
}

// What is left of the deadline for one message, at least a millisecond; 0 once spent.
int remainingMilliseconds(const QDeadlineTimer& deadline) {
    if (deadline.hasExpired()) {
        return 0;
    }
    return static_cast<int>(std::max<qint64>(1, deadline.remainingTime()));
}

QDBusMessage methodCall(const AccessibleElement& element, const QString& interface, const QString& method,
                        const QList<QVariant>& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromStdString(element.owner),
                                                          QString::fromStdString(element.path), interface, method);
    message.setArguments(arguments);
    return message;
}

QDBusMessage propertyCall(const AccessibleElement& element, const QString& property) {
    return methodCall(element, kProperties, QStringLiteral("Get"), {kAccessible, property});
}

// The first value of the reply; none when the call failed or timed out.
std::optional<QVariant> send(QDBusConnection& bus, const QDBusMessage& message, const QDeadlineTimer& deadline) {
    const int milliseconds = remainingMilliseconds(deadline);
    if (milliseconds == 0) {
        return std::nullopt;
    }
    const QDBusMessage reply = bus.call(message, QDBus::Block, milliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return reply.arguments().constFirst();
}

// Sends every message at once and waits for all answers against the one deadline.
std::vector<std::optional<QVariant>> sendAll(QDBusConnection& bus, const std::vector<QDBusMessage>& messages,
                                             const QDeadlineTimer& deadline) {
    std::vector<std::optional<QVariant>> answers(messages.size());
    const int milliseconds = remainingMilliseconds(deadline);
    if (milliseconds == 0) {
        return answers;
    }
    std::vector<QDBusPendingCall> pending;
    pending.reserve(messages.size());
    for (const QDBusMessage& message : messages) {
        pending.push_back(bus.asyncCall(message, milliseconds));
    }
    for (std::size_t index = 0; index < pending.size(); ++index) {
        pending[index].waitForFinished();
        const QDBusMessage reply = pending[index].reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            answers[index] = reply.arguments().constFirst();
        }
    }
    return answers;
}

// A property's value: Properties.Get wraps it in a variant.
QVariant propertyValue(const QVariant& answer) { return qvariant_cast<QDBusVariant>(answer).variant(); }

// Another application's answer is read only in the shape it must have.
bool hasSignature(const QVariant& value, const char* signature) {
    return value.canConvert<QDBusArgument>() &&
           qvariant_cast<QDBusArgument>(value).currentSignature() == QLatin1String(signature);
}

// An (so) reference; none for the null object.
std::optional<AccessibleElement> reference(const QDBusArgument& argument) {
    QString name;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> name >> path;
    argument.endStructure();
    if (name.isEmpty() || path.path().isEmpty() || path.path() == kNullPath) {
        return std::nullopt;
    }
    return AccessibleElement{name.toStdString(), path.path().toStdString()};
}

std::optional<AccessibleElement> reference(const QVariant& value) {
    if (!hasSignature(value, "(so)")) {
        return std::nullopt;
    }
    return reference(qvariant_cast<QDBusArgument>(value));
}

// An a(so) list of references, null ones left out.
std::vector<AccessibleElement> references(const QVariant& value) {
    std::vector<AccessibleElement> result;
    if (!hasSignature(value, "a(so)")) {
        return result;
    }
    const QDBusArgument argument = qvariant_cast<QDBusArgument>(value);
    argument.beginArray();
    while (!argument.atEnd()) {
        if (std::optional<AccessibleElement> element = reference(argument)) {
            result.push_back(std::move(*element));
        }
    }
    argument.endArray();
    return result;
}

struct AccessibleExtents {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool contains(int px, int py) const { return x <= px && px < x + width && y <= py && py < y + height; }
};

std::optional<AccessibleExtents> extentsOf(const QVariant& value) {
    if (!hasSignature(value, "(iiii)")) {
        return std::nullopt;
    }
    const QDBusArgument argument = qvariant_cast<QDBusArgument>(value);
    AccessibleExtents extents;
    argument.beginStructure();
    argument >> extents.x >> extents.y >> extents.width >> extents.height;
    argument.endStructure();
    if (extents.width < 0 || extents.height < 0) {
        return std::nullopt;
    }
    return extents;
}

bool isApplicationRoot(const AccessibleElement& element) { return element.path == kRootPath.toStdString(); }

QDBusMessage extentsCall(const AccessibleElement& element) {
    return methodCall(element, kComponent, QStringLiteral("GetExtents"), {QVariant::fromValue(kScreenCoordinates)});
}

std::optional<std::int32_t> processOfExecutable(const std::string& executable) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        std::error_code linkError;
        std::int32_t pid = 0;
        if (std::filesystem::read_symlink(entry.path() / "exe", linkError).string() == executable && !linkError &&
            std::from_chars(name.data(), name.data() + name.size(), pid).ec == std::errc()) {
            return pid;
        }
    }
    return std::nullopt;
}

} // namespace

AtSpiAccessibilityTree::AtSpiAccessibilityTree(QString sessionBusAddress)
    : sessionBusAddress_(std::move(sessionBusAddress)),
      serial_(nextSerial++),
      screens_(ScreenGeometry(Rect()), {}, NativeScreen{}) {
    watchScreens();
}

AtSpiAccessibilityTree::~AtSpiAccessibilityTree() {
    for (const auto& [thread, name] : threadConnections_) {
        QDBusConnection::disconnectFromBus(name);
    }
    if (!sessionBusAddress_.isEmpty()) {
        QDBusConnection::disconnectFromBus(QStringLiteral("tavrilune-atspi-session-%1").arg(serial_));
    }
}

void AtSpiAccessibilityTree::watchScreens() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) {
        return;
    }
    const auto refresh = [this] {
        RootPixelGeometry layout = QtScreens::rootPixelGeometry();
        const std::lock_guard lock(mutex_);
        screens_ = std::move(layout);
    };
    const auto watch = [this, refresh](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, &screenWatcher_, refresh, Qt::QueuedConnection);
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    // Queued, so the layout is read once Qt's list of screens has settled.
    QObject::connect(
        application, &QGuiApplication::screenAdded, &screenWatcher_,
        [watch, refresh](QScreen* screen) {
            watch(screen);
            refresh();
        },
        Qt::QueuedConnection);
    QObject::connect(application, &QGuiApplication::screenRemoved, &screenWatcher_, refresh, Qt::QueuedConnection);
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, &screenWatcher_, refresh,
                     Qt::QueuedConnection);
    refresh();
}

RootPixelGeometry AtSpiAccessibilityTree::screens() const {
    const std::lock_guard lock(mutex_);
    return screens_;
}

QDBusConnection AtSpiAccessibilityTree::sessionBus() {
    if (sessionBusAddress_.isEmpty()) {
        return QDBusConnection::sessionBus();
    }
    return QDBusConnection::connectToBus(sessionBusAddress_, QStringLiteral("tavrilune-atspi-session-%1").arg(serial_));
}

std::optional<QString> AtSpiAccessibilityTree::busAddress(const QDeadlineTimer& deadline) {
    {
        const std::lock_guard lock(mutex_);
        if (!address_.isEmpty()) {
            return address_;
        }
    }
    QDBusConnection session = sessionBus();
    const QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const std::optional<QVariant> answer = send(session, message, deadline);
    const QString address = answer ? answer->toString() : QString();
    if (address.isEmpty()) {
        return std::nullopt;
    }
    const std::lock_guard lock(mutex_);
    address_ = address;
    return address;
}

QString AtSpiAccessibilityTree::threadConnectionName() {
    const std::lock_guard lock(mutex_);
    QString& name = threadConnections_[std::this_thread::get_id()];
    if (name.isEmpty()) {
        name = QStringLiteral("tavrilune-atspi-%1-%2").arg(serial_).arg(threadConnections_.size());
    }
    return name;
}

std::optional<QDBusConnection> AtSpiAccessibilityTree::bus(const QDeadlineTimer& deadline) {
    const QString name = threadConnectionName();
    // A second attempt with a freshly asked address, in case the bus has moved.
    for (int attempt = 0; attempt < 2 && !deadline.hasExpired(); ++attempt) {
        const std::optional<QString> address = busAddress(deadline);
        if (!address) {
            return std::nullopt;
        }
        QDBusConnection connection = QDBusConnection::connectToBus(*address, name);
        if (connection.isConnected()) {
            return connection;
        }
        QDBusConnection::disconnectFromBus(name);
        const std::lock_guard lock(mutex_);
        if (address_ == *address) {
            address_.clear();
        }
    }
    return std::nullopt;
}

bool AtSpiAccessibilityTree::isTrusted(double timeout) { return bus(deadlineAfter(timeout)).has_value(); }

std::int32_t AtSpiAccessibilityTree::applicationPID(std::int32_t windowOwner) {
    if (windowOwner <= 0) {
        return windowOwner;
    }
    std::error_code error;
    const std::filesystem::path executable =
        std::filesystem::read_symlink("/proc/" + std::to_string(windowOwner) + "/exe", error);
    if (error) {
        return windowOwner;
    }
    const std::optional<std::string> host = ScreenshotAXHostProcess::hostBundlePath(executable.string());
    if (!host) {
        return windowOwner;
    }
    return processOfExecutable(*host).value_or(windowOwner);
}

std::optional<AccessibleElement> AtSpiAccessibilityTree::application(std::int32_t processID, double timeout) {
    // An owner nobody could tell has no application to ask.
    if (processID <= 0) {
        return std::nullopt;
    }
    {
        const std::lock_guard lock(mutex_);
        const auto known = applications_.find(processID);
        if (known != applications_.end()) {
            return known->second;
        }
    }

    const QDeadlineTimer deadline = deadlineAfter(timeout);
    std::optional<QDBusConnection> connection = bus(deadline);
    if (!connection) {
        return std::nullopt;
    }
    const AccessibleElement registry{kRegistry.toStdString(), kRootPath.toStdString()};
    const std::optional<QVariant> answer =
        send(*connection, methodCall(registry, kAccessible, QStringLiteral("GetChildren")), deadline);
    if (!answer) {
        return std::nullopt;
    }
    const std::vector<AccessibleElement> roots = references(*answer);

    std::vector<AccessibleElement> unknown;
    {
        const std::lock_guard lock(mutex_);
        for (const AccessibleElement& root : roots) {
            if (!processOfName_.contains(QString::fromStdString(root.owner))) {
                unknown.push_back(root);
            }
        }
    }
    std::vector<QDBusMessage> questions;
    for (const AccessibleElement& root : unknown) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        message.setArguments({QString::fromStdString(root.owner)});
        questions.push_back(std::move(message));
    }
    const std::vector<std::optional<QVariant>> processes = sendAll(*connection, questions, deadline);

    const std::lock_guard lock(mutex_);
    for (std::size_t index = 0; index < unknown.size(); ++index) {
        if (processes[index]) {
            processOfName_[QString::fromStdString(unknown[index].owner)] =
                static_cast<std::int32_t>(processes[index]->toUInt());
        }
    }
    applications_.clear();
    for (const AccessibleElement& root : roots) {
        const auto process = processOfName_.find(QString::fromStdString(root.owner));
        if (process != processOfName_.end()) {
            applications_.emplace(process->second, root);
        }
    }
    const auto found = applications_.find(processID);
    return found != applications_.end() ? std::optional(found->second) : std::nullopt;
}

std::optional<AccessibleElement> AtSpiAccessibilityTree::elementAt(const AccessibleElement& application, Point point,
                                                                   double timeout) {
    const QDeadlineTimer deadline = deadlineAfter(timeout);
    std::optional<QDBusConnection> connection = bus(deadline);
    if (!connection) {
        return std::nullopt;
    }
    const Point pixel = screens().toRootPixels(point);
    const int x = static_cast<int>(std::floor(pixel.x));
    const int y = static_cast<int>(std::floor(pixel.y));

    // An application answers no hit test itself: find its window holding the point.
    const std::optional<QVariant> answer =
        send(*connection, methodCall(application, kAccessible, QStringLiteral("GetChildren")), deadline);
    if (!answer) {
        return std::nullopt;
    }
    const std::vector<AccessibleElement> windows = references(*answer);
    std::vector<QDBusMessage> questions;
    for (const AccessibleElement& window : windows) {
        questions.push_back(extentsCall(window));
    }
    const std::vector<std::optional<QVariant>> extents = sendAll(*connection, questions, deadline);
    std::optional<AccessibleElement> current;
    for (std::size_t index = 0; index < windows.size() && !current; ++index) {
        const std::optional<AccessibleExtents> window = extents[index] ? extentsOf(*extents[index]) : std::nullopt;
        if (window && window->contains(x, y)) {
            current = windows[index];
        }
    }

    for (int hop = 0; current && hop < kMaximumHitTestHops; ++hop) {
        const std::optional<QVariant> deeper =
            send(*connection,
                 methodCall(*current, kComponent, QStringLiteral("GetAccessibleAtPoint"),
                            {QVariant::fromValue<qint32>(x), QVariant::fromValue<qint32>(y),
                             QVariant::fromValue(kScreenCoordinates)}),
                 deadline);
        const std::optional<AccessibleElement> next = deeper ? reference(*deeper) : std::nullopt;
        if (!next || *next == *current) {
            break;
        }
        current = next;
    }
    return current;
}

std::string AtSpiAccessibilityTree::role(const AccessibleElement& element, double timeout) {
    const QDeadlineTimer deadline = deadlineAfter(timeout);
    std::optional<QDBusConnection> connection = bus(deadline);
    if (!connection) {
        return {};
    }
    const std::optional<QVariant> role =
        send(*connection, methodCall(element, kAccessible, QStringLiteral("GetRole")), deadline);
    if (!role) {
        return {};
    }
    const quint32 number = role->toUInt();
    bool multiLine = false;
    if (number == AtSpiRoles::text) {
        const std::optional<QVariant> states =
            send(*connection, methodCall(element, kAccessible, QStringLiteral("GetState")), deadline);
        const QList<quint32> words =
            states && hasSignature(*states, "au") ? qdbus_cast<QList<quint32>>(*states) : QList<quint32>();
        multiLine = !words.isEmpty() && (words.constFirst() & (1u << AtSpiRoles::multiLineState)) != 0;
    }
    return AtSpiRoles::systemRole(number, multiLine);
}

std::optional<ScreenshotRect> AtSpiAccessibilityTree::extents(QDBusConnection& bus, const AccessibleElement& element,
                                                              const QDeadlineTimer& deadline) {
    const std::optional<QVariant> answer = send(bus, extentsCall(element), deadline);
    const std::optional<AccessibleExtents> extents = answer ? extentsOf(*answer) : std::nullopt;
    if (!extents) {
        return std::nullopt;
    }
    const Rect desktop = screens().toDesktop(Rect(extents->x, extents->y, extents->width, extents->height));
    return ScreenshotRect{desktop.origin.x, desktop.origin.y, desktop.size.width, desktop.size.height};
}

std::optional<ScreenshotRect> AtSpiAccessibilityTree::frame(const AccessibleElement& element, double timeout) {
    // An application's root shows nothing of its own; toolkits answer (0, 0, 0, 0) or fail.
    if (isApplicationRoot(element)) {
        return std::nullopt;
    }
    const QDeadlineTimer deadline = deadlineAfter(timeout);
    std::optional<QDBusConnection> connection = bus(deadline);
    return connection ? extents(*connection, element, deadline) : std::nullopt;
}

std::optional<AccessibleElement> AtSpiAccessibilityTree::parent(const AccessibleElement& element, double timeout) {
    // An application's tree ends at its root. Above it lies the registry's desktop, whose
    // frame is the registry's own idea of a screen (1024 × 768): clipped to a window that
    // reaches past it, it would pass for an element of that window, a cut one.
    if (isApplicationRoot(element)) {
        return std::nullopt;
    }
    const QDeadlineTimer deadline = deadlineAfter(timeout);
    std::optional<QDBusConnection> connection = bus(deadline);
    if (!connection) {
        return std::nullopt;
    }
    const std::optional<QVariant> answer = send(*connection, propertyCall(element, QStringLiteral("Parent")), deadline);
    std::optional<AccessibleElement> parent = answer ? reference(propertyValue(*answer)) : std::nullopt;
    if (parent && parent->owner != element.owner) {
        return std::nullopt;
    }
    return parent;
}

std::optional<std::vector<std::optional<AccessibleElement>>> AtSpiAccessibilityTree::children(
    const AccessibleElement& element, int start, int count, double timeout) {
    const QDeadlineTimer deadline = deadlineAfter(timeout);
    std::optional<QDBusConnection> connection = bus(deadline);
    if (!connection) {
        return std::nullopt;
    }
    const std::optional<QVariant> answer =
        send(*connection, propertyCall(element, QStringLiteral("ChildCount")), deadline);
    if (!answer) {
        return std::nullopt;
    }
    const int end = std::min(propertyValue(*answer).toInt(), start + count);
    std::vector<QDBusMessage> questions;
    for (int index = std::max(start, 0); index < end; ++index) {
        questions.push_back(
            methodCall(element, kAccessible, QStringLiteral("GetChildAtIndex"), {QVariant::fromValue<qint32>(index)}));
    }
    std::vector<std::optional<AccessibleElement>> page;
    for (const std::optional<QVariant>& child : sendAll(*connection, questions, deadline)) {
        // A page with a gap would hide where the next one starts.
        if (!child) {
            return std::nullopt;
        }
        page.push_back(reference(*child));
    }
    return page;
}

} // namespace tavrilune

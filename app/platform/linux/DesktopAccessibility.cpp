#include "app/platform/linux/DesktopAccessibility.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

namespace tavrilune {

namespace {

constexpr int kPortalTimeoutMs = 250;
constexpr int kProcessTimeoutMs = 500;
const QString kInterfaceSchema = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimationsKey = QStringLiteral("enable-animations");

std::optional<bool> readFromPortal() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << kInterfaceSchema << kAnimationsKey;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return DesktopAccessibility::portalBoolean(reply.arguments().constFirst());
}

std::optional<bool> readFromGSettings() {
    QProcess process;
    process.start(QStringLiteral("gsettings"), {QStringLiteral("get"), kInterfaceSchema, kAnimationsKey});
    if (!process.waitForFinished(kProcessTimeoutMs)) {
        process.kill();
        process.waitForFinished(kProcessTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return DesktopAccessibility::parseGSettingsBoolean(QString::fromUtf8(process.readAllStandardOutput()));
}

} // namespace

bool DesktopAccessibility::reduceMotion() const {
    const std::lock_guard lock(mutex_);
    if (!animationsEnabled_) {
        std::optional<bool> enabled = readFromPortal();
        if (!enabled) {
            enabled = readFromGSettings();
        }
        animationsEnabled_ = enabled.value_or(true);
    }
    return !*animationsEnabled_;
}

std::optional<bool> DesktopAccessibility::parseGSettingsBoolean(const QString& output) {
    const QString value = output.trimmed();
    if (value == QLatin1String("true")) {
        return true;
    }
    if (value == QLatin1String("false")) {
        return false;
    }
    return std::nullopt;
}

std::optional<bool> DesktopAccessibility::portalBoolean(const QVariant& reply) {
    QVariant value = reply;
    // The older Read method nests the value in a second variant.
    for (int depth = 0;
         depth < 3 && value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    if (value.metaType() != QMetaType::fromType<bool>()) {
        return std::nullopt;
    }
    return value.toBool();
}

} // namespace tavrilune

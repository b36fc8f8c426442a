#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <QObject>
#include <QString>

#include "app/platform/AccessibilityTree.h"
#include "app/platform/ScreenGeometry.h"

class QDBusConnection;
class QDeadlineTimer;

namespace tavrilune {

// Other applications' accessibility trees through AT-SPI: the registry on the
// accessibility bus lists the applications, each answers for its own elements. Every
// thread that asks gets its own connection to that bus, and every message waits only for
// what is left of its call's deadline, so a stopped application costs one timeout.
//
// The bus that answers is all the trust there is. Applications build their trees on
// their own: nothing is switched on in them before they are asked.
//
// Screen positions on the bus are root pixels; they are converted with the screens'
// layout, which the tree follows from the main thread.
class AtSpiAccessibilityTree final : public AccessibilityTree {
public:
    // `sessionBusAddress` is the session bus that knows where the accessibility bus is;
    // empty for the session bus of the environment. Create and destroy the tree on the
    // main thread, with the application running.
    explicit AtSpiAccessibilityTree(QString sessionBusAddress = {});
    ~AtSpiAccessibilityTree() override;
    AtSpiAccessibilityTree(const AtSpiAccessibilityTree&) = delete;
    AtSpiAccessibilityTree& operator=(const AtSpiAccessibilityTree&) = delete;

    bool isTrusted(double timeout) override;
    std::int32_t applicationPID(std::int32_t windowOwner) override;
    std::optional<AccessibleElement> application(std::int32_t processID, double timeout) override;
    std::optional<AccessibleElement> elementAt(const AccessibleElement& application, Point point,
                                               double timeout) override;
    std::string role(const AccessibleElement& element, double timeout) override;
    std::optional<ScreenshotRect> frame(const AccessibleElement& element, double timeout) override;
    std::optional<AccessibleElement> parent(const AccessibleElement& element, double timeout) override;
    std::optional<std::vector<std::optional<AccessibleElement>>> children(const AccessibleElement& element, int start,
                                                                          int count, double timeout) override;

private:
    // This thread's connection to the accessibility bus.
    std::optional<QDBusConnection> bus(const QDeadlineTimer& deadline);
    std::optional<QString> busAddress(const QDeadlineTimer& deadline);
    QString threadConnectionName();
    QDBusConnection sessionBus();
    std::optional<ScreenshotRect> extents(QDBusConnection& bus, const AccessibleElement& element,
                                          const QDeadlineTimer& deadline);
    void watchScreens();
    RootPixelGeometry screens() const;

    const QString sessionBusAddress_;
    // Tells this tree's connections from another tree's.
    const int serial_;

    mutable std::mutex mutex_;
    // The accessibility bus's address once asked; empty again after it failed.
    QString address_;
    std::map<std::thread::id, QString> threadConnections_;
    // Process → its application's root element.
    std::map<std::int32_t, AccessibleElement> applications_;
    // Bus name → its process, which never changes while the name exists.
    std::map<QString, std::int32_t> processOfName_;
    RootPixelGeometry screens_;

    QObject screenWatcher_;
};

} // namespace tavrilune

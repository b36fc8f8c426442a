#include "app/panels/framework/MenuTrackingMonitor.h"

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MenuTrackingMonitorTest, TracksFromTheFirstPopupShownUntilTheLastIsGone) {
    MenuTrackingMonitor monitor;
    std::vector<std::string> events;
    QObject::connect(&monitor, &MenuTrackingMonitor::trackingBegan, [&] { events.push_back("began"); });
    QObject::connect(&monitor, &MenuTrackingMonitor::trackingEnded, [&] { events.push_back("ended"); });
    QWindow ordinary;
    QWindow menu;
    menu.setFlags(Qt::Popup);
    QWindow submenu;
    submenu.setFlags(Qt::Popup);

    ordinary.show();
    menu.show();
    submenu.show();
    EXPECT_TRUE(monitor.isTracking());
    EXPECT_THAT(events, IsEmpty()); // told later, in order with the events around it
    QCoreApplication::processEvents();
    EXPECT_THAT(events, ElementsAre("began"));

    submenu.hide();
    QCoreApplication::processEvents();
    EXPECT_THAT(events, ElementsAre("began"));
    menu.hide();
    ordinary.hide();
    QCoreApplication::processEvents();
    EXPECT_THAT(events, ElementsAre("began", "ended"));
    EXPECT_FALSE(monitor.isTracking());
}

} // namespace
} // namespace tavrilune

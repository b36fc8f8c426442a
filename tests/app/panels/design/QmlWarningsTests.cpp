// The check that turns the QML engine's warnings into failures of the view and display
// tests, tried with warnings planted for it.

#include <functional>
#include <string>
#include <vector>

#include <QSize>
#include <QtGlobal>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "DesignTestSupport.h"

namespace tavrilune::test {
namespace {

using ::testing::HasSubstr;

// The failures `plant` adds to the running test, kept from failing it.
std::vector<std::string> failuresOf(const std::function<void()>& plant) {
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        plant();
    }
    std::vector<std::string> messages;
    for (int index = 0; index < results.size(); ++index) {
        messages.emplace_back(results.GetTestPartResult(index).message());
    }
    return messages;
}

struct PlantedScene {
    const char* name;
    const char* qml;
};

TEST(QmlWarningsTest, EachWarningTheEngineGivesAboutASceneFailsTheTest) {
    const PlantedScene scenes[] = {
        {"a script error", "import QtQuick\nItem { Component.onCompleted: notDefinedAnywhere() }"},
        {"a binding loop", "import QtQuick\nItem { width: height; height: width + 1 }"},
        // Qt's month grid sets a property on the context of each day it makes, which the
        // engine refuses for days bound to the file, naming no file.
        {"a view's own warning about its delegates",
         "pragma ComponentBehavior: Bound\nimport QtQuick\nimport QtQuick.Controls\n"
         "Item { MonthGrid { year: 2026; month: 0\n"
         "  delegate: Text { required property int day; text: day } } }"},
    };
    for (const PlantedScene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const std::vector<std::string> failures = failuresOf([&] { (void)render(scene.qml, QSize(240, 200)); });
        ASSERT_FALSE(failures.empty());
        EXPECT_THAT(failures.front(), HasSubstr("QML reported"));
    }
}

TEST(QmlWarningsTest, AWarningFromAnotherPartOfQtPasses) {
    EXPECT_THAT(failuresOf([] { qWarning("QXcbConnection: XCB error: 3 (BadWindow)"); }), ::testing::IsEmpty());
}

} // namespace
} // namespace tavrilune::test

// The real program on a 3840 × 1080 server with the monitors LEFT 1920x1080+0+0 and
// RIGHT 1280x1024+1920+0 (see the x11-multihead label).

#include <QProcess>

#include <gtest/gtest.h>

#include "tests/x11/e2e/ProgramTestSupport.h"

namespace tavrilune::testing {
namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(std::make_unique<ProgramApplicationEnvironment>().release());

using ProgramMultiheadTest = LaunchedProgramTest;

TEST_F(ProgramMultiheadTest, TheScreenshotKeyCoversExactlyTheMonitorUnderThePointer) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    const struct {
        const char* pointer[2];
        WindowGeometry monitor;
    } monitors[] = {{{"2500", "500"}, {1920, 0, 1280, 1024}}, {{"300", "300"}, {0, 0, 1920, 1080}}};
    for (const auto& entry : monitors) {
        SCOPED_TRACE(entry.pointer[0]);
        ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", entry.pointer[0], entry.pointer[1], "key", "alt+s"}), 0);
        ASSERT_TRUE(processEventsUntil([] { return !visibleOverlays().isEmpty(); })) << program->standardError();
        const QStringList overlays = visibleOverlays();
        ASSERT_EQ(overlays.size(), 1);
        EXPECT_TRUE(processEventsUntil([&] { return windowGeometry(overlays.front()) == entry.monitor; }))
            << "the overlay lies at " << windowGeometry(overlays.front()).value_or(WindowGeometry{}).x;
        EXPECT_TRUE(waitForLogLine("screenshot capture began ocr=false size=" + std::to_string(entry.monitor.width) +
                                   "x" + std::to_string(entry.monitor.height)));
        ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
        ASSERT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); }));
    }
    endWithSignal(*program);
}

} // namespace
} // namespace tavrilune::testing

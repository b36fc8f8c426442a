#include <memory>
#include <string>

#include <QByteArray>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/panels/collage/CollagePanelModel.h"
#include "app/platform/fake/FakeColorDialogs.h"
#include "app/platform/fake/FakeFileDialogs.h"
#include "app/platform/linux/X11Pasteboard.h"
#include "tests/app/clipboard/ClipboardTestSupport.h"
#include "tests/app/state/AppStateTestSupport.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/X11Application.h"

namespace tavrilune {
namespace {

using testing::processEventsUntil;

using CollageClipboardTest = testing::AppStateFixture;

// A collage copied through the real clipboard, read by another X client.
TEST_F(CollageClipboardTest, CopiedCollageIsAPNGOfTheExportSizeForOtherClients) {
    x11::application();
    auto sink = std::make_shared<testing::RecordingSink>();
    auto pasteboard = std::make_shared<X11Pasteboard>([sink] { return sink->limits.maximumImageBytes; });
    ASSERT_TRUE(pasteboard->isConnected());
    ClipboardCoordinator coordinator(ClipboardCoordinator::Dependencies{pasteboard,
                                                                        std::make_shared<FakeWindowServer>(), scheduler,
                                                                        clock, std::make_shared<PosixFileSystem>()},
                                     "local.tavrilune", [](DiagnosticLogLevel, std::string_view) {});
    coordinator.configure(sink);
    // Renders run where they are asked for; their answers wait for the executor.
    CollagePanelModel model(CollagePanelModel::Dependencies{
        *state, coordinator, std::make_shared<PosixFileSystem>(), std::make_shared<FakeFileDialogs>(),
        std::make_shared<FakeColorDialogs>(), scheduler, clock, Calendar("UTC"), executor,
        [](std::function<void()> job) { job(); },
        CollageImageSource{[](const QString&) { return std::optional<ImagePixelSize>(); },
                           [](const QString&, int) { return QImage(); }}});
    model.setSelectedTemplateID("16x9-4");
    model.setExportScale(CollageExportScale::x1);

    // Qt takes the clipboard only once its event loop has seen the latest owner's time.
    ASSERT_TRUE(processEventsUntil([&] {
        model.copyCollage();
        executor->drain();
        return model.statusMessage() == "已复制到剪贴板（1920 × 1080）";
    }));

    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-o", "-t", "image/png"});
    ASSERT_TRUE(processEventsUntil([&] { return xclip.state() == QProcess::NotRunning; }));
    const QByteArray png = xclip.readAllStandardOutput();
    const QImage image = QImage::fromData(png, "PNG");
    EXPECT_EQ(image.size(), QSize(1920, 1080));
    EXPECT_TRUE(image.hasAlphaChannel());
}

} // namespace
} // namespace tavrilune

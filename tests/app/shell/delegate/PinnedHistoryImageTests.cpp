#include <QImage>
#include <gtest/gtest.h>

#include "DelegateTestSupport.h"
#include "app/capture/pins/HistoryPinSupport.h"
#include "app/capture/pins/ScreenshotPinBoard.h"
#include "tests/app/capture/pins/FakePinWindows.h"

namespace tavrilune::testing {
namespace {

// The launched program with the real pin board and record pinning; only the pin windows
// are records.
class PinnedHistoryImageTest : public DelegateTest {
protected:
    PinnedHistoryImageTest() {
        desktop->screenList = {PanelScreen{1, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 1},
                               PanelScreen{2, {1440, 0, 1920, 1080}, {1440, 0, 1920, 1040}, 2}};
        auto board = std::make_shared<ScreenshotPinBoard>(
            ScreenshotPinBoard::Dependencies{desktop, std::make_shared<FakePanelWindowSystem>(), windows.factory()});
        pinBoardService = board;
        recordPinningService = std::make_shared<HistoryPinSupport>(board, desktop);
        launch();
    }

    FakePinWindows windows;
};

TEST_F(PinnedHistoryImageTest, AnImageRecordOpensUnderThePointerOnItsScreenAndHoldsBackAnUpdateWhileOpen) {
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    copyImage(image);
    ASSERT_EQ(state->records().front().kind, ClipboardKind::image);
    desktop->pointer = {2000, 300};
    QuickActionBinding pinFirstImage;
    pinFirstImage.action = QuickAction::pin;
    pinFirstImage.source = QuickActionSource::image;
    pinFirstImage.position = 1;
    state->updateSettings([&](AppSettings& settings) { settings.quickActions = {pinFirstImage}; });
    delegate->performQuickAction(pinFirstImage);
    settle();

    ASSERT_EQ(windows.count(), 1u);
    const PinWindow::Content& content = windows[1].content;
    // Fitted into 520 points wide, centred on the pointer.
    EXPECT_EQ(content.contentSize, QSizeF(520, 400 * 520.0 / 600));
    EXPECT_DOUBLE_EQ(content.origin.x, 2000 - 260);
    EXPECT_DOUBLE_EQ(content.origin.y, 300 - 400 * 260.0 / 600);
    // At the second screen's scale 2 the picture keeps all its pixels; the first screen
    // would have taken it down to 520.
    EXPECT_EQ(content.image.size(), QSize(600, 400));
    EXPECT_TRUE(updates->isBusy());

    windows.requestClose(1);
    EXPECT_FALSE(updates->isBusy());
}

} // namespace
} // namespace tavrilune::testing

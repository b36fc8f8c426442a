#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QMenu>
#include <QPainter>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/capture/pins/PinnedScreenshotWindow.h"
#include "app/capture/pins/ScreenshotPinBoard.h"
#include "app/clipboard/ClipboardCoordinator.h"
#include "app/platform/QtScreens.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/platform/fake/ManualScheduler.h"
#include "app/platform/linux/X11Pasteboard.h"
#include "app/platform/linux/X11RootImage.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "core/capture/ScreenshotPinPolicy.h"
#include "core/support/fake/ManualClock.h"
#include "tests/app/clipboard/ClipboardTestSupport.h"
#include "tests/x11/CaptureSessionSupport.h"
#include "tests/x11/X11Windows.h"
#include "tests/x11/Xdotool.h"
#include "tests/x11/helper/PatternImage.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using x11::serverGeometry;
using x11::WindowBeneath;

QStringList at(QPoint point) { return {"mousemove", QString::number(point.x()), QString::number(point.y())}; }

// The root's windows bottom to top, as the window manager stacks them.
std::vector<xcb_window_t> stacking() {
    auto* c = x11::connection();
    const xcb_window_t root = XcbSupport::rootOfScreen(c, XcbSupport::defaultScreenNumber());
    const xcb_atom_t property = XcbSupport::internAtoms(c, {"_NET_CLIENT_LIST_STACKING"}).front();
    std::vector<xcb_window_t> result;
    for (std::uint32_t window :
         XcbSupport::cardinals(XcbSupport::awaitProperty(c, XcbSupport::requestProperty(c, root, property)))) {
        result.push_back(window);
    }
    return result;
}

// Those of `windows` that the window manager lists, in its stacking order.
std::vector<xcb_window_t> stackedOrder(const std::vector<xcb_window_t>& windows) {
    std::vector<xcb_window_t> result;
    for (xcb_window_t window : stacking()) {
        if (std::find(windows.begin(), windows.end(), window) != windows.end()) {
            result.push_back(window);
        }
    }
    return result;
}

QImage rootPixels(const QRect& rect) {
    auto* c = x11::connection();
    const xcb_window_t root = XcbSupport::rootOfScreen(c, XcbSupport::defaultScreenNumber());
    const DisplayGrab::Read read = readRootWithGetImage(
        c, root,
        RootRect{static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                 static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height())});
    return read.image.value_or(QImage()).convertToFormat(QImage::Format_RGB32);
}

// The pixels of `shown` that are neither `picture` nor `beneath`, give or take a step of
// rounding in each channel.
int mixedPixels(const QImage& shown, QColor picture, QColor beneath) {
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
               std::abs(a.blue() - b.blue()) <= 1;
    };
    int mixed = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor colour = shown.pixelColor(x, y);
            mixed += near(colour, picture) || near(colour, beneath) ? 0 : 1;
        }
    }
    return mixed;
}

bool samePixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// Counts the wheel turns that reach a widget, before the widget sees them.
class WheelCounter final : public QObject {
public:
    explicit WheelCounter(QWidget& widget) : widget_(widget) { widget_.installEventFilter(this); }
    ~WheelCounter() override { widget_.removeEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Wheel ? 1 : 0;
        return false;
    }

private:
    QWidget& widget_;
};

// The board of the program on the real display, with the clipboard written through the
// real coordinator. No compositing manager runs: margins are cut away.
class PinnedScreenshotX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)x11::application(); }

    PinnedScreenshotX11Test() {
        // Away from every pin, wherever the last test left it.
        xdotool(at({1900, 20}));
        pasteboard = std::make_shared<X11Pasteboard>([] { return std::size_t{64} << 20; });
        coordinator = std::make_shared<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{pasteboard, std::make_shared<FakeWindowServer>(), scheduler, clock,
                                               std::make_shared<PosixFileSystem>()},
            "local.tavrilune", [](DiagnosticLogLevel, std::string_view) {});
        coordinator->configure(sink);
        board = std::make_unique<ScreenshotPinBoard>(ScreenshotPinBoard::Dependencies{
            desktop, windowSystem, PinnedScreenshotWindow::factory({desktop, windowSystem, coordinator})});
    }

    ~PinnedScreenshotX11Test() override {
        board.reset();
        QCoreApplication::processEvents();
    }

    // Pins `image` at `size` points with the picture's top-left corner on root pixel
    // `topLeft`, and waits until it is on screen.
    PinnedScreenshotWindow& pinAt(const QImage& image, QSize size, QPoint topLeft) {
        const Point corner =
            QtScreens::geometry().toDesktop(Point{double(topLeft.x()), double(topLeft.y() + size.height())});
        const PanelPoint anchor{corner.x + size.width() / 2.0, corner.y + size.height() / 2.0};
        EXPECT_TRUE(board->pin(image, QSizeF(size), anchor, std::nullopt));
        PinnedScreenshotWindow& window = widgetOf(*board->pins().back());
        EXPECT_TRUE(processEventsUntil([&] {
            return window.windowHandle()->isExposed() &&
                   serverGeometry(window.winId()).topLeft() == topLeft - QPoint(10, 10);
        }));
        return window;
    }

    static PinnedScreenshotWindow& widgetOf(const PinWindow& pin) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == pin.toolkitWindow()) {
                return *qobject_cast<PinnedScreenshotWindow*>(widget);
            }
        }
        throw std::runtime_error("no window for the pin");
    }

    static xcb_window_t idOf(const QWidget& window) { return static_cast<xcb_window_t>(window.winId()); }
    static xcb_window_t idOf(const QWindow& window) { return static_cast<xcb_window_t>(window.winId()); }

    // Clicks the middle of the picture and waits until the pin holds the keyboard.
    static void clickPicture(PinnedScreenshotWindow& window) {
        const QPoint middle = serverGeometry(idOf(window)).center();
        xdotool(at(middle) << "click"
                           << "1");
        ASSERT_TRUE(processEventsUntil([&] { return window.isActiveWindow(); }));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<X11Pasteboard> pasteboard;
    std::shared_ptr<ClipboardCoordinator> coordinator;
    std::shared_ptr<XcbPanelWindowSystem> windowSystem = std::make_shared<XcbPanelWindowSystem>();
    std::shared_ptr<QtPanelDesktop> desktop = std::make_shared<QtPanelDesktop>();
    std::unique_ptr<ScreenshotPinBoard> board;
};

TEST_F(PinnedScreenshotX11Test, APinShowsItsPictureInAClearMarginThatClicksGoThrough) {
    WindowBeneath beneath(QRect(200, 200, 600, 400));
    ASSERT_TRUE(processEventsUntil([&] { return beneath.isExposed(); }));
    ASSERT_FALSE(windowSystem->hasCompositingManager());
    const QImage pattern = randomPattern(100, 60, 11);

    PinnedScreenshotWindow& first = pinAt(pattern, QSize(100, 60), QPoint(300, 300));
    EXPECT_EQ(serverGeometry(idOf(first)), QRect(290, 290, 120, 80));
    ASSERT_TRUE(processEventsUntil([&] { return samePixels(rootPixels(QRect(300, 300, 100, 60)), pattern); }));

    PinnedScreenshotWindow& second = pinAt(randomPattern(100, 60, 12), QSize(100, 60), QPoint(450, 300));
    const std::vector<const PinWindow*> order = board->pins();

    // The margin left of the first picture belongs to the window beneath.
    xdotool(at({294, 330}) << "click"
                           << "1");
    ASSERT_TRUE(processEventsUntil([&] { return beneath.presses == 1; }));
    EXPECT_FALSE(first.isDragging());
    EXPECT_EQ(board->pins(), order);
    EXPECT_EQ(serverGeometry(idOf(first)), QRect(290, 290, 120, 80));

    // A click on the picture brings the pin up, for the board and the window manager.
    clickPicture(first);
    EXPECT_THAT(board->pins(), ElementsAre(order[1], order[0]));
    EXPECT_TRUE(processEventsUntil([&] {
        return stackedOrder({idOf(first), idOf(second)}) == std::vector<xcb_window_t>{idOf(second), idOf(first)};
    }));
    EXPECT_EQ(beneath.presses, 1);
}

// Without a compositing manager a clear pixel of a window shows black: a picture with
// rounded corners is cut to its shape, so that its corners show what lies beneath.
TEST_F(PinnedScreenshotX11Test, ARoundedPictureShowsTheDesktopInItsCornersWithoutACompositingManager) {
    WindowBeneath beneath(QRect(200, 200, 600, 400));
    ASSERT_TRUE(processEventsUntil([&] { return beneath.isExposed(); }));
    ASSERT_FALSE(windowSystem->hasCompositingManager());
    const QColor fill(200, 40, 40);
    QImage rounded(120, 80, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    {
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(0, 0, 120, 80), 24, 24);
    }

    PinnedScreenshotWindow& pin = pinAt(rounded, QSize(120, 80), QPoint(300, 300));
    ASSERT_TRUE(processEventsUntil([&] { return rootPixels(QRect(300, 300, 120, 80)).pixelColor(60, 40) == fill; }));
    const QImage shown = rootPixels(QRect(300, 300, 120, 80));
    for (const QPoint corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 79), QPoint(119, 79), QPoint(4, 4)}) {
        EXPECT_EQ(shown.pixelColor(corner), QColor(Qt::darkGray)) << corner.x() << ", " << corner.y();
    }
    // The picture's edges away from the corners are its own.
    EXPECT_EQ(shown.pixelColor(60, 0), fill);
    EXPECT_EQ(shown.pixelColor(0, 40), fill);
    // The rim too: each pixel is the picture's or the desktop's, none a partly clear one
    // drawn over black.
    EXPECT_EQ(mixedPixels(shown, fill, QColor(Qt::darkGray)), 0);

    // So it stays when the picture is scaled: once the last of three wheel steps has reached
    // the server and the picture is painted at that size.
    clickPicture(pin);
    WheelCounter wheels(pin);
    xdotool({"click", "--repeat", "3", "--delay", "40", "5"});
    const auto scaled = [&] {
        return wheels.count >= 3 && pin.geometry().width() > 140 && serverGeometry(idOf(pin)) == pin.geometry();
    };
    ASSERT_TRUE(processEventsUntil(scaled)) << wheels.count << " wheel steps, " << pin.geometry().width() << " wide";
    // The hover border aside.
    xdotool(at({1900, 20}));
    ASSERT_TRUE(processEventsUntil([&] { return !pin.isEmphasized(); }));
    const QRect picture = serverGeometry(idOf(pin)).adjusted(10, 10, -10, -10);
    int mixed = -1;
    const auto paintedWhole = [&] {
        const QImage shownScaled = rootPixels(picture);
        mixed = mixedPixels(shownScaled, fill, QColor(Qt::darkGray));
        return shownScaled.pixelColor(picture.width() / 2, picture.height() / 2) == fill && mixed == 0;
    };
    EXPECT_TRUE(processEventsUntil(paintedWhole))
        << mixed << " mixed in " << picture.width() << "x" << picture.height();
}

TEST_F(PinnedScreenshotX11Test, DraggingMovesThePinByThePointersTravel) {
    PinnedScreenshotWindow& pin = pinAt(randomPattern(100, 60, 3), QSize(100, 60), QPoint(700, 500));
    xdotool(at({750, 530}) << "mousedown"
                           << "1");
    ASSERT_TRUE(processEventsUntil([&] { return pin.isDragging(); }));
    EXPECT_TRUE(pin.isEmphasized());
    EXPECT_FALSE(pin.closeButton().isVisible());

    xdotool(at({820, 580}));
    xdotool(at({930, 655}) << "mouseup"
                           << "1");
    ASSERT_TRUE(processEventsUntil([&] { return !pin.isDragging(); }));
    EXPECT_TRUE(processEventsUntil([&] { return serverGeometry(idOf(pin)) == QRect(870, 615, 120, 80); }))
        << serverGeometry(idOf(pin)).x() << "," << serverGeometry(idOf(pin)).y();
    // Released over the picture: the look of a pointer resting on it, once the server has
    // told the moved window that the pointer is inside.
    EXPECT_TRUE(processEventsUntil([&] { return pin.isEmphasized(); }));
    EXPECT_TRUE(processEventsUntil([&] { return pin.closeButton().alpha() == 1.0; }))
        << pin.closeButton().alpha() << " " << pin.isEmphasized() << " " << pin.closeButton().isVisible();
}

TEST_F(PinnedScreenshotX11Test, TheWheelZoomsTheFocusedPinWithinItsBoundsAndADoubleClickRestoresIt) {
    PinnedScreenshotWindow& pin = pinAt(randomPattern(100, 100, 5), QSize(100, 100), QPoint(600, 400));
    const QPoint middle(650, 450);
    const auto sizeIs = [&](int side) {
        return processEventsUntil([&] { return serverGeometry(idOf(pin)).size() == QSize(side, side); });
    };

    // Not yet clicked: the wheel reaches the pin and changes nothing.
    WheelCounter wheels(pin);
    xdotool(at(middle) << "click"
                       << "4");
    ASSERT_TRUE(processEventsUntil([&] { return wheels.count > 0; }));
    EXPECT_EQ(pin.zoomScale(), 1.0);

    clickPicture(pin);
    xdotool({"click", "--repeat", "2", "--delay", "40", "5"});
    EXPECT_TRUE(processEventsUntil([&] { return serverGeometry(idOf(pin)).width() > 120; }));
    xdotool({"click", "--repeat", "25", "--delay", "20", "4"});
    EXPECT_TRUE(sizeIs(55)) << serverGeometry(idOf(pin)).width();
    EXPECT_EQ(pin.zoomScale(), ScreenshotPinPolicy::minimumZoom);

    xdotool({"click", "--repeat", "30", "--delay", "20", "5"});
    EXPECT_TRUE(sizeIs(420)) << serverGeometry(idOf(pin)).width();
    EXPECT_EQ(pin.zoomScale(), ScreenshotPinPolicy::maximumZoom);

    xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
    EXPECT_TRUE(sizeIs(120)) << serverGeometry(idOf(pin)).width();
    EXPECT_EQ(pin.zoomScale(), 1.0);
    // Around the same centre, give or take the rounding of each step to whole pixels.
    const QPoint shift = serverGeometry(idOf(pin)).topLeft() - QPoint(590, 390);
    EXPECT_LE(shift.manhattanLength(), 2) << shift.x() << "," << shift.y();
}

TEST_F(PinnedScreenshotX11Test, EscapeClosesOnlyTheFocusedPinAndPassesOtherWindowsBy) {
    PinnedScreenshotWindow& first = pinAt(randomPattern(80, 80, 1), QSize(80, 80), QPoint(300, 300));
    pinAt(randomPattern(80, 80, 2), QSize(80, 80), QPoint(500, 300));
    clickPicture(first);

    xdotool({"key", "Escape"});
    ASSERT_TRUE(processEventsUntil([&] { return board->pins().size() == 1; }));
    PinnedScreenshotWindow& second = widgetOf(*board->pins().front());
    EXPECT_TRUE(second.isVisible());

    WindowBeneath other(QRect(100, 600, 300, 200));
    ASSERT_TRUE(processEventsUntil([&] { return other.isExposed(); }));
    other.requestActivate();
    ASSERT_TRUE(processEventsUntil([&] { return other.isActive(); }));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(processEventsUntil([&] { return other.escapes == 1; }));
    EXPECT_EQ(board->pins().size(), 1u);
}

TEST_F(PinnedScreenshotX11Test, TheMenuClosesThePinOrCopiesItsPixelsOutsideTheHistory) {
    const QImage pattern = randomPattern(90, 70, 9);
    PinnedScreenshotWindow& pin = pinAt(pattern, QSize(90, 70), QPoint(300, 300));

    xdotool(at({340, 330}) << "click"
                           << "3");
    QMenu* menu = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->isVisible();
    }));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("关闭图钉"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("复制图片"));

    const QPoint copyItem = menu->mapToGlobal(menu->actionGeometry(menu->actions()[1]).center());
    xdotool(at(copyItem) << "click"
                         << "1");
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::activePopupWidget() == nullptr; }));

    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    ASSERT_TRUE(processEventsUntil([&] { return xclip.state() == QProcess::NotRunning; }));
    QImage copied;
    ASSERT_TRUE(copied.loadFromData(xclip.readAllStandardOutput(), "PNG"));
    EXPECT_TRUE(samePixels(copied, pin.image()));

    coordinator->poll();
    scheduler->runReady();
    EXPECT_THAT(sink->insertions, IsEmpty());

    xdotool(at({340, 330}) << "click"
                           << "3");
    ASSERT_TRUE(processEventsUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->isVisible();
    }));
    const QPoint closeItem = menu->mapToGlobal(menu->actionGeometry(menu->actions()[0]).center());
    xdotool(at(closeItem) << "click"
                          << "1");
    ASSERT_TRUE(processEventsUntil([&] { return !board->hasPins(); }));
}

TEST_F(PinnedScreenshotX11Test, PinsStayAboveTheFocusedCaptureOverlayInTheirOrderAndAfterIt) {
    PinnedScreenshotWindow& first = pinAt(randomPattern(80, 80, 1), QSize(80, 80), QPoint(300, 300));
    PinnedScreenshotWindow& second = pinAt(randomPattern(80, 80, 2), QSize(80, 80), QPoint(360, 330));

    auto session = std::make_unique<RealCaptureSession>();
    session->panel().setMappingObserver([this](std::optional<PanelWindowSystem::NativeWindow> overlay) {
        if (overlay) {
            board->overlayMapped(*overlay);
        } else {
            board->overlayUnmapped();
        }
    });
    session->open();
    const auto overlay = static_cast<xcb_window_t>(session->panel().window()->winId());
    ASSERT_TRUE(processEventsUntil([&] { return session->panel().window()->isActive(); }));
    const auto ordered = [](std::vector<xcb_window_t> windows) {
        return processEventsUntil([&] { return stackedOrder(windows) == windows; });
    };
    EXPECT_TRUE(ordered({overlay, idOf(first), idOf(second)}));

    PinnedScreenshotWindow& third = pinAt(randomPattern(80, 80, 3), QSize(80, 80), QPoint(420, 360));
    EXPECT_TRUE(ordered({overlay, idOf(first), idOf(second), idOf(third)}));

    session.reset();
    WindowBeneath normal(QRect(250, 250, 400, 300));
    ASSERT_TRUE(processEventsUntil([&] { return normal.isExposed(); }));
    normal.requestActivate();
    ASSERT_TRUE(processEventsUntil([&] { return normal.isActive(); }));
    EXPECT_TRUE(ordered({idOf(normal), idOf(first), idOf(second), idOf(third)}));
}

} // namespace
} // namespace tavrilune::testing

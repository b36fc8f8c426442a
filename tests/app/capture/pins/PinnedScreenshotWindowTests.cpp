#include "app/capture/pins/PinnedScreenshotWindow.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/ThemedMenu.h"
#include "app/platform/fake/FakePanelWindowSystem.h"
#include "tests/app/panels/framework/PanelTestSupport.h"
#include "tests/support/TestRenders.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;
using PixelRect = PanelWindowSystem::PixelRect;

QImage stripes(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int x = 0; x < size.width(); x += 20) {
        painter.fillRect(x, 0, 10, size.height(), QColor(40, 90, 160));
        painter.fillRect(x + 10, 0, 10, size.height(), QColor(230, 230, 220));
    }
    return image;
}

// The window's pixels over a white page, as a person would see them.
QImage onWhite(QWidget& window) {
    const QImage pixels = window.grab().toImage();
    QImage page(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter(&page).drawImage(0, 0, pixels);
    return page;
}

// Stripes with a clear rim two pixels wide all round, as a picture with rounded or
// shadowed edges has.
QImage clearRimmed(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).drawImage(QPoint(2, 2), stripes(size - QSize(4, 4)));
    return image;
}

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

class PinnedScreenshotWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<PinnedScreenshotWindow> make(QSizeF contentSize) { return make(stripes(contentSize.toSize())); }

    std::unique_ptr<PinnedScreenshotWindow> make(const QImage& picture) {
        const QSizeF contentSize = picture.size();
        auto window =
            std::make_unique<PinnedScreenshotWindow>(PinWindow::Content{picture, contentSize, PanelPoint{200, 200}},
                                                     PinnedScreenshotWindow::Services{desktop, windowSystem, nullptr});
        window->setOnActivated([this] { ++activations; });
        return window;
    }

    static void send(QWidget& window, QEvent::Type type, QPointF local, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF global = window.mapToGlobal(local);
        if (type == QEvent::Enter) {
            QEnterEvent enter(local, local, global);
            QCoreApplication::sendEvent(&window, &enter);
            return;
        }
        if (type == QEvent::Leave) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&window, &leave);
            return;
        }
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }

    std::shared_ptr<test::FakePanelDesktop> desktop = std::make_shared<test::FakePanelDesktop>();
    std::shared_ptr<FakePanelWindowSystem> windowSystem = std::make_shared<FakePanelWindowSystem>();
    int activations = 0;
};

TEST_F(PinnedScreenshotWindowTest, OnlyThePictureTakesInputAndWithoutACompositorOnlyItShows) {
    const auto window = make(QSizeF(100, 60));
    EXPECT_EQ(window->size(), QSize(120, 80));
    EXPECT_EQ(window->imageRect(), QRectF(10, 10, 100, 60));
    EXPECT_THAT(windowSystem->inputRegions[window->winId()].value(), ElementsAre(PixelRect{10, 10, 100, 60}));
    EXPECT_THAT(windowSystem->preparedDrawers, ElementsAre(window->winId()));
    EXPECT_TRUE(window->mask().isEmpty());
    EXPECT_EQ(window->closeButton().geometry(), QRect(86, 14, 20, 20));
    EXPECT_EQ(window->closeButton().accessibleName(), QStringLiteral("关闭"));

    windowSystem->compositing = false;
    const auto opaque = make(QSizeF(100, 60));
    EXPECT_EQ(opaque->mask(), QRegion(10, 10, 100, 60));

    // A press on the margin is not the pin's.
    send(*window, QEvent::MouseButtonPress, {4, 30});
    EXPECT_FALSE(window->isDragging());
    EXPECT_EQ(activations, 0);
}

TEST_F(PinnedScreenshotWindowTest, TheBorderAndCloseButtonFollowThePointerButNotDuringADrag) {
    const auto window = make(QSizeF(160, 100));
    testing::keepRender(onWhite(*window), QStringLiteral("pin-resting"));

    send(*window, QEvent::Enter, {60, 50});
    EXPECT_TRUE(window->isEmphasized());
    EXPECT_TRUE(window->closeButton().isVisibleTo(window.get()));
    EXPECT_EQ(window->cursor().shape(), Qt::OpenHandCursor);

    send(*window, QEvent::MouseButtonPress, {60, 50});
    EXPECT_TRUE(window->isDragging());
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(windowSystem->activations.size(), 1u);
    EXPECT_EQ(window->closeButton().alpha(), 0);
    EXPECT_FALSE(window->closeButton().isVisibleTo(window.get()));
    EXPECT_EQ(window->cursor().shape(), Qt::ClosedHandCursor);
    testing::keepRender(onWhite(*window), QStringLiteral("pin-dragging"));

    send(*window, QEvent::Leave, {});
    EXPECT_TRUE(window->isEmphasized()) << "the drag keeps its look";
    EXPECT_EQ(window->cursor().shape(), Qt::ClosedHandCursor);

    // Released beside the picture: the resting look.
    send(*window, QEvent::MouseButtonRelease, {175, 50});
    EXPECT_FALSE(window->isDragging());
    EXPECT_FALSE(window->isEmphasized());
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

    send(*window, QEvent::Enter, {60, 50});
    auto* fade = window->closeButton().findChild<QVariantAnimation*>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 100);
    fade->setCurrentTime(fade->duration());
    EXPECT_EQ(window->closeButton().alpha(), 1.0);
    testing::keepRender(onWhite(*window), QStringLiteral("pin-hovering"));
}

// The border runs unbroken round all four corners, and without a compositing manager
// the window's shape keeps every one of its pixels, a picture with a clear rim too.
TEST_F(PinnedScreenshotWindowTest, TheHoverBorderIsWholeAtEveryCornerWithAndWithoutACompositor) {
    const QColor accent = PanelDesign::toQColor(PanelTheme::current().palette.accent);
    struct Case {
        const char* name;
        bool compositing;
        QImage picture;
    };
    const Case cases[] = {
        {"compositor", true, stripes({160, 100})},
        {"no compositor", false, stripes({160, 100})},
        {"no compositor clear rim", false, clearRimmed({160, 100})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windowSystem->compositing = c.compositing;
        const auto window = make(c.picture);
        send(*window, QEvent::Enter, {60, 50});
        ASSERT_TRUE(window->isEmphasized());
        QImage shown = onWhite(*window);
        if (!c.compositing) {
            // Only the shape reaches the screen; what lies outside it is the desktop's.
            QPainter painter(&shown);
            painter.setClipRegion(QRegion(shown.rect()).subtracted(window->mask()));
            painter.fillRect(shown.rect(), Qt::white);
        }
        testing::keepRender(shown, QStringLiteral("pin-border-") + QString::fromLatin1(c.name).replace(' ', '-'));
        const QRect image = window->imageRect().toRect();
        const QPoint corners[] = {image.topLeft(), image.topRight(), image.bottomLeft(), image.bottomRight()};
        for (const QPoint& corner : corners) {
            const int dx = corner.x() == image.left() ? 1 : -1;
            const int dy = corner.y() == image.top() ? 1 : -1;
            // The corner pixel, its neighbour on the diagonal and one along each edge.
            for (const QPoint& step : {QPoint(0, 0), QPoint(dx, dy), QPoint(dx, 0), QPoint(0, dy)}) {
                const QPoint pixel = corner + step;
                SCOPED_TRACE(::testing::Message() << pixel.x() << "," << pixel.y());
                EXPECT_LT(distance(shown.pixelColor(pixel), accent), 40)
                    << shown.pixelColor(pixel).name().toStdString();
            }
        }
        send(*window, QEvent::Leave, {});
        if (!c.compositing && c.picture.pixelColor(0, 0).alpha() == 0) {
            EXPECT_FALSE(window->mask().contains(image.topLeft())) << "at rest the clear rim is cut away again";
        }
    }
}

// The pin's menu is the program's menu: the record menu's item height and padding.
TEST_F(PinnedScreenshotWindowTest, TheMenuHasTheProgramsMenuItems) {
    const auto window = make(QSizeF(160, 100));
    send(*window, QEvent::MouseButtonPress, {60, 50}, Qt::RightButton);
    auto* menu = window->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->style(), &ThemedMenu::style());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("关闭图钉"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("复制图片"));
    for (QAction* action : menu->actions()) {
        EXPECT_EQ(menu->actionGeometry(action).height(), ThemedMenu::kItemHeight);
    }
    testing::keepRender(menu->grab().toImage(), QStringLiteral("pin-menu"));
    menu->close();
}

} // namespace
} // namespace tavrilune

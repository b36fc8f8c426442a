// The shapes the X server keeps for a clothesline drawer's window, in the forms the
// display tests compare.
#pragma once

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cmath>
#include <memory>
#include <vector>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QRegion>

#include "app/panels/framework/ClotheslineHitRegion.h"
#include "app/panels/framework/FloatingPanelController.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "app/platform/linux/XcbSupport.h"
#include "tests/app/panels/clothesline/ClotheslinePanelTestSupport.h"
#include "tests/x11/X11Windows.h"

namespace tavrilune::testing {

using Pixels = std::vector<QRect>;

using x11::area;
using x11::shapeRectangles;

// The regions as the window's pixels, rounded outward (the scale is 1 here).
inline Pixels devicePixels(const std::vector<ClotheslineHitRegion>& regions) {
    Pixels pixels;
    for (const ClotheslineHitRegion& region : regions) {
        const int left = static_cast<int>(std::floor(region.rect.left()));
        const int top = static_cast<int>(std::floor(region.rect.top()));
        pixels.emplace_back(left, top, static_cast<int>(std::ceil(region.rect.right())) - left,
                            static_cast<int>(std::ceil(region.rect.bottom())) - top);
    }
    return pixels;
}

// A clothesline panel in a real drawer window over the private X server.
class ClotheslineDrawerX11Fixture : public ClotheslinePanelFixture {
protected:
    static void SetUpTestSuite() {
        x11::application();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ClotheslineHitRegions::registerQmlTypes();
    }

    void makeDrawer() {
        drawer = FloatingPanelController::create("复制历史", QSize(1920, 324), PanelPresentation::historyClothesline(),
                                                 PanelBackgroundStyle::clear,
                                                 {nullptr,
                                                  std::make_shared<FakeSystemAccessibility>(),
                                                  nullptr,
                                                  std::make_shared<XcbPanelWindowSystem>(),
                                                  {},
                                                  nullptr,
                                                  [](const std::string&) {}});
    }

    // Shows `content` in the drawer and waits until its rail and capsule are collected.
    void show(QQuickItem* shown) {
        content = shown;
        ASSERT_TRUE(content);
        panel = content->property("panel").value<ClotheslinePanelController*>();
        drawer->setClickThroughContent(content, store);
        drawer->show(std::nullopt, false);
        ASSERT_TRUE(x11::processUntil([&] { return window()->isExposed() && store.regions().size() == 2; }));
        settle();
    }

    void TearDown() override {
        drawer.reset();
        QCoreApplication::processEvents();
    }

    QWindow* window() { return drawer->window().qtWindow(); }
    Pixels shape(xcb_shape_kind_t kind) { return shapeRectangles(static_cast<xcb_window_t>(window()->winId()), kind); }

    QQmlEngine engine;
    ClotheslineHitRegionStore store;
    std::unique_ptr<FloatingPanelController> drawer;
    QQuickItem* content = nullptr;
    ClotheslinePanelController* panel = nullptr;
};

} // namespace tavrilune::testing

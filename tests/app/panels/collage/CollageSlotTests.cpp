#include <string>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QMetaType>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QWheelEvent>
#include <QtQml/qqml.h>
#include <gtest/gtest.h>

#include "app/panels/collage/CollageSlotCell.h"
#include "app/panels/design/AppToolTip.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "tests/app/panels/collage/CollagePanelTestSupport.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

using test::item;

// A cell of 100 × 100 holding a 100 × 50 picture, recording what it asks for.
class CollageSlotCellTest : public ::testing::Test {
protected:
    CollageSlotCellTest() {
        cell.setSize(QSizeF(100, 100));
        QImage picture(100, 50, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        cell.setImage(picture);
        QObject::connect(&cell, &CollageSlotCell::selectRequested, [this] { ++selections; });
        QObject::connect(&cell, &CollageSlotCell::placementRequested, [this](double zoom, double x, double y) {
            asked.push_back(CollageImagePlacement(zoom, x, y));
            cell.setZoom(zoom);
            cell.setOffsetX(x);
            cell.setOffsetY(y);
        });
    }

    CollageSlotCell cell;
    int selections = 0;
    std::vector<CollageImagePlacement> asked;
};

TEST_F(CollageSlotCellTest, PanFollowsThePointerAcrossTheTravelAndSelectsOnceAtItsStart) {
    cell.pan(QPointF(25, 0));
    EXPECT_EQ(asked.back(), CollageImagePlacement(1, 0.5, 0)) << "the travel is (200 - 100) / 2";
    cell.pan(QPointF(80, 40));
    EXPECT_EQ(asked.back(), CollageImagePlacement(1, 1, 0)) << "held at the edge; no vertical travel";
    EXPECT_EQ(selections, 1);
    cell.endPan();
    cell.pan(QPointF(-50, 0));
    EXPECT_EQ(asked.back(), CollageImagePlacement(1, 0, 0)) << "a new pan starts where the last one ended";
    EXPECT_EQ(selections, 2);
}

TEST_F(CollageSlotCellTest, WheelAndPinchZoomWithinTheirBounds) {
    cell.wheel(1);
    EXPECT_EQ(asked.back().zoom, 1.08);
    cell.wheel(-0.5);
    EXPECT_DOUBLE_EQ(asked.back().zoom, 1);
    EXPECT_EQ(selections, 2) << "every wheel report selects";

    cell.setZoom(10);
    cell.pinch(1.5);
    EXPECT_EQ(asked.back().zoom, 10);
    cell.pinch(0.005);
    EXPECT_EQ(asked.back().zoom, 0.1) << "a magnification below 0.01 counts as 0.01";
    EXPECT_EQ(selections, 3) << "a pinch selects once";
}

TEST_F(CollageSlotCellTest, OutlineFollowsTheCellsState) {
    struct Case {
        const char* name;
        bool hasImage;
        bool hovering;
        bool selected;
        double width;
        bool dashed;
    };
    for (const Case& c :
         {Case{"image at rest", true, false, false, 0, false}, Case{"empty at rest", false, false, false, 1, true},
          Case{"empty hovered", false, true, false, 1.5, true}, Case{"empty selected", false, false, true, 2.5, false},
          Case{"image hovered", true, true, false, 1.5, false}}) {
        SCOPED_TRACE(c.name);
        CollageSlotCell plain;
        if (c.hasImage) {
            plain.setImage(QImage(4, 4, QImage::Format_ARGB32));
        }
        plain.setHovering(c.hovering);
        plain.setSelected(c.selected);
        EXPECT_EQ(plain.selectionStrokeWidth(), c.width);
        EXPECT_EQ(plain.isOutlineDashed(), c.dashed);
    }
}

// Slots of the whole panel in an offscreen window: 1x1-4 in a 1100 × 720 window, whose
// canvas cells are about 285 points square. Animations end at once.
class CollageSlotViewTest : public testing::CollageViewFixture {
protected:
    test::ThemeUnderTest theme{AppTheme::ink};

    CollageSlotViewTest() {
        showView();
        test::parkPointer();
    }

    QQuickItem* slot(int id) { return item(*root, ("slot-" + std::to_string(id)).c_str()); }
    // Items and handlers of a slot.
    QQuickItem* part(int id, const char* name) { return item(*slot(id), name); }
    QPointF centre(int id) { return test::rectOf(*slot(id)).center(); }
    void hover(int id) {
        test::moveMouse(window, centre(id));
        settleView();
    }
};

QColor accent(double opacity) { return PanelDesign::toQColor(PanelTheme::current().palette.accent.opacity(opacity)); }

TEST_F(CollageSlotViewTest, EmptySlotIsSelectedByATapAndLitUnderThePointerButNeverPanned) {
    test::click(window, centre(2));
    EXPECT_EQ(panel->selectedSlotID(), 2);
    hover(1);
    auto* cell = qobject_cast<CollageSlotCell*>(part(1, "slotCell"));
    EXPECT_EQ(cell->selectionStrokeWidth(), 1.5);
    EXPECT_EQ(part(1, "emptyPlaceholder")->property("color").value<QColor>().rgba(), accent(0.06).rgba());
    EXPECT_FALSE(test::child(*slot(1), "imagePan")->property("enabled").toBool());
    EXPECT_FALSE(test::child(*slot(1), "imagePinch")->property("enabled").toBool());
    EXPECT_FALSE(part(1, "slotWheelCatcher")->isVisible());
}

TEST_F(CollageSlotViewTest, MissingImageCanStillBeRemoved) {
    panel->assign(CollageSlotImage{std::nullopt, (folder.path() / "gone.png").string()}, 0);
    panel->selectSlot(-1);
    hover(0);
    EXPECT_TRUE(part(0, "removeButton")->property("shown").toBool());
    EXPECT_FALSE(part(0, "swapHandle")->property("shown").toBool()) << "only a loaded image can be swapped";
    EXPECT_EQ(part(0, "placeholderCaption")->property("text").toString(), QStringLiteral("图片缺失"));
    test::click(window, test::rectOf(*part(0, "removeButton")).center());
    EXPECT_TRUE(panel->slotImages().empty());
}

TEST_F(CollageSlotViewTest, SwapHandleNeedsAnImageAndNoSpace) {
    panel->assign(CollageSlotImage{std::nullopt, testing::writePNG(folder.path() / "a.png", Qt::blue)}, 0);
    panel->selectSlot(1);
    settleView();
    EXPECT_FALSE(part(1, "swapHandle")->property("shown").toBool()) << "an empty selected slot";
    panel->selectSlot(0);
    EXPECT_TRUE(part(0, "swapHandle")->property("shown").toBool());
    panel->setSpacePressed(true);
    EXPECT_FALSE(part(0, "swapHandle")->property("shown").toBool());
    EXPECT_FALSE(slot(0)->isEnabled()) << "no pointer input while Space is held";
}

// A press, moves in steps and a release of the left button, as a hand drags.
void drag(QQuickWindow& window, QPointF from, QPointF by) {
    const auto send = [&window](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, window.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    };
    test::movePointer(window, from);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step) {
        send(QEvent::MouseMove, from + by * step / kSteps, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
}

void wheelUp(QQuickWindow& window, QPointF at) {
    QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &event);
}

// The gestures of a filled slot and of the canvas as the pointer makes them, through the
// views' own calls into the model (a call with arguments of the wrong types fails the test).
TEST_F(CollageSlotViewTest, PointerGesturesPanAndZoomTheImageAndWithSpaceMoveThePreview) {
    // Twice as wide as high in a square slot: it overhangs by half the slot's width.
    panel->assign(CollageSlotImage{std::nullopt, testing::writePNG(folder.path() / "wide.png", Qt::blue, 80, 40)}, 2);
    panel->selectSlot(-1);
    settleView();
    const double side = slot(2)->width();

    drag(window, centre(2), QPointF(side / 8, side / 8));
    settleView();
    const CollageImagePlacement panned = panel->slotPlacements().at(2);
    EXPECT_NEAR(panned.offsetX, 0.25, 0.02) << "an eighth of the slot is a quarter of the half-slot overhang";
    EXPECT_EQ(panned.offsetY, 0) << "no overhang up and down";
    EXPECT_EQ(panel->selectedSlotID(), 2);

    wheelUp(window, centre(2));
    settleView();
    EXPECT_EQ(panel->slotPlacements().at(2).zoom, 1.08);

    panel->setSpacePressed(true);
    settleView();
    drag(window, centre(2), QPointF(40, -24));
    settleView();
    EXPECT_EQ(panel->viewportOffset(), QPointF(40, -24));
    EXPECT_EQ(panel->slotPlacements().at(2).zoom, 1.08) << "the slots take nothing while Space is held";
    EXPECT_NEAR(panel->slotPlacements().at(2).offsetX, panned.offsetX, 1e-9);
}

TEST_F(CollageSlotViewTest, TheTooltipOfARemovedImageGivesWayToTheEmptySlots) {
    panel->assign(CollageSlotImage{std::nullopt, testing::writePNG(folder.path() / "a.png", Qt::blue)}, 0);
    settleView();
    hover(0);
    QObject* tip = test::toolTipOf(*slot(0));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->property("text").toString(), QStringLiteral("拖动调整位置，捏合或滚轮缩放"));

    // Removed while the pointer rests on it, before or after the tooltip's delay.
    panel->removeImage(0);
    settleView();
    EXPECT_EQ(tip->property("text").toString(), QStringLiteral("点击左侧图片填入，或从文件管理器拖入图片"));
    if (tip->property("shown").toBool()) {
        EXPECT_EQ(ToolTipWindow::shared().text(), QStringLiteral("点击左侧图片填入，或从文件管理器拖入图片"));
    }
}

TEST_F(CollageSlotViewTest, PlaceholderGrowsWithItsSlot) {
    struct Case {
        double side;
        double badge;
        bool caption;
    };
    for (const Case& c : {Case{60, 24, false}, Case{80, 32, true}}) {
        SCOPED_TRACE(c.side);
        QQmlComponent component(&engine);
        component.setData("import Tavrilune.Collage\nCollageSlotView {}", QUrl(QStringLiteral("qrc:/tests/Slot.qml")));
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("panel"), QVariant::fromValue(panel)}, {QStringLiteral("slotID"), 2}})));
        ASSERT_TRUE(view) << component.errorString().toStdString();
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(c.side, c.side));
        settleView();
        EXPECT_EQ(item(*view, "placeholderBadge")->width(), c.badge);
        EXPECT_EQ(item(*view, "placeholderCaption")->isVisible(), c.caption);
        EXPECT_EQ(item(*view, "placeholderCaption")->property("text").toString(), QStringLiteral("格子 3"));
    }
}

TEST_F(CollageSlotViewTest, EmptySlotIsOutlinedInDashesAndAnImageSlotNotAtAll) {
    panel->assign(CollageSlotImage{std::nullopt, testing::writePNG(folder.path() / "a.png", Qt::blue)}, 0);
    panel->selectSlot(-1);
    const QImage frame = grab();
    // Along the top edge of each slot, a little in from its corners.
    const auto edge = [&](int id) {
        const QRectF rect = test::rectOf(*slot(id));
        std::vector<QColor> colours;
        for (int x = static_cast<int>(rect.left()) + 12; x < static_cast<int>(rect.left()) + 60; ++x) {
            colours.push_back(frame.pixelColor(x, static_cast<int>(rect.top())));
        }
        return colours;
    };
    const std::vector<QColor> empty = edge(1);
    const auto distinct = [](const std::vector<QColor>& colours) {
        int changes = 0;
        for (std::size_t i = 1; i < colours.size(); ++i) {
            changes += test::distance(colours[i], colours[i - 1]) > 30 ? 1 : 0;
        }
        return changes;
    };
    EXPECT_GE(distinct(empty), 8) << "dashes of 5 and gaps of 4 along 48 points";
    EXPECT_EQ(distinct(edge(0)), 0) << "the image reaches the edge unoutlined";
}

} // namespace
} // namespace tavrilune

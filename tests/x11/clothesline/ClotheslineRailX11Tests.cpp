// The clothesline's rail in a real drawer on the private X server, moved with the arrow
// keys as a user moves it: the card the screen marks as selected is the selected one.

#include <cstdlib>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QScreen>
#include <QStringList>
#include <QTimer>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "tests/app/panels/history/RailCardPictures.h"
#include "tests/x11/QuickItems.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/Xdotool.h"
#include "tests/x11/clothesline/ClotheslineDrawerSupport.h"

namespace tavrilune::testing {
namespace {

using x11::processUntil;

// A hanging card in view: the place it shows, and what the screen shows of its peg.
struct ShownSlot {
    int index = -1;
    bool pegIsAccent = false;
};

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

class ClotheslineRailX11Test : public ClotheslineDrawerX11Fixture {
protected:
    void SetUp() override {
        makeDrawer();
        showFirstPage(textRecords(300));
        show(ClotheslinePanelContent::make(engine, dependencies(), clotheslineCallbacks(), drop()));
        // The whole history is in the window: no press meets the end of a page still coming.
        (void)state->loadMoreHistoryPage();
        settle();
        ASSERT_EQ(panel->model()->displayedItems().size(), 300u);
        // The panel's timers (the cards' swings, the toolbar's) and the store's answers
        // run as the program runs them, with the time that passes.
        running.start();
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [this] {
            scheduler->advance(static_cast<double>(running.restart()) / 1000);
            settle();
        });
        ticks.start();
        state->raiseHistoryPresentationID();
        window()->requestActivate();
        ASSERT_TRUE(processUntil([&] { return window()->isActive(); })) << "the drawer never took the keyboard";
    }

    void TearDown() override {
        ticks.stop();
        ClotheslineDrawerX11Fixture::TearDown();
    }

    QQuickItem& list() { return *namedItem(*content, "railList"); }

    void keys(const QString& key, int count) {
        QStringList arguments{"key", "--delay", "10"};
        for (int press = 0; press < count; ++press) {
            arguments << key;
        }
        xdotoolLive(arguments);
    }

    // The rail has reached the selection and stands still, and a frame of it is on screen.
    void waitForRest(int selected) {
        QObject& scroll = *content->findChild<QObject*>(QStringLiteral("railScroll"));
        ASSERT_TRUE(processUntil([&] {
            settle();
            const auto& items = panel->model()->displayedItems();
            return static_cast<std::size_t>(selected) < items.size() &&
                   panel->model()->selectedItemID() == items[static_cast<std::size_t>(selected)].id() &&
                   !scroll.property("isMoving").toBool() && !list().property("moving").toBool();
        })) << "the selection never reached card "
            << selected;
        ASSERT_TRUE(x11::frameReachesScreen(*qobject_cast<QQuickWindow*>(window())));
    }

    // Every card wholly in view, with the colour its peg has on the screen: the accent
    // marks the selected card, the wood every other.
    std::vector<ShownSlot> shownSlots() {
        const QColor accent = PanelDesign::toQColor(PanelTheme::current().palette.accent);
        const QColor wood = QColor::fromRgbF(0.91f, 0.76f, 0.54f);
        const QImage screen = window()->screen()->grabWindow(0).toImage();
        const QRectF view(list().mapToScene(QPointF(0, 0)), list().size());
        std::vector<ShownSlot> shown;
        const int count = list().property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem* slot = nullptr;
            QMetaObject::invokeMethod(&list(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, slot), Q_ARG(int, index));
            QQuickItem* card = slot != nullptr ? namedItem(*slot, "hangingCard") : nullptr;
            if (card == nullptr || !slot->isVisible()) {
                continue;
            }
            const QRectF rect(slot->mapToScene(QPointF(0, 0)), slot->size());
            if (!view.contains(rect)) {
                continue;
            }
            // Beside the peg's slit and below its spring, near where the card hangs.
            const QPointF onPeg = card->mapToScene(QPointF(card->width() / 2 - 3, 11));
            const QPoint pixel = window()->mapToGlobal(onPeg.toPoint());
            const QColor seen = screen.pixelColor(pixel);
            shown.push_back({index, distance(seen, accent) < distance(seen, wood)});
        }
        return shown;
    }

    QTimer ticks;
    QElapsedTimer running;

    void expectOnlyTheSelectionMarked(int selected, const char* after) {
        SCOPED_TRACE(after);
        waitForRest(selected);
        const std::vector<ShownSlot> shown = shownSlots();
        ASSERT_GE(shown.size(), 5u);
        bool selectionShown = false;
        for (const ShownSlot& slot : shown) {
            EXPECT_EQ(slot.pegIsAccent, slot.index == selected) << "card " << slot.index;
            selectionShown = selectionShown || slot.index == selected;
        }
        EXPECT_TRUE(selectionShown);
    }
};

TEST_F(ClotheslineRailX11Test, OnlyTheSelectedCardIsMarkedAfterFastRunsOfArrowKeys) {
    keys("Right", 200);
    expectOnlyTheSelectionMarked(200, "200 presses of Right at 100 a second");
    keys("Left", 60);
    expectOnlyTheSelectionMarked(140, "then 60 presses of Left");
    keys("Right", 37);
    expectOnlyTheSelectionMarked(177, "then 37 presses of Right");
}

// A record favourited and unfavourited twice while its card hangs in view: the picture
// the rail keeps of the card shows the star come and go with it.
TEST_F(ClotheslineRailX11Test, ACardsPictureTakesInItsRecordsStarAsItComesAndGoes) {
    keys("Right", 3);
    waitForRest(3);
    constexpr int target = 5;
    QQuickItem* slot = nullptr;
    QMetaObject::invokeMethod(&list(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, slot), Q_ARG(int, target));
    ASSERT_NE(slot, nullptr);
    QQuickItem& star = *namedItem(*slot, "favoriteStar");
    const QColor card = PanelDesign::toQColor(PanelTheme::current().palette.bgElevated);
    // The pixels of the star's place (where it stood when last shown) that are not the
    // card's own colour.
    QRect onStar;
    const auto inked = [&] {
        if (star.isVisible()) {
            onStar = QRectF(star.mapToScene(QPointF(0, 0)), star.size()).toAlignedRect();
        }
        const QPoint at = window()->mapToGlobal(onStar.topLeft());
        const QImage shown =
            window()->screen()->grabWindow(0, at.x(), at.y(), onStar.width(), onStar.height()).toImage();
        int count = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                count += distance(shown.pixelColor(x, y), card) > 60 ? 1 : 0;
            }
        }
        return count;
    };
    for (const bool starred : {true, false, true, false}) {
        SCOPED_TRACE(starred ? "favourited" : "no longer a favourite");
        (void)state->toggleFavorite(*panel->model()->displayedItems().at(target).asRecord());
        ASSERT_TRUE(processUntil([&] { return star.isVisible() == starred; }));
        ASSERT_TRUE(x11::frameReachesScreen(*qobject_cast<QQuickWindow*>(window())));
        if (starred) {
            EXPECT_GE(inked(), 8);
        } else {
            EXPECT_LE(inked(), 1);
        }
    }
}

} // namespace
} // namespace tavrilune::testing

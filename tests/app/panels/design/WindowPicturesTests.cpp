#include <QCoreApplication>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "DesignTestSupport.h"
#include "app/panels/design/WindowPictures.h"

namespace tavrilune {
namespace {

// A painted piece that counts its paintings, 30 × 30 in the item named `parentName`.
class CountingPiece : public QQuickPaintedItem {
public:
    static void addTo(QQuickItem& root, const char* parentName) {
        auto* parent = root.findChild<QQuickItem*>(QString::fromLatin1(parentName));
        auto* piece = new CountingPiece;
        piece->setParent(parent);
        piece->setParentItem(parent);
        piece->setSize({30, 30});
    }

    void paint(QPainter* painter) override {
        ++paintings;
        painter->fillRect(boundingRect(), QColor(200, 40, 90));
    }
    static inline int paintings = 0;
};

// A panel's pieces: chrome with shadows, a counting piece, and the same inside a layer,
// as the history rail draws each card.
const QByteArray kScene = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    width: 320; height: 200
    color: "#7f7f7f"
    PanelBackground {
        x: 10; y: 10; width: 300; height: 180
        CardSurface { x: 20; y: 20; width: 110; height: 70 }
        Item { objectName: "plain"; x: 150; y: 30; width: 40; height: 40 }
        Item {
            objectName: "layered"
            x: 20; y: 100; width: 160; height: 70
            layer.enabled: true
            CardSurface { x: 10; y: 5; width: 100; height: 60 }
        }
    }
}
)";

class WindowPicturesTests : public ::testing::Test {
protected:
    void SetUp() override { CountingPiece::paintings = 0; }
};

TEST_F(WindowPicturesTests, AHiddenWindowGivesUpItsPicturesAndShowsTheSameSceneAgain) {
    QImage shown;
    int paintedAtFirst = 0;
    int paintedAfterReshow = 0;
    const QImage again = test::render(kScene, {320, 200}, [&](QQuickWindow& window, QQuickItem& root) {
        CountingPiece::addTo(root, "plain");
        CountingPiece::addTo(root, "layered");
        WindowPictures::willShow(window);
        // A layer shows its picture from the frame after the one that made it.
        (void)window.grabWindow();
        shown = window.grabWindow();
        paintedAtFirst = CountingPiece::paintings;

        // Hidden and shown again without a release, nothing paints anew.
        window.hide();
        WindowPictures::willShow(window);
        window.show();
        (void)window.grabWindow();
        paintedAfterReshow = CountingPiece::paintings;

        window.hide();
        WindowPictures::giveUp(window);
        QCoreApplication::processEvents();
        WindowPictures::willShow(window);
        window.show();
        QCoreApplication::processEvents();
    });
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(paintedAtFirst, 2);
    EXPECT_EQ(paintedAfterReshow, 2);
    EXPECT_EQ(CountingPiece::paintings, 4);
    // Every piece is back, the ones inside the layer too.
    EXPECT_EQ(again, shown.convertToFormat(QImage::Format_ARGB32));
    test::keepRender(shown, QStringLiteral("window-pictures-before-release"));
    test::keepRender(again, QStringLiteral("window-pictures-after-release"));
}

TEST_F(WindowPicturesTests, AWindowThatNeverShowedIsLeftAlone) {
    QQuickWindow window;
    CountingPiece piece;
    piece.setSize({40, 40});
    piece.setParentItem(window.contentItem());

    WindowPictures::giveUp(window);
    WindowPictures::giveUp(window);

    EXPECT_EQ(CountingPiece::paintings, 0);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace tavrilune

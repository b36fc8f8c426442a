#include <QCoreApplication>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QSGNode>
#include <QtQml/qqml.h>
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

// A painted piece that marks the node holding its picture, so that a test can count the
// pictures the scene graph keeps.
class MarkedPiece : public QQuickPaintedItem {
public:
    void paint(QPainter* painter) override { painter->fillRect(boundingRect(), QColor(20, 120, 140)); }

    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override {
        QSGNode* node = QQuickPaintedItem::updatePaintNode(old, data);
        if (node != nullptr && node->childCount() == 0) {
            node->appendChildNode(new Marker);
        }
        return node;
    }

    struct Marker : QSGNode {
        Marker() { ++held; }
        ~Marker() override { --held; }
    };
    static inline int held = 0;
};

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

// The card rail's list makes the cards of records added while it was hidden as the
// window is laid out, which a grab does before it syncs.
TEST_F(WindowPicturesTests, DelegatesMadeWhileGivingUpGiveUpTheirPicturesToo) {
    qmlRegisterType<MarkedPiece>("WindowPicturesTest", 1, 0, "MarkedPiece");
    const QByteArray scene = R"(
import QtQuick
import WindowPicturesTest

ListView {
    width: 320; height: 40
    orientation: ListView.Horizontal
    model: ListModel { id: cards; ListElement { n: 0 } ListElement { n: 1 } }
    delegate: MarkedPiece { width: 30; height: 30 }
    function addThree() { for (let i = 2; i < 5; ++i) cards.append({ n: i }) }
}
)";
    int heldWhileShown = 0;
    int heldWhenGivenUp = 0;
    int heldWhenShownAgain = 0;
    const QImage again = test::render(scene, {320, 40}, [&](QQuickWindow& window, QQuickItem& list) {
        WindowPictures::willShow(window);
        (void)window.grabWindow();
        heldWhileShown = MarkedPiece::held;

        window.hide();
        QMetaObject::invokeMethod(&list, "addThree");
        WindowPictures::giveUp(window);
        heldWhenGivenUp = MarkedPiece::held;

        WindowPictures::willShow(window);
        window.show();
        (void)window.grabWindow();
        heldWhenShownAgain = MarkedPiece::held;
    });
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(heldWhileShown, 2);
    EXPECT_EQ(heldWhenGivenUp, 0);
    EXPECT_EQ(heldWhenShownAgain, 5);
    EXPECT_EQ(again.pixelColor(4 * 30 + 15, 15), QColor(20, 120, 140));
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

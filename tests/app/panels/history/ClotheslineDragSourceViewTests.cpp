#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/panels/history/ClotheslineDragSourceView.h"
#include "app/panels/history/HistoryDragSource.h"
#include "app/panels/history/HistoryMenuSource.h"
#include "tests/app/panels/design/DesignTestSupport.h"

namespace tavrilune {
namespace {

class CountingMenuSource final : public QObject, public HistoryMenuSource {
public:
    std::vector<QString> askedKeys;
    std::vector<HistoryMenuEntry> entries;

    std::vector<HistoryMenuEntry> contextMenuItems(const QString& key) override {
        askedKeys.push_back(key);
        return entries;
    }
};

// Two surfaces side by side on an offscreen window, each writing what it reports into
// one log. Every test starts an hour after the last one, so the press memory the
// surfaces share never pairs across tests.
class DragSourceSurfaceTest : public ::testing::Test {
protected:
    static constexpr const char* firstID = "00000000-0000-0000-0000-0000000000A1";
    static constexpr const char* secondID = "00000000-0000-0000-0000-0000000000A2";

    DragSourceSurfaceTest() {
        static qulonglong epoch = 1'000'000;
        epoch += 3'600'000;
        start_ = epoch;
        window_.resize(300, 200);
        first_ = surface(QStringLiteral("first"), QString::fromLatin1(firstID), 0);
        second_ = surface(QStringLiteral("second"), QString::fromLatin1(secondID), 150);
        window_.show();
    }

    ClotheslineDragSourceView* surface(const QString& name, const QString& id, double x) {
        auto* view = new ClotheslineDragSourceView(window_.contentItem());
        view->setPosition(QPointF(x, 0));
        view->setSize(QSizeF(100, 100));
        view->setClickID(id);
        view->setMenuKey(name);
        QObject::connect(view, &ClotheslineDragSourceView::pressChange, view,
                         [this, name](bool on) { log_.push_back(name + (on ? ":press" : ":release")); });
        QObject::connect(view, &ClotheslineDragSourceView::select, view, [this, name](quint32 flags) {
            log_.push_back(name + ":select " + QString::number(flags, 16));
        });
        QObject::connect(view, &ClotheslineDragSourceView::doubleTap, view,
                         [this, name] { log_.push_back(name + ":doubleTap"); });
        return view;
    }

    void send(QEvent::Type type, QPointF at, double milliseconds, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, at, window_.mapToGlobal(at), button, buttons, modifiers);
        event.setTimestamp(start_ + static_cast<qulonglong>(milliseconds));
        QCoreApplication::sendEvent(&window_, &event);
    }

    // A press and its release a few milliseconds later.
    void click(QPointF at, double milliseconds, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, at, milliseconds, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, at, milliseconds + 20, Qt::LeftButton, modifiers);
    }

    int doubleTaps() const {
        return static_cast<int>(
            std::count_if(log_.begin(), log_.end(), [](const QString& line) { return line.endsWith(":doubleTap"); }));
    }

    static double intervalMilliseconds() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

    qulonglong start_ = 0;
    QQuickWindow window_;
    ClotheslineDragSourceView* first_;
    ClotheslineDragSourceView* second_;
    std::vector<QString> log_;
};

TEST_F(DragSourceSurfaceTest, APressAloneSelectsBetweenPressFeedbackOnAndOff) {
    click({50, 50}, 0, Qt::ControlModifier);
    EXPECT_EQ(log_, (std::vector<QString>{"first:press", "first:select 100000", "first:release"}));
}

TEST_F(DragSourceSurfaceTest, TwoPressesPairOnlyWithinTheLongerIntervalAndSixPoints) {
    struct Case {
        const char* name;
        QPointF second;
        double delay;
        int doubleTaps;
    };
    // Far enough apart in time for the system's own count not to pair them, unless it
    // is the first row.
    const double late = std::max(intervalMilliseconds(), 500.0);
    const std::vector<Case> cases{
        {"at once, same place", {50, 50}, 100, 1}, {"6 points apart at the limit of the interval", {56, 50}, late, 1},
        {"6.1 points apart", {56.1, 50}, late, 0}, {"just after the interval", {50, 50}, late + 1, 0},
        {"on another item", {200, 50}, 100, 0},
    };
    double time = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        time += 10'000;
        click({50, 50}, time);
        click(c.second, time + c.delay);
        EXPECT_EQ(doubleTaps(), c.doubleTaps);
    }
}

TEST_F(DragSourceSurfaceTest, CtrlOrShiftNeverPairsAndClearsTheMemory) {
    click({50, 50}, 0);
    click({50, 50}, 600, Qt::ShiftModifier);
    click({50, 50}, 1200);
    EXPECT_EQ(doubleTaps(), 0) << "the shifted press forgot the first";

    click({50, 50}, 5000, Qt::ControlModifier);
    click({50, 50}, 5050, Qt::ControlModifier);
    EXPECT_EQ(doubleTaps(), 0) << "even within the system's interval";
}

TEST_F(DragSourceSurfaceTest, TheThirdPressOfATripleClickPairsOnlyThroughTheClickCount) {
    const double quick = intervalMilliseconds() / 4;
    click({50, 50}, 0);
    click({50, 50}, quick);
    click({50, 50}, 2 * quick);
    EXPECT_EQ(doubleTaps(), 2) << "the system counts three";

    log_.clear();
    // Past the system's interval but within half a second of the second press: the
    // pairing memory was spent on the double click.
    const double slow = intervalMilliseconds() + 1;
    ASSERT_LT(slow, 500) << "a system interval this long leaves no gap to test";
    click({50, 50}, 20'000);
    click({50, 50}, 20'000 + quick);
    click({50, 50}, 20'000 + quick + slow);
    EXPECT_EQ(doubleTaps(), 1);
}

TEST_F(DragSourceSurfaceTest, ARightPressAsksForItsMenuAndWithNoItemsDoesNothing) {
    CountingMenuSource source;
    first_->setMenuSource(&source);
    send(QEvent::MouseButtonPress, {50, 50}, 0, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {50, 50}, 20, Qt::RightButton);
    EXPECT_EQ(source.askedKeys, std::vector<QString>{"first"});
    EXPECT_TRUE(log_.empty()) << "no selection, no press feedback";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    source.entries.push_back(HistoryMenuEntry::action("移出", std::nullopt, [] {}));
    send(QEvent::MouseButtonPress, {50, 50}, 100, Qt::RightButton);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the menu is up";
    QApplication::activePopupWidget()->close();
    EXPECT_TRUE(log_.empty());
}

TEST_F(DragSourceSurfaceTest, AMoveWithTheButtonDownDoesNothing) {
    send(QEvent::MouseButtonPress, {50, 50}, 0);
    send(QEvent::MouseMove, {80, 50}, 30);
    send(QEvent::MouseButtonRelease, {80, 50}, 60);
    EXPECT_EQ(log_, (std::vector<QString>{"first:press", "first:select 0", "first:release"}));
}

} // namespace
} // namespace tavrilune

namespace tavrilune {
namespace {

// Writes each drag it is asked for into the surface test's log; `duringDrag` stands for
// what happens while a real drag runs.
class RecordingDragSource final : public QObject, public HistoryDragSource {
public:
    explicit RecordingDragSource(std::vector<QString>& log) : log_(log) {}

    std::function<void()> duringDrag;

    void dragMayStart(const QString& key) override { log_.push_back(key + ":mayDrag"); }
    void dragItem(const QString& key, QPointF position, double surfaceHeight) override {
        log_.push_back(
            QStringLiteral("%1:drag %2,%3 %4").arg(key).arg(position.x()).arg(position.y()).arg(surfaceHeight));
        if (duringDrag) {
            duringDrag();
        }
    }

private:
    std::vector<QString>& log_;
};

class DragSourceDragTest : public DragSourceSurfaceTest {
protected:
    DragSourceDragTest() {
        for (ClotheslineDragSourceView* view : {first_, second_}) {
            view->setDragSource(&source_);
            view->setDragKey(view->menuKey());
            QObject::connect(view, &ClotheslineDragSourceView::dragFinished, view,
                             [this, name = view->menuKey()] { log_.push_back(name + ":dragFinished"); });
        }
    }

    // The drag runs once the move is done with.
    void move(QPointF at, double milliseconds) {
        send(QEvent::MouseMove, at, milliseconds);
        QCoreApplication::processEvents();
    }

    RecordingDragSource source_{log_};
};

TEST_F(DragSourceDragTest, ADragStartsAtSixPointsOnceAPressAndTheReleaseAfterItPairsWithNothing) {
    send(QEvent::MouseButtonPress, {50, 50}, 0);
    move({55.9, 50}, 10);
    EXPECT_EQ(log_, (std::vector<QString>{"first:mayDrag", "first:press", "first:select 0"})) << "5.9 points";
    move({56, 50}, 20);
    move({80, 80}, 30);
    send(QEvent::MouseButtonRelease, {80, 80}, 40);
    EXPECT_EQ(log_, (std::vector<QString>{"first:mayDrag", "first:press", "first:select 0", "first:release",
                                          "first:drag 56,50 100", "first:dragFinished"}));

    log_.clear();
    click({50, 50}, 100);
    EXPECT_EQ(doubleTaps(), 0) << "the press that became a drag pairs with nothing";
}

TEST_F(DragSourceDragTest, ASurfaceThatMayNotDragKeepsItsPressFeedbackUntilTheRelease) {
    first_->setDragEnabled(false);
    send(QEvent::MouseButtonPress, {50, 50}, 0);
    move({90, 90}, 10);
    send(QEvent::MouseButtonRelease, {90, 90}, 20);
    EXPECT_EQ(log_, (std::vector<QString>{"first:press", "first:select 0", "first:release"}));
}

TEST_F(DragSourceDragTest, ASurfaceGoneDuringItsDragReportsNothingAfterIt) {
    source_.duringDrag = [this] {
        first_->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    send(QEvent::MouseButtonPress, {50, 50}, 0);
    move({70, 50}, 10);
    EXPECT_EQ(log_.back(), "first:drag 70,50 100") << "no dragFinished from a surface that went";
}

} // namespace
} // namespace tavrilune

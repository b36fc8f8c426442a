// A clothesline card dragged out of a real drawer with the pointer, onto another X
// client that takes drops, or let go where it started, or given up with Escape.

#include <xcb/shape.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>

#include <gtest/gtest.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/clipboard/PasteController.h"
#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/clothesline/ClotheslineDragState.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/platform/QtScreens.h"
#include "app/platform/linux/QtDragOut.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/platform/linux/X11KeySynthesizer.h"
#include "app/platform/linux/X11Pasteboard.h"
#include "app/platform/linux/X11WindowList.h"
#include "app/platform/linux/X11WindowServer.h"
#include "core/model/ClipboardHistoryLimits.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/fake/ManualExecutor.h"
#include "tests/support/ClipboardRecordFixture.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/clothesline/ClotheslineDrawerSupport.h"

namespace tavrilune::testing {
namespace {

using x11::processUntil;

QString output(const QStringList& arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// xdotool steps run one after another while the event loop goes on: a drag runs the
// loop of its own from the first step that moves far enough until the drop. The step
// {"lift"} holds the rest until `lift` is dragging, so that the lift takes its origin
// from where the pointer started the drag, not from a later step; the step {"call"}
// runs `onCall` there and then.
class PointerScript final : public QObject {
public:
    PointerScript(std::deque<QStringList> steps, ClotheslineDragState& lift, std::function<void()> onCall = {})
        : steps_(std::move(steps)), lift_(lift), onCall_(std::move(onCall)) {
        connect(&process_, &QProcess::finished, this, [this] { next(); });
        next();
    }
    bool isDone() const { return done_; }

private:
    void next() {
        if (steps_.empty()) {
            done_ = true;
            return;
        }
        if (steps_.front() == QStringList{"lift"}) {
            if (!lift_.isDragging()) {
                awaiting_ = connect(&lift_, &ClotheslineDragState::isDraggingChanged, this, [this] {
                    disconnect(awaiting_);
                    next();
                });
                return;
            }
            steps_.pop_front();
            next();
            return;
        }
        if (steps_.front() == QStringList{"call"}) {
            steps_.pop_front();
            onCall_();
            next();
            return;
        }
        process_.start("xdotool", steps_.front());
        steps_.pop_front();
    }

    std::deque<QStringList> steps_;
    ClotheslineDragState& lift_;
    std::function<void()> onCall_;
    QMetaObject::Connection awaiting_;
    QProcess process_;
    bool done_ = false;
};

QStringList moveTo(QPoint point) { return {"mousemove", QString::number(point.x()), QString::number(point.y())}; }

class ClotheslineDropX11Test : public ClotheslineDrawerX11Fixture {
protected:
    void SetUp() override {
        // Without motion, so that the lift's fade is whole at once.
        reduced.reduceMotionValue = true;
        PanelThemeController::shared().readAccessibility(reduced);
        makeDrawer();
        showFirstPage(records());
        ClotheslinePanelCallbacks extras = clotheslineCallbacks();
        extras.onDragWindowStateChange = [this](bool dragging) {
            drawer->setMouseEventSuspended(dragging);
            if (dragging) {
                // What the lift looks like once the panel has redrawn.
                QMetaObject::invokeMethod(
                    content,
                    [this] {
                        liftSeen = {layers()->opacity(), shape(XCB_SHAPE_SK_INPUT)};
                    },
                    Qt::QueuedConnection);
            }
        };
        ClotheslinePanelController::DropServices services = drop();
        services.dragOut = std::make_shared<QtDragOut>();
        services.windowList = std::make_shared<X11WindowList>();
        services.pointerLocation = [] {
            const Point point =
                QtScreens::geometry().pointerToDesktop(Point{double(QCursor::pos().x()), double(QCursor::pos().y())});
            return PanelPoint{point.x, point.y};
        };
        arrange(services);
        show(ClotheslinePanelContent::make(engine, dependencies(), std::move(extras), std::move(services)));
        panel->endIntroNow();
    }

    // The services as a test needs them beyond the real drag and window list.
    virtual void arrange(ClotheslinePanelController::DropServices&) {}
    virtual std::vector<ClipboardRecord> records() { return textRecords(4); }

    // Moves the peer's window titled `title` so that its top-left corner is at `corner`.
    static void place(const QString& title, QPoint corner) {
        QString found;
        ASSERT_TRUE(processUntil([&] {
            found = output({"search", "--onlyvisible", "--name", "^" + title + "$"});
            return !found.isEmpty();
        }));
        ASSERT_EQ(QProcess::execute("xdotool", {"windowmove", "--sync", found, QString::number(corner.x()),
                                                QString::number(corner.y())}),
                  0);
    }

    // The path of a drag that ends still over `point`: XDND wants a few moves there.
    std::vector<QPoint> pathTo(QPoint point) {
        std::vector<QPoint> path{QPoint(600, 600), point};
        for (int step = 1; step <= 6; ++step) {
            path.push_back(point + QPoint(step, step % 2));
        }
        return path;
    }

    void TearDown() override {
        ClotheslineDrawerX11Fixture::TearDown();
        PanelThemeController::shared().readAccessibility(FakeSystemAccessibility());
    }

    HistoryPanelViewModel& vm() { return *panel->model(); }
    QQuickItem* layers() {
        for (QQuickItem* child : content->childItems()) {
            if (child->objectName() == "clotheslineLayers") {
                return child;
            }
        }
        return nullptr;
    }
    // The middle of the card at `index` on the screen.
    QPoint card(int index) {
        return window()->mapToGlobal(
            QPoint(40 + 190 * index + 95,
                   static_cast<int>(ClotheslineLayout::toolbarZoneHeight + ClotheslineLayout::cardTop + 88)));
    }
    std::optional<std::string> banner() {
        return vm().feedback() ? std::optional(vm().feedback()->message()) : std::nullopt;
    }

    // Presses on the card, moves past the threshold and on along `path`, then lets go
    // (or `last` instead), waiting until the lift has ended.
    void dragAlong(int index, const std::vector<QPoint>& path, const QStringList& last = {"mouseup", "1"}) {
        std::deque<QStringList> steps{
            moveTo(card(index)), {"mousedown", "1"}, moveTo(card(index) + QPoint(10, 0)), {"lift"}};
        for (const QPoint& point : path) {
            steps.push_back(moveTo(point));
        }
        steps.push_back(last);
        if (last.front() != "mouseup") {
            steps.push_back({"mouseup", "1"});
        }
        PointerScript script(std::move(steps), *panel->dragState());
        ASSERT_TRUE(processUntil([&] {
            return script.isDone() && !panel->dragState()->isDragging() && vm().feedback();
        })) << "the drag never ended";
        settle();
    }

    FakeSystemAccessibility reduced;
    std::pair<double, Pixels> liftSeen{1, {}};
};

TEST_F(ClotheslineDropX11Test, ATargetThatTakesTheDropGetsTheTextAndTheRecordIdAndNothingIsPasted) {
    std::unique_ptr<PeerProcess> target = startClipboardPeer({"--drop-target"});
    place("clipboard_peer drop", QPoint(300, 200));
    dragAlong(1, pathTo(QPoint(400, 300)));
    EXPECT_TRUE(target->waitForLine("dropped:text 2")) << target->lines().join('\n').toStdString();
    EXPECT_TRUE(target->waitForLine("record-id:" + QString::fromStdString(uuid(2).uuidString()).toUpper()));
    EXPECT_EQ(banner(), "已拖放到目标应用");
    EXPECT_TRUE(keys->pastes.empty());
    EXPECT_DOUBLE_EQ(liftSeen.first, 0.25) << "the panel faded while the card was lifted";
    EXPECT_TRUE(liftSeen.second.empty()) << "and took no pointer";
    // The banner of the drop has joined the regions by then.
    EXPECT_TRUE(processUntil([&] {
        return layers()->opacity() == 1 && area(shape(XCB_SHAPE_SK_INPUT)) == area(devicePixels(store.regions()));
    })) << "both come back after the lift";
}

TEST_F(ClotheslineDropX11Test, EscapeOrADropBackWhereItStartedCancelsTheDrag) {
    dragAlong(0, {QPoint(900, 300), QPoint(910, 310)}, {"key", "Escape"});
    EXPECT_EQ(banner(), "已取消拖放");

    vm().dismissBanner();
    dragAlong(2, {card(2) + QPoint(20, 0), card(2) + QPoint(5, 0)});
    EXPECT_EQ(banner(), "已取消拖放") << "5 points from where it lifted";
    EXPECT_TRUE(keys->pastes.empty());
}

// A picture record whose preview is still to be decoded when its drag starts: the
// decodes wait until the test runs them.
class ClotheslineDragPictureX11Test : public ClotheslineDropX11Test {
protected:
    void SetUp() override {
        ImagePreviewCache::installShared(previews);
        ClotheslineDropX11Test::SetUp();
    }
    void TearDown() override {
        ClotheslineDropX11Test::TearDown();
        ImagePreviewCache::installShared(nullptr);
    }

    std::vector<ClipboardRecord> records() override {
        const std::filesystem::path picture = folder.path() / "picture.png";
        PosixFileSystem().writeAtomically(picture, "the bytes a target would get", 0600);
        // The newest, so the first card.
        std::vector<ClipboardRecord> shown{testing::recordFixture(uuid(9), ClipboardKind::image, "图片", std::nullopt,
                                                                  std::nullopt, picture.string(), std::nullopt,
                                                                  std::nullopt, std::nullopt, at(0))};
        for (const ClipboardRecord& record : textRecords(3)) {
            shown.push_back(record);
        }
        return shown;
    }

    // Where the screen shows the picture's red, below the drawer; empty when nowhere.
    static QRect redOnScreen() {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QRect found;
        for (int y = 400; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                if (screen.pixel(x, y) == qRgb(255, 0, 0)) {
                    found |= QRect(x, y, 1, 1);
                }
            }
        }
        return found;
    }

    std::deque<std::function<void()>> decodes;
    std::shared_ptr<ManualExecutor> decoded = std::make_shared<ManualExecutor>();
    std::shared_ptr<ImagePreviewCache> previews = std::make_shared<ImagePreviewCache>(
        decoded,
        [](const QString&, int) {
            QImage red(400, 200, QImage::Format_ARGB32_Premultiplied);
            red.fill(Qt::red);
            return red;
        },
        [this](std::function<void()> job) { decodes.push_back(std::move(job)); });
};

TEST_F(ClotheslineDragPictureX11Test, TheDragStartsWithTheBlockAndShowsThePictureOnceDecodedFollowingThePointer) {
    const QPoint first(700, 600);
    const QPoint second(801, 651);
    std::optional<QRect> before;
    std::optional<QRect> after;
    int calls = 0;
    PointerScript script({moveTo(card(0)),
                          {"mousedown", "1"},
                          moveTo(card(0) + QPoint(10, 0)),
                          {"lift"},
                          moveTo(first),
                          {"call"},
                          moveTo(second - QPoint(1, 1)),
                          moveTo(second),
                          {"call"},
                          {"key", "Escape"},
                          {"mouseup", "1"}},
                         *panel->dragState(), [&] {
                             if (calls++ == 0) {
                                 before = redOnScreen();
                                 while (!decodes.empty()) {
                                     std::function<void()> job = std::move(decodes.front());
                                     decodes.pop_front();
                                     job();
                                 }
                                 decoded->drain();
                             } else {
                                 after = redOnScreen();
                             }
                         });
    ASSERT_TRUE(processUntil([&] { return script.isDone() && !panel->dragState()->isDragging(); }))
        << "the drag never ended";
    ASSERT_TRUE(before && after);
    EXPECT_TRUE(before->isEmpty()) << "the block shows until the picture is decoded";
    // 400 × 200 shown at 240 × 120, its middle on the card's left edge, 24 points above
    // the card's bottom, which hangs 88 points below where the card was taken.
    EXPECT_EQ(after->size(), QSize(240, 120));
    EXPECT_NEAR(after->top(), second.y() + 176 - 24 - 88, 2);
    EXPECT_NEAR(after->center().x(), second.x() - 98, 12);
    EXPECT_EQ(banner(), "已取消拖放");
}

// The real paste path: this process serves the clipboard, and the keys go through XTEST.
class ClotheslinePasteX11Test : public ClotheslineDropX11Test {
protected:
    void arrange(ClotheslinePanelController::DropServices& services) override {
        auto server = std::make_shared<X11WindowServer>("local.tavrilune", std::make_shared<SystemClock>(),
                                                        DesktopEntryIndex::readInBackground({}));
        ASSERT_TRUE(server->isConnected());
        auto realScheduler = std::make_shared<QtScheduler>();
        coordinator = std::make_unique<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{
                std::make_shared<X11Pasteboard>([] { return ClipboardHistoryLimits::defaultImageBytes; }), server,
                realScheduler, std::make_shared<SystemClock>(), std::make_shared<PosixFileSystem>()},
            "local.tavrilune", [](DiagnosticLogLevel, std::string_view) {});
        services.windowServer = server;
        services.pasteController = std::make_shared<PasteController>(
            *coordinator,
            PasteController::Dependencies{server, std::make_shared<X11KeySynthesizer>(std::make_shared<SystemClock>()),
                                          realScheduler, std::make_shared<SystemClock>()},
            "local.tavrilune", [](DiagnosticLogLevel, std::string_view) {});
        services.ownProcess = static_cast<std::int32_t>(QCoreApplication::applicationPid());
    }

    void TearDown() override {
        ClotheslineDropX11Test::TearDown();
        coordinator.reset();
    }

    std::unique_ptr<ClipboardCoordinator> coordinator;
};

TEST_F(ClotheslinePasteX11Test, AFieldThatTakesNoDropsGetsTheTextPastedAndThePanelCloses) {
    std::unique_ptr<PeerProcess> field = startClipboardPeer({"--field", "--no-drops"});
    place("clipboard_peer field", QPoint(300, 200));
    dragAlong(3, pathTo(QPoint(450, 215)));
    EXPECT_TRUE(processUntil([&] { return banner() == "已粘贴到目标应用"; })) << banner().value_or("");
    EXPECT_TRUE(field->waitForLine("text:text 4")) << field->lines().join('\n').toStdString();
    EXPECT_EQ(closes, 1) << "the panel closes after the paste";
}

} // namespace
} // namespace tavrilune::testing

// The collage panel in a real window of the private X server: drags between programs
// and within the panel, and the wheel as the X server delivers it.

#include <memory>
#include <string>
#include <vector>

#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "tests/app/panels/collage/CollagePanelTestSupport.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/QuickItems.h"
#include "tests/x11/X11Application.h"

namespace tavrilune {
namespace {

using testing::processEventsUntil;

// The display's application has to exist before the panel's window.
struct DisplayFirst {
    DisplayFirst() { x11::application(); }
};

std::vector<ClipboardRecord> pictures(const std::filesystem::path& folder) {
    std::vector<ClipboardRecord> records;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (std::uint64_t n = 1; n <= 4; ++n) {
        records.push_back(testing::imageRecord(
            n, testing::writePNG(folder / ("picture-" + std::to_string(n) + ".png"), colours[n - 1], 80, 60)));
    }
    return records;
}

// A folder that lasts as long as the test program.
const std::filesystem::path& pictureFolder() {
    static const ::tavrilune::testing::TemporaryFolder folder;
    return folder.path();
}

class CollagePanelX11Test : public DisplayFirst, public testing::CollageViewFixture {
protected:
    CollagePanelX11Test() : CollageViewFixture(pictures(pictureFolder())) {
        showView();
        EXPECT_TRUE(x11::processUntil([&] { return window.isExposed(); }));
        activateWindow();
    }

    QString windowID() const { return QString::number(window.winId()); }
    QQuickItem& named(const QString& name) {
        QQuickItem* found = x11::itemNamed(*root, name);
        if (found == nullptr) {
            ADD_FAILURE() << "no item " << name.toStdString();
            std::abort();
        }
        return *found;
    }
    // The centre of the named item, in the window, as text for xdotool.
    QStringList at(const QString& name) {
        QQuickItem& item = named(name);
        const QPointF centre = item.mapRectToScene(QRectF(0, 0, item.width(), item.height())).center();
        return {QString::number(static_cast<int>(centre.x())), QString::number(static_cast<int>(centre.y()))};
    }

    // Runs xdotool while the event loop runs (a drag inside this program runs its own).
    bool xdotool(const QStringList& arguments) {
        QProcess process;
        process.start("xdotool", arguments);
        const bool finished = processEventsUntil([&] { return process.state() == QProcess::NotRunning; });
        settleView();
        return finished && process.exitCode() == 0;
    }

    // Presses in `from` and moves the pointer in steps to `to`, where it lets go.
    QStringList dragArguments(const QString& fromWindow, const QStringList& from, const QStringList& to) {
        return QStringList{"mousemove",
                           "--window",
                           fromWindow,
                           from[0],
                           from[1],
                           "mousedown",
                           "1",
                           "sleep",
                           "0.2",
                           "mousemove_relative",
                           "--",
                           "8",
                           "8",
                           "sleep",
                           "0.2",
                           "mousemove",
                           "--window",
                           windowID(),
                           to[0],
                           to[1],
                           "sleep",
                           "0.3",
                           "mousemove_relative",
                           "--",
                           "2",
                           "2",
                           "sleep",
                           "0.3",
                           "mouseup",
                           "1",
                           "sleep",
                           "0.2"};
    }
};

TEST_F(CollagePanelX11Test, ThumbnailDraggedOntoASlotFillsIt) {
    const QString thumbnail = QStringLiteral("thumbnail-") + QString::fromStdString(testing::uuid(3).uuidString());
    ASSERT_TRUE(xdotool(dragArguments(windowID(), at(thumbnail), at("slot-3"))));
    ASSERT_TRUE(processEventsUntil([&] { return panel->slotImages().contains(3); }));
    EXPECT_EQ(panel->slotImages().at(3).recordID, testing::uuid(3));
    EXPECT_EQ(panel->slotImages().size(), 1u);
}

TEST_F(CollagePanelX11Test, FilesDraggedFromAnotherProgramFillTheTargetThenTheFirstEmptySlot) {
    const std::string a = testing::writePNG(folder.path() / "a.png", Qt::magenta);
    const std::string b = testing::writePNG(folder.path() / "b.png", Qt::cyan);
    auto peer = testing::startClipboardPeer({"--drag-files", QString::fromStdString(a), QString::fromStdString(b)});
    QString peerWindow;
    for (const QString& line : peer->lines()) {
        if (line.startsWith("window:")) {
            peerWindow = line.mid(7);
        }
    }
    ASSERT_FALSE(peerWindow.isEmpty());
    ASSERT_TRUE(xdotool(dragArguments(peerWindow, {"60", "60"}, at("slot-1"))));
    ASSERT_TRUE(processEventsUntil([&] { return panel->slotImages().size() == 2; }));
    EXPECT_EQ(panel->slotImages().at(1).path, a);
    EXPECT_EQ(panel->slotImages().at(0).path, b);
    EXPECT_EQ(panel->selectedSlotID(), 1);
}

TEST_F(CollagePanelX11Test, ModifiedWheelZoomsThePreviewAndAPlainOneTheImageUnderIt) {
    panel->fillFromRecord(QString::fromStdString(testing::uuid(1).uuidString()));
    settleView();
    const QStringList slot = at("slot-0");
    const QPoint screen = window.mapToGlobal(QPoint(slot[0].toInt(), slot[1].toInt()));
    const QStringList over = {"mousemove", QString::number(screen.x()), QString::number(screen.y())};
    for (const char* modifier : {"alt", "ctrl"}) {
        SCOPED_TRACE(modifier);
        panel->resetViewport();
        ASSERT_TRUE(xdotool(over + QStringList{"keydown", modifier, "click", "4", "keyup", modifier}));
        EXPECT_TRUE(processEventsUntil(
            [&] { return named("zoomLabel").property("text").toString() == QStringLiteral("108%"); }));
        EXPECT_EQ(panel->slotPlacements().at(0), CollageImagePlacement::identity());
    }

    panel->resetViewport();
    ASSERT_TRUE(xdotool(over + QStringList{"click", "4"}));
    EXPECT_TRUE(processEventsUntil([&] { return panel->slotPlacements().at(0).zoom == 1.08; }));
    EXPECT_EQ(panel->viewportZoom(), 1) << "the preview stays";
}

} // namespace
} // namespace tavrilune

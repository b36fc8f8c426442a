#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMimeData>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/clothesline/ClotheslineDragSession.h"
#include "app/panels/clothesline/ClotheslineDropResolver.h"
#include "app/panels/history/FolderGridPopoverModel.h"
#include "app/panels/history/HistoryItemListModel.h"
#include "app/state/AppState.h"
#include "core/support/fake/ManualExecutor.h"
#include "tests/app/panels/clothesline/ClotheslinePanelTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ID = HistoryPanelItemID;

RunningApplication application(std::uint32_t window, std::int32_t process, std::string identifier) {
    return RunningApplication{window, process, identifier, identifier};
}

OnScreenWindow window(std::uint32_t id, std::int32_t process, PanelScreenFrame frame, bool ordinary = true,
                      double opacity = 1) {
    return OnScreenWindow{id, process, ordinary, frame, opacity};
}

// ---- Finding the application under a drop

class DropResolverTest : public ::testing::Test {
protected:
    static constexpr std::int32_t ownProcess = 4242;

    DropResolverTest() {
        server.applications = {
            {1, application(1, ownProcess, "local.tavrilune")}, {2, application(2, 200, "org.example.Faint")},
            {3, application(3, 300, "org.example.Dock")},       {4, application(4, 400, "org.example.Editor")},
            {5, application(5, 500, "org.example.Behind")},     {6, application(6, 600, "org.example.Elsewhere")},
            {7, application(7, 700, "local.tavrilune")}};
    }

    std::optional<std::string> resolved(PanelPoint point) {
        ClotheslineDropResolver resolver(list, server, ownProcess, std::string("local.tavrilune"));
        const std::optional<RunningApplication> found = resolver.application(point);
        return found ? found->bundleIdentifier : std::nullopt;
    }

    FakeWindowList list;
    FakeWindowServer server;
};

TEST_F(DropResolverTest, TheFrontmostVisibleOrdinaryWindowOfAnotherProgramUnderThePointWins) {
    const PanelScreenFrame everywhere{0, 0, 1000, 1000};
    list.windows = std::vector<OnScreenWindow>{
        window(1, ownProcess, everywhere),      // ours
        window(2, 200, everywhere, true, 0.05), // all but invisible
        window(3, 300, everywhere, false),      // a dock or a window kept above
        window(6, 600, {600, 600, 100, 100}),   // elsewhere
        window(7, 700, everywhere),             // another copy of this program
        window(4, 400, {0, 0, 500, 500}),
        window(5, 500, everywhere),
    };
    EXPECT_EQ(resolved({100, 100}), "org.example.Editor");
    EXPECT_EQ(resolved({500, 100}), "org.example.Behind") << "half-open: the right edge is outside";
    server.terminatedWindows.insert(5);
    EXPECT_EQ(resolved({700, 100}), std::nullopt) << "a window whose program ended";
}

TEST_F(DropResolverTest, WithoutAListedWindowTheHitTestAnswersUnlessItFindsThisProgram) {
    list.windows = std::vector<OnScreenWindow>{};
    list.windowUnderPoint = 6;
    EXPECT_EQ(resolved({10, 20}), "org.example.Elsewhere");
    EXPECT_THAT(list.hitTests, ElementsAre(PanelPoint{10, 20})) << "in the desktop space, unflipped";
    list.windowUnderPoint = 1;
    EXPECT_EQ(resolved({10, 20}), std::nullopt);
    list.windows = std::nullopt;
    list.windowUnderPoint = std::nullopt;
    EXPECT_EQ(resolved({10, 20}), std::nullopt);
}

// ---- Ending a lift

class ClotheslineDropTest : public ClotheslinePanelFixture {
protected:
    ClotheslineDropTest() {
        startClothesline(textRecords(4));
        windowServer->applications[9] = application(9, 900, "org.example.Editor");
    }

    ClotheslinePanelController& panel() { return *clothesline; }
    std::optional<std::string> banner() {
        return cm().feedback() ? std::optional(cm().feedback()->message()) : std::nullopt;
    }

    // Drags the card at `index` as the rail's surface would: the pointer 100 points into
    // a 176-point surface.
    void drag(std::size_t index) { ClotheslineDragSession::run(panel(), shownItem(index), QPointF(88, 100), 176); }

    void dropAt(PanelPoint point, bool accepted = false, bool escaped = false) {
        dragOut->result = DragOut::Result{accepted, escaped, point};
    }

    // `folder`'s popover open over the panel, its tiles dragged as the popover's surface
    // would: the pointer 50 points into a 112-point tile.
    std::unique_ptr<FolderGridPopoverModel> openPopover(const ClipboardGroup& folder) {
        cm().folderGrid().open(folder.id, ID::group(folder.id));
        const std::optional<ClipboardGroupSummary> summary = cm().folderGrid().summary();
        if (!summary) {
            return nullptr;
        }
        auto popover = std::make_unique<FolderGridPopoverModel>(cm().folderGrid(), *state, *summary);
        settle();
        EXPECT_EQ(popover->tileDragSource(), nullptr) << "a popover whose host takes no drags";
        popover->setTileDrag({{}, [this](const HistoryPanelItem& item, QPointF position, double height) {
                                  EXPECT_EQ(position, QPointF(40, 50));
                                  EXPECT_EQ(height, 112);
                                  panel().slotActions()->dragTile(item, position, height);
                              }});
        EXPECT_EQ(popover->tileDragSource(), popover.get());
        return popover;
    }
};

TEST_F(ClotheslineDropTest, EachWayADragEndsSaysSoAndEndsTheLift) {
    struct Case {
        const char* name;
        PanelPoint end;
        bool accepted;
        bool escaped;
        const char* banner;
    };
    const Case cases[] = {
        {"a target took it", {900, 900}, true, false, "已拖放到目标应用"},
        {"Escape, however far", {900, 900}, false, true, "已取消拖放"},
        {"dropped 5 points from the start", {505, 100}, false, false, "已取消拖放"},
        {"dropped with nothing under it", {500, 700}, false, false, "已复制到剪贴板"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        const std::size_t writes = pasteboard->writes.size();
        dropAt(c.end, c.accepted, c.escaped);
        drag(1);
        EXPECT_EQ(banner(), c.banner);
        EXPECT_FALSE(panel().dragState()->isDragging());
        EXPECT_THAT(events, ElementsAre("autoHide:1", "dragWindow:1", "dragWindow:0", "autoHide:0"));
        EXPECT_TRUE(keys->pastes.empty()) << "nothing is pasted";
        EXPECT_EQ(pasteboard->writes.size() > writes, std::string(c.banner) == "已复制到剪贴板")
            << "only the drop on nothing copies";
    }
}

TEST_F(ClotheslineDropTest, ADropOnAnotherProgramPastesIntoItWithTheBannerOfItsResult) {
    windowList->windows = std::vector<OnScreenWindow>{window(9, 900, {0, 0, 1920, 1080})};
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* banner;
        int closes;
    };
    const Case cases[] = {
        {"pasted", [] {}, "已粘贴到目标应用", 1},
        {"no XTEST", [this] { keys->trusted = false; }, "需要 X 服务器提供 XTEST 扩展才能粘贴到其他应用", 0},
        {"the target would not come forward", [this] { windowServer->refusesActivation = true; }, "已复制到剪贴板", 0},
        {"the clipboard refused the record", [this] { pasteboard->refusesWrites = true; },
         "无法复制到剪贴板：原始数据不可用，或文件已被移动或删除。", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys->trusted = true;
        windowServer->refusesActivation = false;
        pasteboard->refusesWrites = false;
        closes = 0;
        c.arrange();
        dropAt({300, 600});
        drag(2);
        if (!windowServer->refusesActivation) {
            windowServer->becomeActive(windowServer->applications[9]);
        }
        scheduler->advance(PasteController::activationTimeout + 0.1);
        EXPECT_EQ(banner(), c.banner);
        EXPECT_EQ(closes, c.closes);
    }
}

TEST_F(ClotheslineDropTest, WithNoProgramUnderTheDropTheFallbackTargetTakesThePaste) {
    fallbackTarget = windowServer->applications[9];
    makeClothesline();
    dropAt({300, 600});
    drag(0);
    windowServer->becomeActive(*fallbackTarget);
    ASSERT_EQ(keys->pastes.size(), 1u);
    EXPECT_EQ(keys->pastes.front().window, 9u);
    EXPECT_EQ(banner(), "已粘贴到目标应用");
}

TEST_F(ClotheslineDropTest, AFolderCardStartsNoDragAndARecordWithoutDataSaysWhy) {
    const std::optional<ClipboardGroup> folder = createFolder("工作", {uuid(1)});
    ASSERT_TRUE(folder);
    cm().setSelectedFilter(HistoryFilter::favorites);
    settle();
    ASSERT_TRUE(shownItem(0).asGroup());
    drag(0);
    EXPECT_TRUE(dragOut->drags.empty());
    EXPECT_FALSE(state->clipboardFeedback()) << "a folder has nothing to paste; it says nothing";

    const ClipboardRecord gone = testing::recordFixture(uuid(77), ClipboardKind::file, "a.txt", "/missing/a.txt");
    ClotheslineDragSession::run(panel(), HistoryPanelItem::record(gone), QPointF(88, 100), 176);
    EXPECT_TRUE(dragOut->drags.empty());
    ASSERT_TRUE(state->clipboardFeedback());
    EXPECT_EQ(state->clipboardFeedback()->message, ClotheslinePanelController::dragFailedMessage);
}

TEST_F(ClotheslineDropTest, AFoldersTileLeavesThroughTheSameDragAndTheFolderClosesAfterIt) {
    const std::optional<ClipboardGroup> folder = createFolder("工作", {uuid(3)});
    ASSERT_TRUE(folder);
    std::unique_ptr<FolderGridPopoverModel> popover = openPopover(*folder);
    ASSERT_TRUE(popover);
    events.clear();
    dropAt({900, 900}, true);
    popover->dragItem(itemKey(ID::member(folder->id, uuid(3))), QPointF(40, 50), 112);
    ASSERT_EQ(dragOut->drags.size(), 1u);
    EXPECT_EQ(dragOut->drags.front().data->text(), "text 3");
    EXPECT_EQ(banner(), "已拖放到目标应用");
    // The open folder holds the panel until it closes after the lift.
    EXPECT_THAT(events, ElementsAre("autoHide:1", "dragWindow:1", "dragWindow:0", "autoHide:1", "autoHide:0"));
    EXPECT_FALSE(cm().folderGrid().openFolderID());
}

TEST_F(ClotheslineDropTest, AFoldersTileThatCannotLeaveSaysWhyAndTheFolderStaysOpen) {
    const std::optional<ClipboardGroup> group = createFolder("工作", {uuid(3)});
    ASSERT_TRUE(group);
    std::unique_ptr<FolderGridPopoverModel> popover = openPopover(*group);
    ASSERT_TRUE(popover);
    events.clear();
    // A tile whose file went while the folder was open.
    const ClipboardRecord gone = testing::recordFixture(uuid(77), ClipboardKind::file, "a.txt", "/missing/a.txt");
    panel().slotActions()->dragTile(HistoryPanelItem::member(group->id, gone), QPointF(40, 50), 112);
    EXPECT_TRUE(dragOut->drags.empty());
    ASSERT_TRUE(state->clipboardFeedback());
    EXPECT_EQ(state->clipboardFeedback()->message, ClotheslinePanelController::dragFailedMessage);
    EXPECT_EQ(cm().folderGrid().openFolderID(), group->id);
    EXPECT_THAT(events, IsEmpty()) << "nothing was lifted";
}

TEST_F(ClotheslineDropTest, TheDragImageHangsBelowThePointerFromTheSurfacesLeftEdge) {
    pinImage = QImage(1000, 500, QImage::Format_ARGB32_Premultiplied);
    dropAt({900, 900}, true);
    drag(0);
    ASSERT_EQ(dragOut->drags.size(), 1u);
    const FakeDragOut::Started& started = dragOut->drags.front();
    EXPECT_EQ(started.image.size(), QSize(240, 120));
    // The image's corner stands at (-120, 176 - 24) in the surface.
    EXPECT_EQ(started.hotSpot, QPoint(88 + 120, 100 - 152));
    EXPECT_EQ(started.data->text(), "text 1");
    EXPECT_EQ(started.data->data("local.tavrilune.record-id"),
              QByteArray::fromStdString(uuid(1).uuidString()).toUpper());
}

TEST_F(ClotheslineDropTest, APictureNotYetDecodedStartsAsTheBlockAndTakesItsPlaceOnlyWhileTheDragRuns) {
    // Decodes wait until the test runs them, and hand a 400 × 200 picture back.
    std::vector<std::function<void()>> decodes;
    const auto decoded = std::make_shared<ManualExecutor>();
    // A finished decode may start a waiting one.
    const auto runDecodes = [&] {
        while (!decodes.empty()) {
            for (std::vector<std::function<void()>> jobs = std::exchange(decodes, {}); auto& job : jobs) {
                job();
            }
        }
        decoded->drain();
    };
    ImagePreviewCache::installShared(std::make_shared<ImagePreviewCache>(
        decoded, [](const QString&, int) { return QImage(400, 200, QImage::Format_ARGB32_Premultiplied); },
        [&](std::function<void()> job) { decodes.push_back(std::move(job)); }));
    std::vector<ClipboardRecord> records;
    for (const char* name : {"early.png", "late.png"}) {
        const std::filesystem::path picture = folder.path() / name;
        posix.writeAtomically(picture, "png bytes", 0600);
        records.push_back(testing::recordFixture(uuid(records.size() + 7), ClipboardKind::image, name, std::nullopt,
                                                 std::nullopt, picture.string()));
    }
    const auto dragPicture = [&](std::size_t index) {
        ClotheslineDragSession::run(panel(), HistoryPanelItem::record(records.at(index)), QPointF(88, 100), 176);
    };
    dropAt({900, 900}, true);

    // Decoded while the drag runs: the picture replaces the block under the pointer.
    dragOut->duringDrag = runDecodes;
    dragPicture(0);
    ASSERT_EQ(dragOut->drags.size(), 1u);
    EXPECT_EQ(dragOut->drags[0].image.size(), QSize(120, 60)) << "the block";
    ASSERT_EQ(dragOut->replacements.size(), 1u);
    EXPECT_EQ(dragOut->replacements[0].image.size(), QSize(240, 120));
    EXPECT_EQ(dragOut->replacements[0].hotSpot, QPoint(88 + 120, 100 - 152));

    // Decoded only after the drag: nothing is replaced, and the next drag starts with it.
    dragOut->duringDrag = nullptr;
    dragPicture(1);
    runDecodes();
    EXPECT_EQ(dragOut->replacements.size(), 1u);
    dragPicture(1);
    ASSERT_EQ(dragOut->drags.size(), 3u);
    EXPECT_EQ(dragOut->drags[2].image.size(), QSize(240, 120));
    EXPECT_TRUE(decodes.empty());
    ImagePreviewCache::installShared(nullptr);
}

// ---- A card or the panel that goes while its drag runs

TEST_F(ClotheslineDropTest, ALiftEndsEvenWhenTheCardsAreReplacedDuringTheDrag) {
    dropAt({900, 900}, true);
    dragOut->duringDrag = [this] {
        EXPECT_EQ(panel().dragState()->liftedItemID(), ID::record(uuid(2)));
        showFirstPage(textRecords(1));
        cm().setSearchText("text 1");
        scheduler->advance(1);
        settle();
    };
    drag(1);
    EXPECT_FALSE(panel().dragState()->isDragging());
    EXPECT_THAT(events, ElementsAre("autoHide:1", "dragWindow:1", "dragWindow:0", "autoHide:0"));
    EXPECT_EQ(banner(), "已拖放到目标应用");
}

TEST_F(ClotheslineDropTest, APanelGoneDuringTheDragIsToldNothingAtItsEnd) {
    dropAt({900, 900}, true);
    dragOut->duringDrag = [this] { clothesline.reset(); };
    drag(1);
    // Its disappearance ended the lift; the drag's end found nothing to tell.
    EXPECT_THAT(events, ElementsAre("autoHide:1", "dragWindow:1", "dragWindow:0", "autoHide:0"));
}

} // namespace
} // namespace tavrilune::testing

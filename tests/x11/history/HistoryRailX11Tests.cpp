// The card panel's rail in a real drawer along the bottom of the private X server's
// screen, over a real store, driven through the server with xdotool as a user drives it:
// after every kind of move each card the user sees shows the record the list holds at
// its place, in its items and in the pixels on the screen, and a click acts on that
// record.

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <gtest/gtest.h>

#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/framework/FloatingPanelController.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/panels/history/HistoryPanelContent.h"
#include "app/panels/history/HistoryPanelController.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "core/history/HistoryDeletion.h"
#include "core/model/PanelTexts.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "tests/app/panels/history/HistoryTestSupport.h"
#include "tests/app/panels/history/RailCardPictures.h"
#include "tests/x11/QuickItems.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/X11Windows.h"
#include "tests/x11/Xdotool.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using testing::FreshCard;
using testing::HeldCard;
using testing::RailSlot;
using x11::processUntil;

// A picture file of one colour, for the image record `n`: the card's picture shows it.
QColor pictureColour(std::uint64_t n) { return QColor::fromHsv(static_cast<int>(n * 37 % 360), 200, 220); }

std::string writePicture(const fs::path& folder, std::uint64_t n) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(pictureColour(n));
    const fs::path path = folder / fmt::format("picture-{:03}.png", n);
    image.save(QString::fromStdString(path.string()));
    return path.string();
}

ClipboardRecord imageRecord(std::uint64_t n, const std::string& path) {
    return testing::recordFixture(testing::uuid(n), ClipboardKind::image, "图片 64 × 48", std::nullopt, std::nullopt,
                                  path, std::nullopt, std::nullopt, std::nullopt, testing::at(-static_cast<double>(n)));
}

// The texts a user copied one after the other, "small history 01" first, so that the
// newest, "small history 30", leads the rail; some are links, some pictures, two are
// favourites.
std::vector<ClipboardRecord> smallHistory(const fs::path& pictures) {
    std::vector<ClipboardRecord> records;
    for (std::uint64_t n = 1; n <= 30; ++n) {
        const std::string name = fmt::format("small history {:02}", 31 - n);
        if (n % 9 == 0) {
            records.push_back(imageRecord(n, writePicture(pictures, n)));
            continue;
        }
        const bool isLink = n % 6 == 0;
        const std::string text = isLink ? fmt::format("https://example.com/{:02}", 31 - n) : name;
        records.push_back(testing::recordFixture(testing::uuid(n), isLink ? ClipboardKind::link : ClipboardKind::text,
                                                 text, text, isLink ? std::optional(text) : std::nullopt, std::nullopt,
                                                 std::nullopt, std::nullopt, std::nullopt,
                                                 testing::at(-static_cast<double>(n)), std::nullopt,
                                                 n == 4 || n == 17 ? std::optional(testing::at(-1)) : std::nullopt));
    }
    return records;
}

QString kindTitle(ClipboardKind kind) {
    switch (kind) {
    case ClipboardKind::text: return QStringLiteral("文本");
    case ClipboardKind::link: return QStringLiteral("链接");
    case ClipboardKind::image: return QStringLiteral("图片");
    case ClipboardKind::file: return QStringLiteral("文件");
    }
    return {};
}

QString itemText(QQuickItem& root, const char* name, const char* property = "text") {
    QQuickItem* item = testing::namedItem(root, name);
    return item != nullptr ? item->property(property).toString() : QString();
}

// The card panel in a drawer 1920 × 245 along the bottom of the screen, with motion as
// the desktop normally has it, the preview cache decoding on threads of its own and
// every paste recorded.
class HistoryRailX11Test : public testing::HistoryModelFixture {
protected:
    static void SetUpTestSuite() {
        x11::application();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    void SetUp() override {
        motion->reduceMotionValue = false;
        PanelThemeController::shared().readAccessibility(*motion);
        ImagePreviewCache::installShared(std::make_shared<ImagePreviewCache>(std::make_shared<QtMainExecutor>()));
        fs::create_directories(pictures);
    }

    void TearDown() override {
        drawer.reset();
        fresh.reset();
        QCoreApplication::processEvents();
        ImagePreviewCache::installShared(nullptr);
    }

    void open(const std::vector<ClipboardRecord>& records) {
        useSQLiteBackend(records);
        (void)state->refreshHistoryPage(std::nullopt);
        settle();
        build();
        showDrawer();
    }

    // The program started over a database that holds `records`: the store has its first
    // page, and the drawer is built but not shown.
    void launch(const std::vector<ClipboardRecord>& records) {
        {
            SQLiteDatabaseStore store(support / "database.sqlite3", support / "Images", support / "QRCodes", *files,
                                      *clock, *uuids);
            store.open();
            for (const ClipboardRecord& record : records) {
                (void)store.upsertRecord(record, ClipboardHistoryLimits::defaults());
            }
            store.close();
        }
        state->load();
        settle();
        build();
    }

    void build() {
        const auto windowSystem = std::make_shared<XcbPanelWindowSystem>();
        FloatingPanelController::Services services;
        services.accessibility = motion;
        services.windowSystem = windowSystem;
        services.log = [](const std::string&) {};
        drawer = FloatingPanelController::create("复制历史", QSize(1920, 245), PanelPresentation::historyDefault(),
                                                 PanelBackgroundStyle::clear, services);
        HistoryPanelController::Dependencies dependencies{
            *state, modelServices(), {}, {}, {windowSystem, std::make_shared<QtPanelDesktop>(), clock}};
        HistoryPanelController::Callbacks callbacks;
        callbacks.onPaste = [this](const ClipboardRecord& record) { pasted.push_back(record); };
        content = HistoryPanelContent::make(engine, std::move(dependencies), callbacks);
        ASSERT_NE(content, nullptr);
        panel = content->property("panel").value<HistoryPanelController*>();
        drawer->setContent(content, true);
        fresh = std::make_unique<FreshCard>(engine);
    }

    // As the history key shows it: a new presentation, the drawer up with the keyboard.
    void showDrawer() {
        state->raiseHistoryPresentationID();
        drawer->show(std::nullopt, false);
        QWindow* shown = window();
        ASSERT_TRUE(processUntil([&] { return shown->isExposed(); }));
        shown->requestActivate();
        ASSERT_TRUE(processUntil([&] { return shown->isActive(); })) << "the drawer never took the keyboard";
        waitForRest();
    }

    QWindow* window() { return drawer->window().qtWindow(); }
    HistoryPanelViewModel& model() { return *panel->model(); }
    QQuickItem& list() { return *testing::namedItem(*content, "railList"); }
    QObject& scroll() { return *content->findChild<QObject*>(QStringLiteral("railScroll")); }

    // The rail stands still, and the store has answered what it was asked.
    void waitForRest() {
        ASSERT_TRUE(processUntil([&] {
            settle();
            return !scroll().property("isMoving").toBool() && !list().property("moving").toBool() &&
                   !state->pendingHistoryQuery();
        }));
    }

    // Waits until every picture of a card in view has come, and says how long that took.
    qint64 waitForPictures() {
        QElapsedTimer elapsed;
        elapsed.start();
        const auto pending = [&] {
            for (const RailSlot& slot : testing::visibleSlots(list())) {
                QQuickItem* picture = testing::namedItem(*slot.card, "picture");
                if (picture != nullptr && !picture->property("isFinal").toBool()) {
                    return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(processUntil([&] { return !pending(); })) << "a card in view still waits for its picture";
        return elapsed.elapsed();
    }

    // What the screen shows of a part of the window.
    // Whether the server shows the window, where the window thinks it is.
    bool isOnScreen() {
        const xcb_window_t id = static_cast<xcb_window_t>(window()->winId());
        xcb_connection_t* c = x11::connection();
        const XcbSupport::Pointer<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
               x11::serverGeometry(id) == QRect(window()->mapToGlobal(QPoint()), window()->size());
    }

    QImage onScreen(const QRect& inWindow) {
        const QPoint at = window()->mapToGlobal(inWindow.topLeft());
        return window()->screen()->grabWindow(0, at.x(), at.y(), inWindow.width(), inWindow.height()).toImage();
    }

    // Every card in view, read from its items and from the screen, is the record the
    // list holds at its place; answers the cards.
    std::vector<RailSlot> expectEachCardIsItsRecord(const char* after) {
        SCOPED_TRACE(after);
        waitForRest();
        waitForPictures();
        // The frame of what the items now hold reaches the server.
        EXPECT_TRUE(x11::frameReachesScreen(*qobject_cast<QQuickWindow*>(window())));

        const std::vector<RailSlot> slots = testing::visibleSlots(list());
        EXPECT_FALSE(slots.empty());
        QRect feedbackBanner;
        if (QQuickItem* banner = testing::namedItem(*content, "feedbackBanner"); banner && banner->isVisible()) {
            feedbackBanner = QRectF(banner->mapToScene(QPointF(0, 0)), banner->size()).toAlignedRect();
        }
        // Drawing the fresh card turns the event loop: the list and the screen are read
        // before, so that what is compared is one moment's.
        const std::vector<HistoryPanelItem> items = model().displayedItems();
        const QImage shown = onScreen(QRect(QPoint(), window()->size()));
        for (const RailSlot& slot : slots) {
            SCOPED_TRACE(fmt::format("card {}", slot.index));
            const ClipboardRecord* record = items.at(static_cast<std::size_t>(slot.index)).asRecord();
            if (record == nullptr) {
                continue;
            }
            EXPECT_EQ(itemText(*slot.card, "headerTitle"), kindTitle(record->kind));
            if (record->kind == ClipboardKind::image) {
                EXPECT_EQ(itemText(*slot.card, "picture", "path").toStdString(), record->imagePath.value_or(""));
                EXPECT_TRUE(testing::namedItem(*slot.card, "picture")->property("hasImage").toBool());
            } else {
                EXPECT_EQ(itemText(*slot.card, "previewText").toStdString(), record->preview);
            }
            EXPECT_EQ(slot.card->property("isSelected").toBool(),
                      model().selectedItemID() == items[static_cast<std::size_t>(slot.index)].id());
            // The banner that tells what was done lies over the cards beneath it.
            if (slot.inWindow.intersects(feedbackBanner)) {
                continue;
            }
            const HeldCard held = testing::heldCard(model(), slot.index);
            const QImage card = shown.copy(slot.inWindow);
            EXPECT_LT(testing::insideDifference(card, fresh->draw(held)), 0.01)
                << "the screen shows another card than " << record->preview << " (" << card.width() << "x"
                << card.height() << " at " << slot.inWindow.x() << "," << slot.inWindow.y() << ")";
        }
        return slots;
    }

    void keys(const QString& key, int count, int delayMs) {
        QStringList arguments{"key", "--delay", QString::number(delayMs)};
        for (int press = 0; press < count; ++press) {
            arguments << key;
        }
        testing::xdotoolLive(arguments);
    }

    // Once the typed keys have all reached the search field, runs the query they ask for.
    void search(const QString& text) {
        ASSERT_TRUE(processUntil([&] { return model().searchTextQ() == text; }))
            << "the field never read " << text.toStdString();
        scheduler->advance(1);
    }

    void wheel(int notches, bool towardsOlder) {
        const QPoint over = window()->mapToGlobal(QPoint(960, 150));
        testing::xdotoolLive({"mousemove", QString::number(over.x()), QString::number(over.y()), "click", "--repeat",
                              QString::number(notches), "--delay", "10", towardsOlder ? "5" : "4"});
    }

    QPoint centreOnScreen(const RailSlot& slot) { return window()->mapToGlobal(slot.inWindow.center()); }
    QPoint centreOnScreen(const char* objectName) {
        QQuickItem* item = testing::namedItem(*content, objectName);
        return window()->mapToGlobal(QRectF(item->mapToScene(QPointF(0, 0)), item->size()).center().toPoint());
    }
    void click(QPoint at, const QStringList& modifiers = {}) {
        QStringList arguments;
        for (const QString& modifier : modifiers) {
            arguments << "keydown" << modifier;
        }
        arguments << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "click"
                  << "1";
        for (const QString& modifier : modifiers) {
            arguments << "keyup" << modifier;
        }
        testing::xdotoolLive(arguments);
    }

    // The card at `index` is the selected one; a list shorter than that has none there.
    bool isSelectedAt(std::size_t index) {
        const auto& items = model().displayedItems();
        return index < items.size() && model().selectedItemID() == items[index].id();
    }

    Uuid recordAt(int index) { return model().displayedItems().at(static_cast<std::size_t>(index)).asRecord()->id; }
    bool isStored(const Uuid& id) {
        const auto& records = state->records();
        return std::any_of(records.begin(), records.end(),
                           [&](const ClipboardRecord& record) { return record.id == id; });
    }

    fs::path pictures = folder.path() / "pictures";
    std::shared_ptr<FakeSystemAccessibility> motion = std::make_shared<FakeSystemAccessibility>();
    QQmlEngine engine;
    std::unique_ptr<FloatingPanelController> drawer;
    QQuickItem* content = nullptr;
    HistoryPanelController* panel = nullptr;
    std::unique_ptr<FreshCard> fresh;
};

TEST_F(HistoryRailX11Test, EveryCardShowsTheRecordAtItsPlaceAfterEachWayTheRailMoves) {
    open(smallHistory(pictures));
    expectEachCardIsItsRecord("the drawer opened");

    keys("Right", 12, 250);
    ASSERT_TRUE(processUntil([&] { return isSelectedAt(12); }));
    expectEachCardIsItsRecord("12 presses of Right at 4 a second");

    keys("Right", 14, 10);
    ASSERT_TRUE(processUntil([&] { return isSelectedAt(26); }));
    expectEachCardIsItsRecord("14 presses of Right at 100 a second");
    keys("Left", 20, 10);
    ASSERT_TRUE(processUntil([&] { return isSelectedAt(6); }));
    expectEachCardIsItsRecord("20 presses of Left at 100 a second");

    wheel(6, true);
    expectEachCardIsItsRecord("six wheel notches towards the older cards");
    wheel(3, false);
    expectEachCardIsItsRecord("three wheel notches back");

    testing::xdotoolLive({"type", "--delay", "30", "history 1"});
    search("history 1");
    expectEachCardIsItsRecord("a search");
    // The query's words each appear in every card found.
    for (const RailSlot& slot : testing::visibleSlots(list())) {
        const QString shown = itemText(*slot.card, "previewText");
        EXPECT_TRUE(shown.contains(QStringLiteral("history")) && shown.contains(QStringLiteral("1")))
            << shown.toStdString();
    }
    keys("ctrl+a", 1, 10);
    keys("BackSpace", 1, 10);
    search("");
    expectEachCardIsItsRecord("the search cleared");

    for (int chip = 0; chip < 7; ++chip) {
        SCOPED_TRACE(fmt::format("chip {}", chip));
        click(centreOnScreen(qPrintable(QStringLiteral("filter-%1").arg(chip))));
        ASSERT_TRUE(processUntil([&] { return static_cast<int>(model().selectedFilter()) == chip; }));
        if (!model().displayedItems().empty()) {
            expectEachCardIsItsRecord("a chip");
        }
    }
    click(centreOnScreen("filter-0"));
    ASSERT_TRUE(processUntil([&] { return static_cast<int>(model().selectedFilter()) == 0; }));
    waitForRest();
    keys("Right", 8, 10);
    ASSERT_TRUE(processUntil([&] { return isSelectedAt(8); }));
    waitForRest();
    const Uuid deleted = recordAt(8);
    keys("ctrl+BackSpace", 1, 10);
    ASSERT_TRUE(processUntil([&] {
        settle();
        return model().displayedItems().size() == 29;
    }));
    EXPECT_FALSE(isStored(deleted));
    expectEachCardIsItsRecord("a deletion");

    drawer->hide(false, "test");
    ASSERT_TRUE(processUntil([&] { return !window()->isVisible(); }));
    showDrawer();
    keys("Right", 10, 10);
    expectEachCardIsItsRecord("closed, opened again and moved");
}

TEST_F(HistoryRailX11Test, ClicksActOnTheRecordsTheClickedCardsShow) {
    open(smallHistory(pictures));
    keys("Right", 12, 10);
    const std::vector<RailSlot> slots = expectEachCardIsItsRecord("moved");
    ASSERT_GE(slots.size(), 7u);

    // Five cards about the middle of the rail. Each click selects its card, which the
    // rail then centres: every click goes to where the card is once the rail rests. The
    // first is a plain click; Ctrl-clicks on the other four check it with them.
    const std::size_t middle = slots.size() / 2;
    std::vector<Uuid> chosen;
    for (std::size_t n = middle - 2; n <= middle + 2; ++n) {
        chosen.push_back(recordAt(slots[n].index));
    }
    for (std::size_t n = 0; n < chosen.size(); ++n) {
        waitForRest();
        const std::vector<RailSlot> shown = testing::visibleSlots(list());
        const auto card = std::find_if(shown.begin(), shown.end(),
                                       [&](const RailSlot& slot) { return recordAt(slot.index) == chosen[n]; });
        ASSERT_NE(card, shown.end()) << "card " << n << " of the five went out of view";
        click(centreOnScreen(*card), n == 0 ? QStringList() : QStringList{"ctrl"});
        ASSERT_TRUE(processUntil([&] { return model().selectedItemID() == HistoryPanelItemID::record(chosen[n]); }))
            << "card " << n
            << " of the five was clicked but not selected; checked: " << model().multiSelection().size();
    }
    ASSERT_TRUE(processUntil([&] { return model().multiSelection().size() == 5; }))
        << model().multiSelection().size() << " checked";
    EXPECT_EQ(std::set<Uuid>(model().multiSelection().begin(), model().multiSelection().end()),
              std::set<Uuid>(chosen.begin(), chosen.end()));
    EXPECT_EQ(itemText(*content, "selectionCount"), QStringLiteral("已选 5 条"));
    expectEachCardIsItsRecord("five checked");

    const std::vector<ClipboardRecord> before = state->records();
    click(centreOnScreen("deleteSelectionButton"));
    click(centreOnScreen("deleteSelectionButton"));
    ASSERT_TRUE(processUntil([&] {
        settle();
        return state->records().size() == before.size() - 5;
    }));
    std::set<Uuid> gone;
    for (const ClipboardRecord& record : before) {
        gone.insert(record.id);
    }
    for (const ClipboardRecord& record : state->records()) {
        gone.erase(record.id);
    }
    EXPECT_EQ(gone, std::set<Uuid>(chosen.begin(), chosen.end()));
    const std::vector<RailSlot> after = expectEachCardIsItsRecord("the five deleted");

    // A card away from the middle: the first press of the double click selects it and
    // starts the rail towards it, the second comes while it moves.
    ASSERT_GE(after.size(), 4u);
    const RailSlot& target = after[1];
    const Uuid shown = recordAt(target.index);
    const QString shownText = itemText(*target.card, "previewText");
    const QPoint at = centreOnScreen(target);
    testing::xdotoolLive({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat", "2",
                          "--delay", "60", "1"});
    ASSERT_TRUE(processUntil([&] { return !pasted.empty(); }));
    EXPECT_EQ(pasted.back().id, shown);
    EXPECT_EQ(QString::fromStdString(pasted.back().preview), shownText);
}

// The wheel turned five notches, the drawer closed and shown again: the rail starts at
// the newest card again, which shows selected, and Return pastes that card; a double
// click pastes the card it lands on.
TEST_F(HistoryRailX11Test, EachShowingStartsAtTheSelectedNewestCardThatReturnPastes) {
    open(smallHistory(pictures));
    const qreal start = list().property("contentX").toReal();
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(fmt::format("showing {}", showing));
        wheel(5, true);
        ASSERT_TRUE(processUntil([&] {
            settle();
            return list().property("contentX").toReal() > start + 500;
        })) << "the wheel never moved the rail";
        waitForRest();
        drawer->hide(false, "test");
        ASSERT_TRUE(processUntil([&] { return !window()->isVisible(); }));
        showDrawer();

        EXPECT_NEAR(list().property("contentX").toReal(), start, 1);
        const std::vector<RailSlot> slots = expectEachCardIsItsRecord("shown again");
        ASSERT_FALSE(slots.empty());
        EXPECT_EQ(slots.front().index, 0);
        EXPECT_TRUE(slots.front().card->property("isSelected").toBool()) << "the newest card does not show selected";
        const std::size_t pastes = pasted.size();
        testing::xdotoolLive({"key", "Return"});
        ASSERT_TRUE(processUntil([&] { return pasted.size() == pastes + 1; }));
        EXPECT_EQ(pasted.back().id, recordAt(0));
    }

    wheel(5, true);
    waitForRest();
    drawer->hide(false, "test");
    ASSERT_TRUE(processUntil([&] { return !window()->isVisible(); }));
    showDrawer();
    const std::vector<RailSlot> slots = expectEachCardIsItsRecord("shown for a double click");
    ASSERT_GE(slots.size(), 3u);
    const Uuid third = recordAt(slots[2].index);
    const QPoint at = centreOnScreen(slots[2]);
    testing::xdotoolLive({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat", "2",
                          "--delay", "60", "1"});
    ASSERT_TRUE(processUntil([&] { return !pasted.empty() && pasted.back().id == third; }));
}

// 230 records stored, 200 texts copied since the program started while the drawer was
// closed: moving to the end of the rail passes every copy, newest first, then every
// record stored before, in the store's order.
TEST_F(HistoryRailX11Test, CopiesSinceLaunchAreFollowedByEveryRecordStoredBefore) {
    launch(testing::textRecords(230));
    for (int copy = 1; copy <= 200; ++copy) {
        clock->advance(1);
        (void)state->insertClipboardPayload(ClipboardPayload::text(fmt::format("copied {:03}", copy)), std::nullopt,
                                            std::nullopt, std::stop_token());
        settle();
    }
    showDrawer();

    keys("Right", 199, 10);
    ASSERT_TRUE(processUntil([&] { return isSelectedAt(199); }));
    // Beside the oldest copy hangs the newest record stored before the launch.
    const std::vector<RailSlot> seam = expectEachCardIsItsRecord("199 presses of Right");
    const auto next = std::find_if(seam.begin(), seam.end(), [](const RailSlot& slot) { return slot.index == 200; });
    ASSERT_NE(next, seam.end());
    EXPECT_EQ(itemText(*next->card, "previewText").toStdString(), "text 1");
    keys("Right", 30, 10);
    ASSERT_TRUE(processUntil([&] { return isSelectedAt(229); }));
    expectEachCardIsItsRecord("229 presses of Right");

    std::vector<std::string> expected;
    for (int copy = 200; copy >= 1; --copy) {
        expected.push_back(fmt::format("copied {:03}", copy));
    }
    for (int stored = 1; stored <= 230; ++stored) {
        expected.push_back(fmt::format("text {}", stored));
    }
    std::vector<std::string> shown;
    for (const HistoryPanelItem& item : model().displayedItems()) {
        shown.push_back(item.asRecord()->preview);
    }
    ASSERT_GE(shown.size(), 260u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 260),
              std::vector<std::string>(expected.begin(), expected.begin() + 260));
}

// Thirty texts copied 0.45 s apart, and a link among them, each card read as the screen
// shows it: whichever card the rail made when, every card in view tells its age at the
// moment the clock shows, after the clock moves and after a deletion reloads the list.
TEST_F(HistoryRailX11Test, EveryCardInViewTellsItsAgeAtTheMomentTheClockShows) {
    std::vector<ClipboardRecord> records;
    for (std::uint64_t n = 1; n <= 30; ++n) {
        const std::string text = n == 25 ? "https://example.com/" : fmt::format("copied {:02}", 31 - n);
        records.push_back(testing::recordFixture(testing::uuid(n), n == 25 ? ClipboardKind::link : ClipboardKind::text,
                                                 text, text, n == 25 ? std::optional(text) : std::nullopt, std::nullopt,
                                                 std::nullopt, std::nullopt, std::nullopt,
                                                 testing::at(-0.45 * static_cast<double>(n))));
    }
    open(records);
    const auto expectAgesAtNow = [&](const char* after) {
        for (const RailSlot& slot : expectEachCardIsItsRecord(after)) {
            const ClipboardRecord* record =
                model().displayedItems().at(static_cast<std::size_t>(slot.index)).asRecord();
            EXPECT_EQ(itemText(*slot.card, "age").toStdString(), panelRelativeAge(record->createdAt, clock->now()))
                << after << ", card " << slot.index;
        }
    };

    keys("Right", 29, 10);
    ASSERT_TRUE(processUntil([&] { return isSelectedAt(29); }));
    expectAgesAtNow("at the end of the rail");

    clock->advance(300);
    keys("Left", 8, 10);
    ASSERT_TRUE(processUntil([&] { return isSelectedAt(21); }));
    expectAgesAtNow("five minutes later, eight cards back");
    keys("Right", 8, 10);
    ASSERT_TRUE(processUntil([&] { return isSelectedAt(29); }));
    expectAgesAtNow("and at the end again");

    clock->advance(60);
    (void)state->deleteHistory(HistoryDeletion{HistoryQuery::Kind::link, false, false});
    ASSERT_TRUE(processUntil([&] {
        settle();
        return model().displayedItems().size() == 29;
    }));
    expectAgesAtNow("a minute later, the links deleted");
    keys("Left", 14, 10);
    ASSERT_TRUE(processUntil([&] { return isSelectedAt(14); }));
    expectAgesAtNow("and fourteen cards back");
}

// The drawer closed and opened again a minute later, the first frames the screen shows as
// read back from the server: each is the whole drawer as it then stands, a favourite's
// star included, never only the parts that changed while it was hidden.
TEST_F(HistoryRailX11Test, EveryFrameOfTheDrawerShownAgainIsWhole) {
    open(smallHistory(pictures));
    expectEachCardIsItsRecord("the drawer opened");
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(fmt::format("opened again {} times", opening));
        drawer->hide(false, "test");
        ASSERT_TRUE(processUntil([&] { return !window()->isVisible(); }));
        clock->advance(61);
        QQuickWindow& quick = *qobject_cast<QQuickWindow*>(window());
        std::vector<QImage> frames;
        // A frame swapped before the window manager has the window viewable where it goes
        // is shown nowhere (on a busy machine it lags behind): the screen there still
        // shows what lies beneath.
        const auto connection = QObject::connect(&quick, &QQuickWindow::frameSwapped, [&] {
            if (frames.size() < 3 && isOnScreen()) {
                frames.push_back(onScreen(QRect(QPoint(), window()->size())));
            }
        });
        showDrawer();
        ASSERT_TRUE(processUntil([&] { return frames.size() == 3; }));
        QObject::disconnect(connection);
        const std::vector<RailSlot> slots = expectEachCardIsItsRecord("at rest");
        const QImage rest = onScreen(QRect(QPoint(), window()->size()));
        // Record 4, the fourth card, is a favourite.
        const auto favourite =
            std::find_if(slots.begin(), slots.end(), [](const RailSlot& slot) { return slot.index == 3; });
        ASSERT_NE(favourite, slots.end());
        QQuickItem* star = testing::namedItem(*favourite->card, "favoriteStar");
        ASSERT_TRUE(star != nullptr && star->isVisible());
        const QRect onStar = QRectF(star->mapToScene(QPointF(0, 0)), star->size()).toAlignedRect();
        for (std::size_t frame = 0; frame < frames.size(); ++frame) {
            EXPECT_LT(testing::insideDifference(frames[frame], rest), 0.02) << "frame " << frame;
            EXPECT_TRUE(frames[frame].copy(onStar) == rest.copy(onStar)) << "the star in frame " << frame;
        }
    }
}

// 200 pictures passed at speed: every card that comes to rest in view shows its own.
TEST_F(HistoryRailX11Test, PicturesPassedAtSpeedShowOnceTheRailRests) {
    std::vector<ClipboardRecord> records;
    for (std::uint64_t n = 1; n <= 200; ++n) {
        records.push_back(imageRecord(n, writePicture(pictures, n)));
    }
    open(records);
    const auto eachPictureIsItsRecord = [&](const char* after) {
        for (const RailSlot& slot : expectEachCardIsItsRecord(after)) {
            QQuickItem* picture = testing::namedItem(*slot.card, "picture");
            ASSERT_NE(picture, nullptr);
            const QPoint centre =
                window()->mapToGlobal(QRectF(picture->mapToScene(QPointF(0, 0)), picture->size()).center().toPoint());
            const QColor shown =
                window()->screen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
            // Record n is the nth newest, at place n - 1.
            const QColor expected = pictureColour(static_cast<std::uint64_t>(slot.index) + 1);
            EXPECT_LE(std::abs(shown.red() - expected.red()) + std::abs(shown.green() - expected.green()) +
                          std::abs(shown.blue() - expected.blue()),
                      12)
                << "card " << slot.index;
        }
    };

    keys("Right", 60, 10);
    ASSERT_TRUE(processUntil([&] { return isSelectedAt(60); }));
    waitForRest();
    RecordProperty("picturesAfterHeldKeyMs", static_cast<int>(waitForPictures()));
    eachPictureIsItsRecord("60 presses of Right at 100 a second");

    wheel(25, true);
    waitForRest();
    RecordProperty("picturesAfterWheelMs", static_cast<int>(waitForPictures()));
    eachPictureIsItsRecord("25 wheel notches at 100 a second");

    keys("Left", 40, 10);
    eachPictureIsItsRecord("40 presses of Left at 100 a second");
}

} // namespace
} // namespace tavrilune

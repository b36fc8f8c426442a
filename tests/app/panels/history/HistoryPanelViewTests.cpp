#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <map>
#include <set>

#include "app/panels/design/DesignTheme.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/framework/HorizontalWheelScrolling.h"
#include "core/history/ClipboardGroupColors.h"
#include "tests/app/panels/history/HistoryPanelViewTestSupport.h"
#include "tests/app/panels/history/RailCardPictures.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune::testing {
namespace {

using ID = HistoryPanelItemID;

// A second record that is a favourite, and an image whose picture is not on disk.
std::vector<ClipboardRecord> recordsWithFavouriteAndImage() {
    std::vector<ClipboardRecord> records = mixedRecords();
    records[1].favoritedAt = at(-10);
    records.push_back(testing::recordFixture(uuid(9), ClipboardKind::image, "截图 1280 × 720", std::nullopt,
                                             std::nullopt, "/missing/screen.png", "截图", "local.tavrilune",
                                             std::nullopt, at(-4000)));
    return records;
}

constexpr const char* kLongFolderName = "一个名字非常非常长的收藏夹，用来看收集标签会不会被截断";

// The header and the multi-select bar in each theme: what a user sees in each state, kept
// as renders of the whole drawer.
class HistoryHeaderThemeTest : public HistoryPanelViewFixture, public ::testing::WithParamInterface<AppTheme> {
protected:
    void SetUp() override { PanelThemeController::shared().applyTheme(GetParam(), ThemeSurfaceSolidityMap{}); }

    void keep(const QImage& image, const char* name) {
        test::keepRender(image, QString::fromLatin1(name) + "-" + QString::fromLatin1(rawValue(GetParam()).data()));
    }
};

TEST_P(HistoryHeaderThemeTest, EachStateOfTheToolRowAndTheBar) {
    showPanel(recordsWithFavouriteAndImage());
    const std::optional<ClipboardGroup> folder = createFolder(kLongFolderName, {uuid(5)});
    ASSERT_TRUE(folder);
    state->setCollectingGroupID(folder->id);
    shownModel().setSelectedItemID(ID::record(uuid(2)));

    const QImage favourite = grab();
    keep(favourite, "history-panel-favourite");
    QQuickItem* star = item("favoriteButton");
    EXPECT_EQ(star->property("systemName").toString(), "star.fill");
    EXPECT_EQ(star->property("foreground").value<QColor>(), palette(&ThemePalette::warning));
    EXPECT_EQ(star->property("helpText").toString(), "取消收藏（Ctrl+D）");
    QQuickItem* chipTitle = item("collectingTitle");
    EXPECT_TRUE(chipTitle->property("truncated").toBool()) << "a long name is cut short";
    EXPECT_EQ(chipTitle->property("lineCount").toInt(), 1);
    EXPECT_LE(item("collectingChip")->width(), 260);
    const QPointF dot = test::rectOf(*root, "collectingDot").center();
    EXPECT_TRUE(test::near(test::at(favourite, dot), PanelDesign::toQColor(ClipboardGroupColors::color(0)), 12))
        << test::at(favourite, dot).name().toStdString();

    shownModel().setSelectedFilter(HistoryFilter::image);
    keep(grab(), "history-panel-image-filter");
    ASSERT_TRUE(item("collageButton")->isVisible());
    EXPECT_LT(test::rectOf(*root, "countChip").right(), test::rectOf(*root, "collageButton").left());
    EXPECT_LT(test::rectOf(*root, "collageButton").right(), test::rectOf(*root, "todoButton").left());

    shownModel().setSelectedFilter(HistoryFilter::todos);
    keep(grab(), "history-panel-todos-filter");
    EXPECT_FALSE(item("deleteButton")->isVisible());
    EXPECT_FALSE(item("multiSelectButton")->isEnabled());
    EXPECT_FALSE(item("collageButton")->isVisible());

    shownModel().setSelectedFilter(HistoryFilter::all);
    settle();
    shownModel().setSelectedItemID(ID::record(uuid(1)));
    shownModel().enterMultiSelect();
    controller->click(*controller->displayedIndex(ID::record(uuid(3))), Qt::NoModifier);
    controller->click(*controller->displayedIndex(ID::record(uuid(4))), Qt::NoModifier);
    shownModel().deleteMultiSelection();
    keep(grab(), "history-panel-multi-select");
    EXPECT_FALSE(item("standardRow")->isVisible());
    EXPECT_EQ(item("selectionCount")->property("text").toString(), "已选 3 条");
    QQuickItem* remove = item("deleteSelectionButton");
    EXPECT_EQ(remove->property("text").toString(), "确认删除 3 条");
    EXPECT_EQ(remove->property("foreground").value<QColor>(), palette(&ThemePalette::danger));
    EXPECT_EQ(item("selectionHint")->property("text").toString(), "单击勾选，Shift 点击连选");
}

TAVRILUNE_ALL_THEMES(HistoryHeaderThemeTest);

class HistoryHeaderTest : public HistoryPanelViewFixture {};

TEST_F(HistoryHeaderTest, TheRecordButtonsFollowTheSelectionAndTheHelpTextsNameTheKeys) {
    const char* recordButtons[] = {"todoButton", "favoriteButton", "pinButton", "qrCodeButton", "folderButton"};
    state->updateSettings([](AppSettings& settings) { settings.pinHotKey = HotKey::unset(); });
    showPanel(recordsWithFavouriteAndImage());

    for (const char* name : recordButtons) {
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    }
    EXPECT_EQ(item("pinButton")->property("helpText").toString(), "贴图到屏幕（未设置）");
    EXPECT_EQ(item("favoriteButton")->property("helpText").toString(), "收藏（Ctrl+D）");
    EXPECT_EQ(item("folderButton")->property("helpText").toString(), "收藏到收藏夹（Ctrl+G 新建收藏夹）");
    EXPECT_EQ(item("multiSelectButton")->property("helpText").toString(), "多选（Ctrl 或 Shift 点击卡片也可以）");

    shownModel().setSelectedItemID(ID::record(uuid(9)));
    EXPECT_FALSE(item("qrCodeButton")->isEnabled()) << "a picture has no QR content";
    EXPECT_TRUE(item("todoButton")->isEnabled());

    shownModel().setSelectedItemID(std::nullopt);
    for (const char* name : recordButtons) {
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(item("multiSelectButton")->isEnabled());

    // Favourites with every favourite in a folder: only the folder's card is listed.
    const std::optional<ClipboardGroup> folder = createFolder("工作", {uuid(2)});
    ASSERT_TRUE(folder);
    shownModel().setSelectedFilter(HistoryFilter::favorites);
    settle();
    ASSERT_EQ(shownModel().displayedItems().size(), 1u);
    ASSERT_TRUE(shownModel().displayedItems()[0].asGroup());
    EXPECT_FALSE(item("multiSelectButton")->isEnabled());
}

TEST_F(HistoryHeaderTest, StoppingTheCollectingChipClearsTheFolderAndSaysSo) {
    showPanel(mixedRecords());
    const std::optional<ClipboardGroup> folder = createFolder("周报", {uuid(1)});
    ASSERT_TRUE(folder);
    state->setCollectingGroupID(folder->id);
    settle();
    ASSERT_TRUE(item("collectingChip")->isVisible());
    EXPECT_EQ(item("collectingTitle")->property("text").toString(), "正在收集：周报");

    clickOn("collectingStop");
    EXPECT_FALSE(state->collectingGroupID());
    EXPECT_FALSE(item("collectingChip")->isVisible());
    EXPECT_EQ(item("bannerMessage")->property("text").toString(), "已停止收集到「周报」");
}

TEST_F(HistoryHeaderTest, TheNewestButtonClearsTheSearchAndTheFilterAtOnceAndSelectsTheFirstCard) {
    showPanel(mixedRecords());
    shownModel().setSelectedFilter(HistoryFilter::text);
    shownModel().setSearchText("记录");
    scheduler->advance(HistoryPanelViewModel::searchDebounceSeconds);
    settle();
    ASSERT_EQ(shownModel().debouncedSearchText(), "记录");
    shownModel().setSearchText("记录 x");
    shownModel().setSelectedItemID(std::nullopt);

    clickOn("newestButton");
    EXPECT_EQ(shownModel().searchText(), "");
    EXPECT_EQ(shownModel().debouncedSearchText(), "");
    EXPECT_FALSE(shownModel().hasPendingSearchDebounce());
    EXPECT_EQ(shownModel().selectedFilter(), HistoryFilter::all);
    EXPECT_EQ(item("searchInput")->property("text").toString(), "");
    settle();
    EXPECT_EQ(shownModel().displayedItems().size(), 8u);
    EXPECT_EQ(shownModel().selectedItemID(), ID::record(uuid(1)));
}

TEST_F(HistoryHeaderTest, ReturnInTheSearchFieldPastesTheSelectionAndNothingWithoutOne) {
    showPanel(mixedRecords());
    window.requestActivate();
    shownModel().requestSearchFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(item("searchInput")->hasActiveFocus());
    shownModel().setSelectedItemID(std::nullopt);
    test::pressKey(window, Qt::Key_Return);
    EXPECT_TRUE(pasted.empty());

    shownModel().setSelectedItemID(ID::record(uuid(3)));
    test::pressKey(window, Qt::Key_Return);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].id, uuid(3));
}

TEST_F(HistoryHeaderTest, TheBarsDeleteButtonArmsOnTheFirstPressAndDeletesOnTheSecond) {
    showPanel(mixedRecords());
    clickOn("multiSelectButton");
    ASSERT_TRUE(item("multiSelectBar")->isVisible());
    controller->click(*controller->displayedIndex(ID::record(uuid(2))), Qt::NoModifier);
    controller->click(*controller->displayedIndex(ID::record(uuid(3))), Qt::NoModifier);
    EXPECT_EQ(item("selectionCount")->property("text").toString(), "已选 3 条");

    clickOn("deleteSelectionButton");
    EXPECT_EQ(item("deleteSelectionButton")->property("text").toString(), "确认删除 3 条");
    EXPECT_EQ(state->records().size(), 8u);
    clickOn("deleteSelectionButton");
    EXPECT_EQ(state->records().size(), 5u);
    EXPECT_TRUE(item("standardRow")->isVisible()) << "done with the checked records";
    EXPECT_EQ(item("bannerMessage")->property("text").toString(), "已删除 3 条记录");
}

} // namespace
} // namespace tavrilune::testing

namespace tavrilune::testing {
namespace {

using ID = HistoryPanelItemID;

// Pointer and keyboard input as the window system delivers it, with modifiers.
void sendMouse(QQuickWindow& window, QEvent::Type type, QPointF position, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(type, position, window.mapToGlobal(position), button, buttons, modifiers);
    QCoreApplication::sendEvent(&window, &event);
}

void clickAt(QQuickWindow& window, QPointF position, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(window, QEvent::MouseMove, position, Qt::NoButton, Qt::NoButton, modifiers);
    sendMouse(window, QEvent::MouseButtonPress, position, button, button, modifiers);
    sendMouse(window, QEvent::MouseButtonRelease, position, button, Qt::NoButton, modifiers);
}

// The second press of a double click arrives as a press and then a double click.
void doubleClickAt(QQuickWindow& window, QPointF position) {
    clickAt(window, position);
    sendMouse(window, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    sendMouse(window, QEvent::MouseButtonDblClick, position, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    sendMouse(window, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
}

void pressKey(QQuickWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(&window, &release);
}

class HistoryRailTest : public HistoryPanelViewFixture {
protected:
    QQuickItem* list() { return item("railList"); }
    QObject* scroll() { return test::child(*root, "railScroll"); }
    double contentX() { return list()->property("contentX").toDouble(); }
    void setContentX(double x) {
        list()->setProperty("contentX", x);
        (void)grab();
    }

    // The rail's card at `index`, if the list has made it.
    QQuickItem* card(int index) {
        auto* content = list()->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* child : content->childItems()) {
            if (child->objectName() == QLatin1String("railCard") && child->property("index").toInt() == index) {
                return child;
            }
        }
        return nullptr;
    }
    QPointF centreOf(int index) {
        QQuickItem* made = card(index);
        return made ? test::rectOf(*made).center() : QPointF(-1, -1);
    }
    // Where the list would stand with the card at `index` in its middle, as the list
    // itself works it out; it stays where it is.
    double centredX(int index) {
        const double current = contentX();
        QMetaObject::invokeMethod(list(), "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1));
        const double centred = contentX();
        list()->setProperty("contentX", current);
        return centred;
    }
};

TEST_F(HistoryRailTest, TheNextPageIsAskedForOnlyOnceTheLastCardIsInView) {
    showPanel(textRecords(250), {1200, 245});
    ASSERT_EQ(shownModel().displayedItems().size(), 200u);
    const double lastCardLeft = 199 * (176 + 12);

    setContentX(lastCardLeft - list()->width() - 60);
    // The list makes the cards of its cache buffer a few objects per frame.
    for (int frame = 0; frame < 100 && !card(199); ++frame) {
        QCoreApplication::processEvents();
        (void)grab();
    }
    ASSERT_TRUE(card(199)) << "made ahead by the cache buffer";
    EXPECT_EQ(state->records().size(), 200u);

    setContentX(lastCardLeft - list()->width() + 2);
    EXPECT_EQ(state->records().size(), 250u);
    EXPECT_EQ(shownModel().displayedItems().size(), 250u) << "the new cards join the rail";
}

// A full window with older records beyond it says so after its last card; a window
// that holds every record, or is still filling, says nothing.
TEST_F(HistoryRailTest, AFullWindowWithOlderRecordsSaysSoAfterItsLastCard) {
    for (const int total : {600, 700}) {
        SCOPED_TRACE(total);
        showPanel(textRecords(total), {1200, 245});
        const auto note = [&] {
            auto* text = root->findChild<QQuickItem*>(QStringLiteral("windowLimitNote"));
            return text != nullptr && text->isVisible() ? text->property("text").toString() : QString();
        };
        EXPECT_EQ(note(), QString()) << "still filling";
        while (state->historyHasMore()) {
            (void)state->loadMoreHistoryPage();
            settle();
        }
        ASSERT_EQ(state->records().size(), 600u);
        setContentX(list()->property("contentWidth").toDouble());
        EXPECT_EQ(note(), total > 600 ? QStringLiteral("这里最多显示 600 条，更早的记录请用搜索查找") : QString());
    }
}

TEST_F(HistoryRailTest, EverySelectionChangeCentresItsCardQuicklyOrAtOnceUnderReducedMotion) {
    setReduceMotion(false);
    showPanel(mixedRecords(), {1300, 245});
    window.requestActivate();
    QCoreApplication::processEvents();

    clickAt(window, centreOf(4));
    EXPECT_EQ(shownModel().selectedItemID(), ID::record(uuid(5)));
    EXPECT_TRUE(scroll()->property("running").toBool());
    EXPECT_EQ(scroll()->property("duration").toInt(), 120);
    EXPECT_EQ(scroll()->property("easing").value<QEasingCurve>().type(), QEasingCurve::OutQuad);
    EXPECT_DOUBLE_EQ(scroll()->property("to").toDouble(), 4 * 188 + 88 - 650);

    pressKey(window, Qt::Key_Right);
    EXPECT_EQ(shownModel().selectedItemID(), ID::record(uuid(6)));
    EXPECT_DOUBLE_EQ(scroll()->property("to").toDouble(), 8 * 176 + 7 * 12 + 20 - 1300) << "held at the list's end";

    setReduceMotion(true);
    pressKey(window, Qt::Key_Left);
    EXPECT_EQ(shownModel().selectedItemID(), ID::record(uuid(5)));
    EXPECT_FALSE(scroll()->property("running").toBool());
    EXPECT_DOUBLE_EQ(contentX(), 4 * 188 + 88 - 650);
}

// A selection further away than the rail is wide is jumped to: the cards between are
// never made. A card that a running selection scroll passes decodes no picture.
TEST_F(HistoryRailTest, AFarSelectionIsJumpedToAndTheCardsAScrollPassesWaitWithTheirPictures) {
    setReduceMotion(false);
    showPanel(textRecords(100), {1300, 245});
    std::set<QString> made;
    shownModel().itemList()->checkState = [&](const HistoryPanelItem& item) {
        made.insert(itemKey(item.id()));
        return QVariant();
    };
    const auto& items = shownModel().displayedItems();

    shownModel().setSelectedItemID(items[60].id());
    EXPECT_FALSE(scroll()->property("running").toBool());
    EXPECT_DOUBLE_EQ(contentX(), 60 * 188 + 88 - 650);
    (void)grab();
    EXPECT_TRUE(made.contains(itemKey(items[60].id())));
    for (std::size_t index = 12; index <= 52; ++index) {
        EXPECT_FALSE(made.contains(itemKey(items[index].id()))) << "card " << index << " was made";
    }

    shownModel().setSelectedItemID(items[62].id());
    ASSERT_TRUE(scroll()->property("running").toBool());
    QQuickItem* passed = test::item(*card(61), "historyCard");
    EXPECT_TRUE(passed->property("deferImageLoads").toBool());
    QMetaObject::invokeMethod(scroll(), "complete");
    EXPECT_FALSE(passed->property("deferImageLoads").toBool()) << "the rail rests: pictures load";
}

// Every card the user sees is drawn from the record the list holds at its place, from
// the first frame on: after a scroll that hands slots on to other records, a far jump, a
// deletion and a search that move cards to other places, and a capture that pushes
// them all one place on.
TEST_F(HistoryRailTest, AReusedOrMovedSlotShowsItsNewRecordFromTheFirstFrame) {
    showPanel(textRecords(40), {1300, 245});
    FreshCard fresh(engine);
    std::map<QQuickItem*, int> shownAt;
    int moves = 0;
    // Each frame after the change, as the window shows it, until the rail's view is full:
    // cards the list makes over several frames show in none before they are whole.
    const auto eachCardIsItsRecord = [&](const char* after) {
        SCOPED_TRACE(after);
        std::size_t shownCards = 0;
        for (int frame = 0; frame < 20 && shownCards < 5; ++frame) {
            QCoreApplication::processEvents();
            const QImage picture = window.grabWindow();
            const std::vector<RailSlot> shown = visibleSlots(*list());
            shownCards = shown.size();
            for (const RailSlot& slot : shown) {
                const HeldCard held = heldCard(shownModel(), slot.index);
                EXPECT_LT(insideDifference(picture.copy(slot.inWindow), fresh.draw(held)), 0.01)
                    << "frame " << frame << ": the card at " << slot.index << " should show "
                    << held.card.value("preview").toString().toStdString();
                auto [seen, first] = shownAt.try_emplace(slot.slot, slot.index);
                moves += !first && seen->second != slot.index ? 1 : 0;
                seen->second = slot.index;
            }
        }
        EXPECT_GE(shownCards, 5u) << "the rail's view never filled";
    };
    eachCardIsItsRecord("shown");
    for (int step = 0; step < 8; ++step) {
        list()->setProperty("contentX", contentX() + 188);
        eachCardIsItsRecord("a scroll by one card");
    }
    ASSERT_GT(moves, 0) << "no slot went to another place";

    shownModel().setSelectedItemID(shownModel().displayedItems()[33].id());
    eachCardIsItsRecord("a jump to a far selection");
    (void)started(state->deleteRecords({textRecord(33, -33), textRecord(35, -35)}));
    settle();
    eachCardIsItsRecord("a deletion");
    shownModel().setSearchText("text 1");
    scheduler->advance(1);
    settle();
    eachCardIsItsRecord("a search");
    shownModel().setSearchText("");
    scheduler->advance(1);
    settle();
    // Cards put in front of those shown move the list's origin.
    list()->setProperty("contentX", list()->property("originX").toDouble() + 6 * 188.0);
    eachCardIsItsRecord("the search cleared");
    (void)started(state->insertClipboardPayload(ClipboardPayload::text("a capture"), std::nullopt, std::nullopt,
                                                std::stop_token()));
    settle();
    eachCardIsItsRecord("a capture");
}

// The favourites list puts folders before records. A scroll to the selection hands slots
// on between the two; each card draws the case, colours and content of its own item.
TEST_F(HistoryRailTest, ASlotHandedOnBetweenFoldersAndRecordsDrawsItsOwnItem) {
    // Colour records among plain ones, a slot going from one to the other.
    std::vector<ClipboardRecord> records = textRecords(40);
    for (std::size_t index = 0; index < records.size(); ++index) {
        records[index].favoritedAt = records[index].createdAt;
        if (index % 3 == 0) {
            records[index].text = records[index].preview = "#3478F6";
        }
    }
    showPanel(records, {1300, 245});
    for (std::uint64_t folder = 0; folder < 6; ++folder) {
        ASSERT_TRUE(createFolder("收藏夹 " + std::to_string(folder), {uuid(30 + folder)}));
    }
    shownModel().setSelectedFilter(HistoryFilter::favorites);
    settle();
    const auto& items = shownModel().displayedItems();
    ASSERT_EQ(heldCard(shownModel(), 3).itemCase, "group");

    // The cards in view, each against the item the list holds at its place.
    const auto eachCardIsItsItem = [&](const char* after) {
        SCOPED_TRACE(after);
        (void)grab();
        int folders = 0;
        for (const RailSlot& shown : visibleSlots(*list())) {
            const HeldCard held = heldCard(shownModel(), shown.index);
            EXPECT_EQ(shown.card->property("itemCase").toString(), held.itemCase) << "card " << shown.index;
            if (held.itemCase == QLatin1String("group") && !held.isSelected) {
                ++folders;
                EXPECT_EQ(shown.card->property("borderColor").value<QColor>().rgb(),
                          held.card.value("folderColor").value<QColor>().rgb())
                    << "card " << shown.index;
            }
        }
        return folders;
    };
    shownModel().setSelectedItemID(items[30].id());
    EXPECT_EQ(eachCardIsItsItem("a jump to a record far on"), 0);
    // Jumped back: the records' slots go to folders.
    shownModel().setSelectedItemID(items[3].id());
    EXPECT_GT(eachCardIsItsItem("a jump back to the fourth card"), 0);
    // The selection's short scroll hands a folder's slot to a record.
    setReduceMotion(false);
    for (std::size_t next = 4; next <= 12; ++next) {
        shownModel().setSelectedItemID(items[next].id());
        QMetaObject::invokeMethod(scroll(), "complete");
    }
    (void)eachCardIsItsItem("short scrolls on");
}

TEST_F(HistoryRailTest, ANewResultListGoesBackToItsFirstCardInTheStandardPanelAnimation) {
    setReduceMotion(false);
    showPanel(mixedRecords(), {900, 245});
    EXPECT_FALSE(scroll()->property("running").toBool()) << "nothing moves as the panel appears";
    EXPECT_DOUBLE_EQ(contentX(), -20);
    // The drawer turns a vertical wheel into sideways scrolling of the first list that
    // scrolls sideways: the rail's.
    EXPECT_EQ(HorizontalWheelScrolling::scrollView(*root), list());

    setContentX(400);
    shownModel().setSelectedFilter(HistoryFilter::text);
    settle();
    const MotionCurve standard = motionCurve(PanelTheme::current().recipe.motion, MotionFamily::panelStandard);
    EXPECT_TRUE(scroll()->property("running").toBool());
    EXPECT_EQ(scroll()->property("duration").toInt(), DesignTheme::durationMs(standard));
    EXPECT_EQ(scroll()->property("easing").value<QEasingCurve>().type(), DesignTheme::easingType(standard));
    const double target = scroll()->property("to").toDouble();
    EXPECT_DOUBLE_EQ(target, centredX(0));
    QMetaObject::invokeMethod(scroll(), "complete");
    (void)grab();
    EXPECT_EQ(test::rectOf(*card(0)).left(), 20) << "the list stands at its start";
}

TEST_F(HistoryRailTest, ClicksSelectAndCheckADoubleClickPastesAndRightClicksOpenMenusOutsideMultiSelection) {
    showPanel(mixedRecords());
    doubleClickAt(window, centreOf(2));
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].id, uuid(3));

    pasted.clear();
    state->raiseHistoryPresentationID();
    settle();
    clickAt(window, centreOf(1), Qt::ControlModifier);
    EXPECT_EQ(shownModel().multiSelection(), (std::vector<Uuid>{uuid(1), uuid(2)}));
    doubleClickAt(window, centreOf(3));
    EXPECT_EQ(shownModel().multiSelection(), (std::vector<Uuid>{uuid(1), uuid(2), uuid(4)})) << "checked once";
    EXPECT_TRUE(pasted.empty());

    clickAt(window, centreOf(4), Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(menus.empty());
    shownModel().exitMultiSelect();
    clickAt(window, centreOf(4), Qt::NoModifier, Qt::RightButton);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].style, HistoryMenuPresenter::Style::view);
    EXPECT_EQ(shownModel().selectedItemID(), ID::record(uuid(4))) << "a right click selects nothing";
}

TEST_F(HistoryRailTest, ShownAgainTheCardsMadeAtAnEarlierShowingTellTheirAgeAsOfNow) {
    showPanel(mixedRecords());
    const auto age = [&](int index) { return test::child(*card(index), "age")->property("text").toString(); };
    ASSERT_EQ(age(0), "5 分钟前");
    ASSERT_EQ(age(1), "10 分钟前");

    clock->advance(3600);
    state->raiseHistoryPresentationID();
    settle();
    EXPECT_EQ(age(0), "1 小时前");
    EXPECT_EQ(age(1), "1 小时前");
}

TEST_F(HistoryRailTest, AnEmptyListShowsTheFiltersEmptyState360WideAndAtLeast120High) {
    showPanel({});
    QQuickItem* empty = item("emptyState");
    ASSERT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->width(), 360);
    EXPECT_EQ(empty->height(), 245 - 45 - 24);
    EXPECT_EQ(test::rectOf(*empty).topLeft(), QPointF(20, 45 + 12));
    test::keepRender(grab(), "history-panel-empty");

    root->setHeight(150);
    EXPECT_EQ(empty->property("minHeight").toDouble(), 120);
    EXPECT_GE(empty->height(), 120);
    shownModel().setSearchText("没有这样的记录");
    EXPECT_THAT(test::child(*root, "emptyStateContent")->findChildren<QQuickItem*>().size(), ::testing::Gt(0));
    EXPECT_EQ(shownModel().emptyStateValue().value("title").toString(), "没有匹配的记录");
}

TEST_F(HistoryRailTest, ThePinKeyWithNothingSelectedSaysWhyAndThePanelStays) {
    showPanel(mixedRecords());
    window.requestActivate();
    QCoreApplication::processEvents();
    shownModel().setSelectedItemID(std::nullopt);
    pressKey(window, Qt::Key_P, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(pinned.empty());
    EXPECT_EQ(closes, 0);
    QQuickItem* banner = item("feedbackBanner");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(item("bannerMessage")->property("text").toString(), "无法贴图，请选择有效的记录");
    EXPECT_NEAR(test::rectOf(*banner).bottom(), 245 - 12, 0.5);
    test::keepRender(grab(), "history-panel-pin-failed");
}

class HistoryPanelLayoutTest : public HistoryPanelViewFixture {};

TEST_F(HistoryPanelLayoutTest, HeaderDividerAndContentRowShareTheHeightAndTheInspectorTakesItsWidth) {
    showPanel(mixedRecords(), {1600, 245});
    EXPECT_EQ(test::rectOf(*root, "historyHeader"), QRectF(0, 0, 1600, 44));
    EXPECT_EQ(test::rectOf(*root, "headerDivider"), QRectF(0, 44, 1600, 1));
    EXPECT_EQ(test::rectOf(*root, "contentRow"), QRectF(0, 45, 1600, 200));

    shownModel().openInspector(HistoryInspectorMode::todo());
    EXPECT_EQ(item("railLoader")->width(), 1600 - 481);
    EXPECT_EQ(test::rectOf(*root, "inspectorColumn"), QRectF(1600 - 480, 45, 480, 200));
    EXPECT_TRUE(item("inspectorSlot")->property("active").toBool());
    shownModel().beginNewGroup({uuid(1)});
    EXPECT_EQ(item("railLoader")->width(), 1600 - 381);
    EXPECT_EQ(item("inspectorSlot")->property("mode").toString(), "newGroup");

    // A theme change builds the rail anew.
    const QPointer<QQuickItem> rail = item("historyRail");
    PanelThemeController::shared().applyTheme(AppTheme::paper, ThemeSurfaceSolidityMap{});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rail);
    EXPECT_TRUE(item("historyRail"));
    test::keepRender(grab(), "history-panel-folder-editor-slot-paper");

    shownModel().setInspectorMode(std::nullopt);
    EXPECT_EQ(item("railLoader")->width(), 1600);
    EXPECT_FALSE(item("inspectorColumn")->isVisible());
    // Opened for a todo after the folder editor, as Ctrl+N does: framed to 480 again.
    shownModel().openInspector(HistoryInspectorMode::todo());
    EXPECT_EQ(item("inspectorColumn")->width(), 480);
    EXPECT_EQ(item("railLoader")->width(), 1600 - 481);
    shownModel().setInspectorMode(std::nullopt);

    shownModel().requestDeleteConfirmation();
    EXPECT_TRUE(item("deleteDialogSlot")->property("active").toBool());

    root->setHeight(40);
    EXPECT_EQ(item("historyHeader")->height(), 44);
    EXPECT_EQ(item("contentRow")->height(), 0);
}

} // namespace
} // namespace tavrilune::testing

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QQmlListReference>
#include <QQmlProperty>

#include <algorithm>

#include <cmath>

#include "app/imaging/FileThumbnailCache.h"
#include "app/panels/clothesline/ClotheslineSlotState.h"
#include "app/panels/design/DesignTheme.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/platform/fake/FakeApplicationIcons.h"
#include "core/model/HistoryLayout.h"
#include "core/theme/ThemeMotion.h"
#include "tests/app/panels/clothesline/ClotheslinePanelTestSupport.h"

namespace tavrilune::testing {
namespace {

using ID = HistoryPanelItemID;

// The rail's slots in use, in the order of their items (the list keeps the slots it
// will reuse aside, still among its children).
std::vector<QQuickItem*> slotsOf(QQuickItem& root) {
    std::vector<QQuickItem*> found;
    QQuickItem* list = test::item(root, "railList");
    if (list == nullptr) {
        return found;
    }
    const int count = list->property("count").toInt();
    for (int index = 0; index < count; ++index) {
        QQuickItem* slot = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, slot), Q_ARG(int, index));
        if (slot != nullptr) {
            found.push_back(slot);
        }
    }
    return found;
}

class ClotheslineRailTest : public ClotheslinePanelViewFixture {
protected:
    QQuickItem* list() { return item("railList"); }
    double contentX() { return list()->property("contentX").toDouble(); }
};

TEST_F(ClotheslineRailTest, EverySlotAmongTheLastEightAsksForMoreAsItComesIntoView) {
    struct Case {
        std::uint64_t count;
        bool firstIsNearEnd;
    };
    for (const Case& c : {Case{8, true}, Case{9, false}}) {
        SCOPED_TRACE(c.count);
        showPanel(textRecords(c.count));
        const std::vector<QQuickItem*> slots = slotsOf(*root);
        ASSERT_EQ(slots.size(), c.count);
        EXPECT_EQ(slots.front()->property("isNearEnd").toBool(), c.firstIsNearEnd);
        for (std::size_t index = 1; index < slots.size(); ++index) {
            EXPECT_TRUE(slots[index]->property("isNearEnd").toBool()) << index;
        }
    }
}

TEST_F(ClotheslineRailTest, AClickLeavesTheRailWhereItIsAndAKeyboardSelectionCentresItsCard) {
    showPanel(textRecords(20), QSize(1000, panelHeight));
    const double start = contentX();
    std::vector<QQuickItem*> slots = slotsOf(*root);
    ASSERT_GE(slots.size(), 4u);
    test::click(window, test::rectOf(*slots[4]).center() + QPointF(0, 10));
    settle();
    EXPECT_EQ(shownModel().selectedItemID(), ID::record(uuid(5)));
    EXPECT_DOUBLE_EQ(contentX(), start) << "the clicked card is in view already";

    shownModel().moveSelection(6);
    settle();
    // Centred at once under Reduce Motion: the card's peg stands in the middle. The list
    // puts its first card at 0, the rod's leading end before it.
    const double pegX = ClotheslineLayout::clipX(10) - ClotheslineLayout::leadingPadding - contentX();
    EXPECT_NEAR(pegX, 500, 1);

    state->raiseHistoryPresentationID();
    settle();
    EXPECT_DOUBLE_EQ(contentX(), list()->property("originX").toDouble()) << "each showing starts at the rod's start";
}

TEST_F(ClotheslineRailTest, TheHoverFollowsTheCardThatScrollsUnderAStillPointer) {
    showPanel(textRecords(20), QSize(1000, panelHeight));
    std::vector<QQuickItem*> slots = slotsOf(*root);
    ASSERT_GE(slots.size(), 3u);
    test::movePointer(window, test::rectOf(*test::item(*slots[1], "cardSurface")).center());
    settle();
    ASSERT_TRUE(slots[1]->property("isHovering").toBool());

    // One pitch along, the next card lies under the pointer, which has not moved; the
    // hover moves with the next frame drawn.
    list()->setProperty("contentX", contentX() + ClotheslineLayout::cardPitch);
    (void)grab();
    EXPECT_FALSE(slots[1]->property("isHovering").toBool());
    EXPECT_TRUE(slots[2]->property("isHovering").toBool());
}

TEST_F(ClotheslineRailTest, ACardGrowsUnderThePointerAndGivesUnderAPressByAMotionNotAJump) {
    setReduceMotion(false);
    showPanel(textRecords(3));
    scheduler->advance(1);
    settle();
    QQuickItem* slot = slotsOf(*root).at(1);
    const auto* card = slot->findChild<ClotheslineSlotState*>();
    QObject* scale = QQmlListReference(test::item(*slot, "hangingCard"), "transform").at(0);
    const auto xScale = [scale] { return scale->property("xScale").toDouble(); };

    test::movePointer(window, test::rectOf(*test::item(*slot, "cardSurface")).center());
    EXPECT_DOUBLE_EQ(card->scale(), 1.04);
    EXPECT_EQ(card->scaleDuration(), DesignTheme::durationMs({MotionCurve::Kind::spring, 0.26, 0.72}));
    EXPECT_LT(xScale(), 1.04) << "the card springs towards its hover size";

    slot->setProperty("isPressed", true);
    EXPECT_DOUBLE_EQ(card->scale(), 0.985);
    EXPECT_EQ(card->scaleDuration(),
              DesignTheme::durationMs(motionCurve(PanelTheme::current().recipe.motion, MotionFamily::press)));
    EXPECT_GT(xScale(), 0.985) << "and eases into the press";
}

TEST_F(ClotheslineRailTest, AnEmptyRailHangsItsPlaceholderAskewAndAsksForNothing) {
    showPanel({});
    EXPECT_FALSE(list()->isVisible());
    QQuickItem* card = item("emptyCard");
    ASSERT_TRUE(card && card->isVisible());
    EXPECT_DOUBLE_EQ(card->property("angle").toDouble(), -1.2);
    EXPECT_EQ(item("emptyTitle")->property("text"), shownModel().emptyStateValue()["title"]);
    EXPECT_FALSE(shown->isLoadingMore()) << "no card asked for more";
    test::keepRender(grab(), "clothesline-rail-empty");
}

TEST_F(ClotheslineRailTest, ACardSwingsInAfterItsDelayAndACutIntroSettlesItAtOnce) {
    setReduceMotion(false);
    showPanel(textRecords(3));
    std::vector<QQuickItem*> slots = slotsOf(*root);
    ASSERT_EQ(slots.size(), 3u);
    auto* first = slots[0]->findChild<ClotheslineSlotState*>();
    auto* second = slots[1]->findChild<ClotheslineSlotState*>();
    ASSERT_TRUE(first && second);
    ASSERT_FALSE(first->hasSettled());
    const std::uint32_t seed = ClotheslineLayout::tiltSeed(uuid(1));
    EXPECT_DOUBLE_EQ(first->angle(), ClotheslineLayout::slotAngle(seed, {false, 0, false, false, false}));

    scheduler->advance(ClotheslineLayout::introDelay(seed));
    EXPECT_TRUE(first->hasSettled());
    EXPECT_FALSE(first->isIntroCut());

    shown->endIntroNow();
    EXPECT_TRUE(second->hasSettled());
    EXPECT_TRUE(second->isIntroCut());
    EXPECT_FALSE(second->hasPendingIntro()) << "a cut intro's timer is gone";
    EXPECT_NEAR(second->angle(), ClotheslineLayout::restingAngle(ClotheslineLayout::tiltSeed(uuid(2))) + 0.001, 1e-9);
}

TEST_F(ClotheslineRailTest, ASlotReusedForACardFurtherOnStartsOverAsThatCard) {
    setReduceMotion(false);
    showPanel(textRecords(40), QSize(1000, panelHeight));
    // The first cards swing in; the intro of the rail goes on.
    scheduler->advance(0.2);
    settle();
    const std::vector<QQuickItem*> first = slotsOf(*root);
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(first.front()->findChild<ClotheslineSlotState*>()->hasSettled());
    first.front()->setProperty("isPressed", true);

    list()->setProperty("contentX", 20 * ClotheslineLayout::cardPitch);
    settle();
    int reused = 0;
    for (QQuickItem* slot : slotsOf(*root)) {
        // The slots in view (the list keeps the first card's slot as its current item).
        if (slot->x() < contentX() || slot->x() + slot->width() > contentX() + list()->width()) {
            continue;
        }
        const auto* state = slot->findChild<ClotheslineSlotState*>();
        const QString key = slot->property("key").toString();
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(state->key(), key);
        EXPECT_FALSE(state->hasSettled()) << "a card new to the rail swings in";
        EXPECT_TRUE(state->hasPendingIntro());
        EXPECT_EQ(state->motionDuration(), 0) << "and starts from its own tilt at once";
        EXPECT_FALSE(slot->property("isPressed").toBool());
        reused += std::count(first.begin(), first.end(), slot) > 0 ? 1 : 0;
    }
    EXPECT_GT(reused, 0) << "the rail made slots anew instead of reusing them";
}

// A hanging card says what the drawer's card says of the same record: a file deleted
// since it was copied reads "文件已不存在", and the card's picture shows it too.
TEST_F(ClotheslineRailTest, AFileCardWhoseFileIsGoneReadsAsTheDrawersCard) {
    struct Thumbnails {
        explicit Thumbnails(std::shared_ptr<MainExecutor> executor) {
            FileThumbnailCache::installShared(
                std::make_shared<FileThumbnailCache>(std::make_shared<FakeApplicationIcons>(), std::move(executor),
                                                     [](std::function<void()> job) { job(); }));
        }
        ~Thumbnails() { FileThumbnailCache::installShared(nullptr); }
    } thumbnails(executor);
    const std::string gone = "/nonexistent/季度报告.pdf";
    std::vector<ClipboardRecord> records = textRecords(3);
    records.insert(records.begin() + 1, testing::recordFixture(uuid(90), ClipboardKind::file, gone, gone, std::nullopt,
                                                               std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                               records.front().createdAt.addingSeconds(-0.5)));
    showPanel(records, QSize(1000, panelHeight));
    settle();
    QCoreApplication::processEvents();
    QQuickItem* card = nullptr;
    for (QQuickItem* slot : slotsOf(*root)) {
        if (slot->property("card").toMap().value("kind") == "file") {
            card = slot;
        }
    }
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(test::item(*card, "headerTitle")->property("text").toString(), "文件已不存在");
    EXPECT_EQ(test::item(*card, "countText")->property("text").toString(), "1 个项目");

    // The picture the rail keeps of the card: its title in the warning colour, where
    // the summary that came after the first painting put it.
    ASSERT_TRUE(QQmlProperty::read(test::item(*card, "cardPicture"), "layer.enabled").toBool());
    const QImage kept = window.grabWindow().copy(test::rectOf(*card, "headerTitle").toAlignedRect());
    const QColor warning = palette(&ThemePalette::warning);
    int warm = 0;
    for (int y = 0; y < kept.height(); ++y) {
        for (int x = 0; x < kept.width(); ++x) {
            warm += test::near(kept.pixelColor(x, y), warning, 48) ? 1 : 0;
        }
    }
    EXPECT_GT(warm, 20) << "the kept picture still shows the card as first painted";
}

TEST_F(ClotheslineRailTest, ALiftedCardHangsFaintAtTheLiftsTiltWhateverItsSelection) {
    showPanel(textRecords(3));
    shown->beginLift(shownModel().displayedItems()[0], Point{});
    settle();
    QQuickItem* lifted = slotsOf(*root)[0];
    EXPECT_DOUBLE_EQ(lifted->findChild<ClotheslineSlotState*>()->angle(), -4);
    EXPECT_DOUBLE_EQ(test::item(*lifted, "hangingCard")->opacity(), 0.35);
}

// ---- The drawing in each theme

class ClotheslineDrawingTest : public ClotheslinePanelViewFixture, public ::testing::WithParamInterface<AppTheme> {
protected:
    void SetUp() override { PanelThemeController::shared().applyTheme(GetParam(), ThemeSurfaceSolidityMap{}); }
};

TEST_P(ClotheslineDrawingTest, TheRodThePegsTheCardsAndTheirStates) {
    std::vector<ClipboardRecord> records = textRecords(5);
    showPanel(records);
    const std::optional<ClipboardGroup> folder = createFolder("工作", {uuid(2)});
    ASSERT_TRUE(folder);
    shownModel().setSelectedFilter(HistoryFilter::favorites);
    settle();
    shownModel().setSelectedFilter(HistoryFilter::all);
    settle();
    shownModel().enterMultiSelect();
    shownModel().toggleChecked(records[2], ID::record(uuid(3)));
    settle();
    const QImage frame = grab();
    const QString theme = QString::fromLatin1(rawValue(GetParam()).data());
    test::keepRender(frame, "clothesline-rail-" + theme);

    // The rod from y 10 to 16 of the rail, its shadow to 24; the rail starts at 46.
    const double rail = ClotheslineLayout::toolbarZoneHeight;
    const QColor rodMiddle = test::at(frame, QPointF(20, rail + 13));
    EXPECT_TRUE(test::near(rodMiddle, QColor::fromRgbF(0.8, 0.8, 0.8), 20)) << rodMiddle.name().toStdString();
    EXPECT_TRUE(test::near(test::at(frame, QPointF(20, rail + 8)), beneath, 4));
    EXPECT_FALSE(test::near(test::at(frame, QPointF(20, rail + 17)), beneath, 4)) << "the rod's shadow";
    EXPECT_TRUE(test::near(test::at(frame, QPointF(20, rail + 25)), beneath, 4));
    // The leading finial 4 points in from the outer edge.
    EXPECT_NE(test::at(frame, QPointF(11, rail + 13)), rodMiddle);

    const std::vector<QQuickItem*> slots = slotsOf(*root);
    ASSERT_EQ(slots.size(), 5u);
    // Each card is drawn as it is now, even in a slot the filters' round trip reused: the
    // last hangs from a wooden peg, neither selected nor checked.
    const QColor wood = test::at(frame, test::rectOf(*test::item(*slots[4], "peg")).center() + QPointF(3, 6));
    EXPECT_GT(wood.red(), wood.blue() + 40) << wood.name().toStdString();
    QQuickItem* checked = test::item(*slots[2], "hangingCard");
    const bool heavy = GetParam() == AppTheme::pixel || GetParam() == AppTheme::brutalism;
    EXPECT_DOUBLE_EQ(checked->property("borderWidth").toDouble(), heavy ? 2 : 1.5);
    EXPECT_EQ(checked->property("borderColor").value<QColor>(), palette(&ThemePalette::accent));
    const auto* shadow = test::item(*checked, "cardShadow");
    if (GetParam() == AppTheme::pixel) {
        EXPECT_EQ(shadow->property("radius").toDouble(), 0);
        EXPECT_EQ(shadow->property("offsetX").toDouble(), 3);
        EXPECT_EQ(shadow->property("offsetY").toDouble(), 3);
    } else {
        EXPECT_EQ(shadow->property("radius").toDouble(), 8) << "checked but not selected: the plain shadow";
        EXPECT_EQ(shadow->property("color").value<QColor>(), QColor::fromRgbF(0, 0, 0, 0.24));
    }
}

TEST_P(ClotheslineDrawingTest, FoldersFanTwoSheetsAndAPressWinsOverAHover) {
    showPanel(textRecords(2));
    ASSERT_TRUE(createFolder("工作", {uuid(1)}));
    shownModel().setSelectedFilter(HistoryFilter::favorites);
    settle();
    std::vector<QQuickItem*> slots = slotsOf(*root);
    ASSERT_FALSE(slots.empty());
    QQuickItem* folderCard = test::item(*slots[0], "hangingCard");
    EXPECT_TRUE(test::item(*folderCard, "stackSheets")->isVisible());
    test::keepRender(grab(), "clothesline-folder-" + QString::fromLatin1(rawValue(GetParam()).data()));

    auto* card = slots[0]->findChild<ClotheslineSlotState*>();
    card->setHovering(true);
    card->setPressed(true);
    const auto transforms = QQmlListReference(folderCard, "transform");
    ASSERT_EQ(transforms.count(), 2);
    EXPECT_DOUBLE_EQ(transforms.at(0)->property("xScale").toDouble(), 0.985);
    card->setPressed(false);
    EXPECT_DOUBLE_EQ(transforms.at(0)->property("xScale").toDouble(), 1.04);
}

TAVRILUNE_ALL_THEMES(ClotheslineDrawingTest);

} // namespace
} // namespace tavrilune::testing

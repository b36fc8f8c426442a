#include "app/panels/dropdown/MasonryLayout.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

// Four cards 100 high in a layout given no width: two rows of two.
struct Fixture {
    Fixture() {
        for (int n = 0; n < 4; ++n) {
            auto* card = new QQuickItem(&layout);
            card->setImplicitHeight(100);
            card->setParentItem(&layout);
            cards.push_back(card);
        }
        layout.layoutNow();
    }

    MasonryLayout layout;
    std::vector<QQuickItem*> cards;
};

TEST(MasonryLayoutTests, WithoutAWidthItLaysOut304WideAndShowsEveryCard) {
    Fixture fixture;
    EXPECT_EQ(fixture.layout.implicitWidth(), 304);
    EXPECT_EQ(fixture.layout.implicitHeight(), 208);
    EXPECT_EQ(fixture.cards[3]->position(), QPointF(156, 108));
    EXPECT_EQ(fixture.cards[3]->width(), 148);
    for (QQuickItem* card : fixture.cards) {
        EXPECT_TRUE(card->isVisible());
    }
}

// Cards are made at the announced column width, so it must be the width the layout gives.
TEST(MasonryLayoutTests, ColumnWidthIsTheWidthCardsAreGiven) {
    Fixture fixture;
    EXPECT_EQ(fixture.layout.columnWidth(), fixture.cards[0]->width());

    int announced = 0;
    QObject::connect(&fixture.layout, &MasonryLayout::columnWidthChanged, [&] { ++announced; });
    fixture.layout.setWidth(400);
    fixture.layout.setSpacing(10);
    fixture.layout.layoutNow();
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(fixture.layout.columnWidth(), 195);
    EXPECT_EQ(fixture.cards[0]->width(), 195);
}

TEST(MasonryLayoutTests, CardsOutsideTheShownSpanAreHiddenButKeepTheirPlace) {
    Fixture fixture;
    fixture.layout.setVisibleTop(120);
    fixture.layout.setVisibleBottom(300);
    EXPECT_FALSE(fixture.cards[0]->isVisible());
    EXPECT_FALSE(fixture.cards[1]->isVisible());
    EXPECT_TRUE(fixture.cards[2]->isVisible());
    EXPECT_EQ(fixture.cards[0]->position(), QPointF(0, 0));

    // A card that grows is measured even while hidden, and the span is applied again.
    fixture.cards[0]->setImplicitHeight(150);
    fixture.layout.layoutNow();
    EXPECT_EQ(fixture.cards[0]->height(), 150);
    EXPECT_TRUE(fixture.cards[0]->isVisible());
    EXPECT_EQ(fixture.cards[2]->position(), QPointF(156, 108));

    fixture.layout.setVisibleTop(-1e9);
    fixture.layout.setVisibleBottom(50);
    EXPECT_TRUE(fixture.cards[0]->isVisible());
    EXPECT_FALSE(fixture.cards[2]->isVisible());
}

} // namespace
} // namespace tavrilune

#include "core/history/HistoryDeletion.h"
#include "tests/support/ClipboardRecordFixture.h"

#include <array>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using Kind = HistoryQuery::Kind;
using Scope = HistoryDeleteConfirmation::Scope;
using Choice = HistoryDeleteConfirmation::Choice;

ClipboardRecord recordOfKind(ClipboardKind kind, bool favorite) {
    ClipboardRecord result = testing::recordFixture(Uuid{}, kind, "x");
    if (favorite) {
        result.favoritedAt = Date::fromSecondsSince1970(1);
    }
    return result;
}

TEST(HistoryDeletionTests, RemovesRecordsOfItsKindAndFavoritesOnlyWhenAsked) {
    const ClipboardRecord text = recordOfKind(ClipboardKind::text, false);
    const ClipboardRecord favoriteText = recordOfKind(ClipboardKind::text, true);
    const ClipboardRecord link = recordOfKind(ClipboardKind::link, false);
    const ClipboardRecord image = recordOfKind(ClipboardKind::image, false);
    const ClipboardRecord file = recordOfKind(ClipboardKind::file, false);
    const ClipboardRecord favoriteFile = recordOfKind(ClipboardKind::file, true);

    struct Case {
        HistoryDeletion deletion;
        // text, favourite text, link, image, file, favourite file
        std::array<bool, 6> removes;
    };
    const Case cases[] = {
        {{Kind::text, false, false}, {true, false, false, false, false, false}},
        {{Kind::text, false, true}, {true, true, false, false, false, false}},
        {{Kind::all, true, true}, {false, true, false, false, false, true}},
        {{Kind::all, true, false}, {false, true, false, false, false, true}}, // favourites-only wins
        {{Kind::file, true, false}, {false, false, false, false, false, true}},
        {{Kind::textAndLink, false, false}, {true, false, true, false, false, false}},
        {{Kind::textAndLink, false, true}, {true, true, true, false, false, false}},
        {{Kind::image, false, true}, {false, false, false, true, false, false}},
        {HistoryDeletion::all(false), {true, false, true, true, true, false}},
        {HistoryDeletion::all(true), {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        const ClipboardRecord* records[] = {&text, &favoriteText, &link, &image, &file, &favoriteFile};
        for (std::size_t i = 0; i < std::size(records); ++i) {
            EXPECT_EQ(c.deletion.matches(*records[i]), c.removes[i])
                << rawValue(c.deletion.kind) << " " << c.deletion.favoritesOnly << c.deletion.includingFavorites
                << " record " << i;
        }
    }
    // The flags are kept as given; equal deletions hash alike.
    const HistoryDeletion favoritesOnly{Kind::all, true, false};
    EXPECT_FALSE(favoritesOnly.includingFavorites);
    EXPECT_NE(favoritesOnly, (HistoryDeletion{Kind::all, true, true}));
    EXPECT_EQ(HistoryDeletion::all(true), (HistoryDeletion{Kind::all, false, true}));
    EXPECT_EQ(std::hash<HistoryDeletion>{}(HistoryDeletion::all(true)),
              std::hash<HistoryDeletion>{}(HistoryDeletion{Kind::all, false, true}));
}

TEST(HistoryDeleteConfirmationTests, StartsWithOptionsOffFocusOnCancelAndNoCount) {
    const HistoryDeleteConfirmation confirmation(Scope::kind(Kind::image), "图片");
    EXPECT_EQ(confirmation.scope(), Scope::kind(Kind::image));
    EXPECT_EQ(confirmation.scopeTitle(), "图片");
    EXPECT_FALSE(confirmation.deleteAll());
    EXPECT_FALSE(confirmation.includeFavorites());
    EXPECT_EQ(confirmation.focusedChoice(), Choice::cancel);
    EXPECT_EQ(confirmation.matchingCount(), std::nullopt);
    EXPECT_TRUE(confirmation.canConfirm());
    EXPECT_NE(Scope::kind(Kind::all), Scope::all());
    EXPECT_NE(Scope::kind(Kind::text), Scope::kind(Kind::link));
}

TEST(HistoryDeleteConfirmationTests, ScopeAndOptionsSelectTheDeletion) {
    struct Case {
        const char* name;
        Scope scope;
        bool deleteAll;
        bool includeFavorites;
        HistoryDeletion deletion;
        bool showsDeleteAllOption;
        bool includeFavoritesLocked;
        bool effectiveIncludeFavorites;
        bool deletesAllHistory;
    };
    const Case cases[] = {
        {"text", Scope::kind(Kind::text), false, false, {Kind::text, false, false}, true, false, false, false},
        {"text+fav", Scope::kind(Kind::text), false, true, {Kind::text, false, true}, true, false, true, false},
        {"text+all", Scope::kind(Kind::text), true, false, {Kind::all, false, false}, true, false, false, true},
        {"text+all+fav", Scope::kind(Kind::text), true, true, {Kind::all, false, true}, true, false, true, true},
        {"all", Scope::all(), false, false, {Kind::all, false, false}, false, false, false, true},
        {"all+fav", Scope::all(), false, true, {Kind::all, false, true}, false, false, true, true},
        {"favorites", Scope::favorites(), false, false, {Kind::all, true, true}, true, true, true, false},
        {"favorites+all", Scope::favorites(), true, false, {Kind::all, false, true}, true, true, true, true},
    };
    for (const Case& c : cases) {
        HistoryDeleteConfirmation confirmation(c.scope, "");
        confirmation.setDeleteAll(c.deleteAll);
        confirmation.setIncludeFavorites(c.includeFavorites);
        EXPECT_EQ(confirmation.deletion(), c.deletion) << c.name;
        EXPECT_EQ(confirmation.showsDeleteAllOption(), c.showsDeleteAllOption) << c.name;
        EXPECT_EQ(confirmation.includeFavoritesLocked(), c.includeFavoritesLocked) << c.name;
        EXPECT_EQ(confirmation.effectiveIncludeFavorites(), c.effectiveIncludeFavorites) << c.name;
        EXPECT_EQ(confirmation.deletesAllHistory(), c.deletesAllHistory) << c.name;
    }
}

TEST(HistoryDeleteConfirmationTests, OptionsThatDoNotApplyToTheScopeChangeNothing) {
    HistoryDeleteConfirmation whole(Scope::all(), "");
    const HistoryDeleteConfirmation untouchedWhole = whole;
    whole.setDeleteAll(true);
    EXPECT_FALSE(whole.deleteAll());
    EXPECT_EQ(whole, untouchedWhole);

    HistoryDeleteConfirmation favorites(Scope::favorites(), "");
    favorites.setIncludeFavorites(true);
    EXPECT_FALSE(favorites.includeFavorites());
    EXPECT_TRUE(favorites.effectiveIncludeFavorites());
}

TEST(HistoryDeleteConfirmationTests, ACountOfZeroForTheCurrentDeletionKeepsFocusOffConfirm) {
    HistoryDeleteConfirmation confirmation(Scope::kind(Kind::text), "");
    confirmation.moveFocus(true);
    EXPECT_EQ(confirmation.focusedChoice(), Choice::confirm);

    confirmation.setMatchingCount(0, confirmation.deletion());
    EXPECT_EQ(confirmation.matchingCount(), 0);
    EXPECT_FALSE(confirmation.canConfirm());
    EXPECT_EQ(confirmation.focusedChoice(), Choice::cancel);
    confirmation.moveFocus(true);
    EXPECT_EQ(confirmation.focusedChoice(), Choice::cancel);
    confirmation.toggleFocus();
    EXPECT_EQ(confirmation.focusedChoice(), Choice::cancel);

    // Another deletion: the stored zero no longer applies.
    confirmation.setIncludeFavorites(true);
    EXPECT_EQ(confirmation.matchingCount(), std::nullopt);
    EXPECT_TRUE(confirmation.canConfirm());
    confirmation.toggleFocus();
    EXPECT_EQ(confirmation.focusedChoice(), Choice::confirm);

    // Back to the counted deletion: the zero applies again and takes the focus back.
    confirmation.setIncludeFavorites(false);
    EXPECT_EQ(confirmation.matchingCount(), 0);
    EXPECT_FALSE(confirmation.canConfirm());
    EXPECT_EQ(confirmation.focusedChoice(), Choice::cancel);
}

TEST(HistoryDeleteConfirmationTests, CountsForOtherDeletionsOrFailedCountsLeaveConfirmingPossible) {
    HistoryDeleteConfirmation confirmation(Scope::favorites(), "");
    confirmation.moveFocus(true);

    confirmation.setMatchingCount(0, HistoryDeletion{Kind::text, false, false});
    EXPECT_EQ(confirmation.focusedChoice(), Choice::confirm);
    EXPECT_TRUE(confirmation.canConfirm());
    EXPECT_EQ(confirmation.matchingCount(), std::nullopt);

    confirmation.setMatchingCount(std::nullopt, confirmation.deletion());
    EXPECT_EQ(confirmation.matchingCount(), std::nullopt);
    EXPECT_TRUE(confirmation.canConfirm());

    confirmation.setMatchingCount(12, confirmation.deletion());
    EXPECT_EQ(confirmation.matchingCount(), 12);
    EXPECT_EQ(confirmation.focusedChoice(), Choice::confirm);
    confirmation.toggleFocus();
    EXPECT_EQ(confirmation.focusedChoice(), Choice::cancel);

    // Turning on delete-all for a scope whose whole-history count is known to be 0.
    confirmation.setMatchingCount(0, HistoryDeletion::all(true));
    confirmation.moveFocus(true);
    EXPECT_EQ(confirmation.focusedChoice(), Choice::confirm);
    confirmation.setDeleteAll(true);
    EXPECT_EQ(confirmation.focusedChoice(), Choice::cancel);
    EXPECT_FALSE(confirmation.canConfirm());
}

} // namespace
} // namespace tavrilune

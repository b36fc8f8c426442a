#include "core/recording/RecordDurationSecondsFieldLogic.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

namespace Field = RecordDurationSecondsFieldLogic;

// The box wired as the settings popover wires it: every change of the text applies it,
// and every change of the bound value may rewrite the text, which applies again.
struct DurationBox {
    double bound;
    std::string draft;
    bool isFocused = true;
    std::vector<double> applied;

    void setBound(double value) {
        bound = value;
        setDraft(Field::draftAfterBoundChange(draft, isFocused, value));
    }

    void setDraft(std::string text) {
        if (text == draft) {
            return;
        }
        draft = std::move(text);
        if (const auto value = Field::applyDraftIfValid(draft, bound)) {
            applied.push_back(*value);
            setBound(*value);
        }
    }

    void type(std::string_view text) {
        for (std::size_t length = 1; length <= text.size(); ++length) {
            setDraft(std::string(text.substr(0, length)));
        }
    }

    void commit() {
        const Field::Commit result = Field::commit(draft, bound);
        if (result.value && *result.value != bound) {
            setBound(*result.value);
        }
        setDraft(result.draft);
    }
};

TEST(RecordDurationSecondsFieldTest, TypingAppliesWholeNumbersAndCommitRounds) {
    const struct {
        const char* name;
        double bound;
        const char* typed;
        bool commits;
        std::vector<double> applied;
        double finalBound;
        const char* finalDraft;
    } cases[] = {
        {"zero at 30", 30, "0", false, {1}, 1, "1"},
        {"negative", 30, "-3", false, {1}, 1, "1"},
        {"zero at 1 waits for commit", 1, "0", false, {}, 1, "0"},
        {"zero at 1 committed", 1, "0", true, {}, 1, "1"},
        {"digit by digit", 30, "5000", false, {5, 50, 500, 1800}, 1800, "1800"},
        {"decimal", 30, "12.6", true, {1, 12}, 13, "13"},
        {"leading space", 30, " 4", false, {4}, 4, "4"},
        {"cleared", 30, "", true, {}, 30, "30"},
        {"letters", 30, "abc", true, {}, 30, "30"},
        {"plus sign", 30, "+7", false, {7}, 7, "+7"},
        {"two signs", 30, "+-7", false, {}, 30, "+-7"},
        {"decimal comma", 30, "1,5", true, {1}, 1, "1"},
        {"trailing point", 30, "12.", true, {1, 12}, 12, "12"},
        {"leading point", 30, ".5", true, {}, 1, "1"},
        {"exponent", 30, "1e3", true, {1}, 1000, "1000"},
        {"point alone", 30, ".", true, {}, 30, "30"},
        {"exponent alone", 30, "e3", true, {}, 30, "30"},
        {"infinity", 30, "inf", true, {}, 30, "30"},
        {"not a number", 30, "nan", true, {}, 30, "30"},
        {"too large for a double", 30, "1e400", true, {1}, 1, "1"},
        {"too small for a double", 30, "2e-400", true, {2}, 1, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DurationBox box{c.bound, Field::label(c.bound)};
        box.setDraft("");
        box.type(c.typed);
        if (c.commits) {
            box.commit();
        }
        EXPECT_EQ(box.applied, c.applied);
        EXPECT_EQ(box.bound, c.finalBound);
        EXPECT_EQ(box.draft, c.finalDraft);
    }
}

TEST(RecordDurationSecondsFieldTest, WholeNumbersBeyondSixtyFourBitsApplyNothing) {
    EXPECT_EQ(Field::applyDraftIfValid("9223372036854775808", 30), std::nullopt);
    EXPECT_EQ(Field::applyDraftIfValid("-9223372036854775808", 30), 1);
    EXPECT_EQ(Field::applyDraftIfValid("-9223372036854775809", 30), std::nullopt);
    EXPECT_EQ(Field::applyDraftIfValid(" 1800\n", 1800), std::nullopt);
    EXPECT_EQ(Field::commit("1800.4", 30), (Field::Commit{1800, "1800"}));
    EXPECT_EQ(Field::commit("0.5", 30), (Field::Commit{1, "1"}));
    EXPECT_EQ(Field::commit("0x1A", 30), (Field::Commit{std::nullopt, "30"}));
    EXPECT_EQ(Field::commit("-1e3", 30), (Field::Commit{1, "1"}));
    EXPECT_EQ(Field::applyDraftIfValid("9223372036854775807", 30), 1800);
}

TEST(RecordDurationSecondsFieldTest, BoundChangesRewriteTheTextUnlessItAlreadyReadsSo) {
    EXPECT_EQ(Field::draftAfterBoundChange("45", true, 60), "60");
    EXPECT_EQ(Field::draftAfterBoundChange("060", true, 60), "060");
    EXPECT_EQ(Field::draftAfterBoundChange("30", true, 29.6), "30");
    EXPECT_EQ(Field::draftAfterBoundChange("060", false, 60), "60");
    EXPECT_EQ(Field::draftAfterBoundChange(" 60", true, 60), "60");

    const struct {
        double seconds;
        const char* text;
    } labels[] = {{29.6, "30"},   {2.5, "3"},       {1, "1"},           {0.2, "1"}, {-5, "1"},
                  {5000, "1800"}, {1799.6, "1800"}, {INFINITY, "1800"}, {NAN, "1"}};
    for (const auto& c : labels) {
        EXPECT_EQ(Field::label(c.seconds), c.text) << c.seconds;
    }
}

} // namespace
} // namespace tavrilune

#include "app/panels/design/NumberFieldLogic.h"

#include <cmath>
#include <limits>
#include <memory>

#include <QLocale>
#include <gtest/gtest.h>

namespace tavrilune {
namespace {

// How often a signal fired.
template <typename Object, typename Signal>
std::shared_ptr<int> count(Object& object, Signal signal) {
    auto fired = std::make_shared<int>(0);
    QObject::connect(&object, signal, [fired] { ++*fired; });
    return fired;
}

class NumericFieldLogicTests : public ::testing::Test {
protected:
    void SetUp() override {
        field_.setLowerBound(0);
        field_.setUpperBound(200);
        field_.setValue(12);
        field_.setUnit(QStringLiteral("分钟"));
        field_.appear();
    }

    // Types `draft` into the focused field and leaves it.
    void typeAndLeave(const QString& draft) {
        field_.setFocused(true);
        field_.setDraft(draft);
        field_.setFocused(false);
    }

    NumericFieldLogic field_;
};

TEST_F(NumericFieldLogicTests, TypingChangesOnlyTheDraft) {
    EXPECT_EQ(field_.draft(), "12");
    const auto written = count(field_, &NumericFieldLogic::valueWritten);
    field_.setFocused(true);
    field_.setDraft(QStringLiteral("150"));
    EXPECT_EQ(field_.value(), 12);
    EXPECT_EQ(*written, 0);
}

TEST_F(NumericFieldLogicTests, LeavingTheFieldCommitsTheCleanedClampedDraft) {
    const std::pair<const char*, std::int64_t> cases[] = {{"1,50", 150}, {"-20", 20}, {"500", 200},
                                                          {"三十", 12},  {"abc", 12}, {"", 12}};
    for (const auto& [draft, expected] : cases) {
        field_.setValue(12);
        typeAndLeave(QString::fromUtf8(draft));
        EXPECT_EQ(field_.value(), expected) << draft;
        // The draft shows the committed value again, also when the typed one was refused.
        EXPECT_EQ(field_.draft(), QString::number(expected)) << draft;
    }
}

TEST_F(NumericFieldLogicTests, ReturnCommitsAndTellsTheOwnerOnlyOfChanges) {
    const auto written = count(field_, &NumericFieldLogic::valueWritten);
    field_.setFocused(true);
    field_.setDraft(QStringLiteral("42"));
    field_.commitDraft();
    EXPECT_EQ(field_.value(), 42);
    EXPECT_EQ(*written, 1);
    // Leaving afterwards commits the same draft again and writes nothing new.
    field_.setFocused(false);
    EXPECT_EQ(*written, 1);
}

TEST_F(NumericFieldLogicTests, AValueFromOutsideWaitsWhileTheUserTypes) {
    field_.setFocused(true);
    field_.setDraft(QStringLiteral("77"));
    field_.setValue(30);
    EXPECT_EQ(field_.draft(), "77");
    field_.setFocused(false);
    EXPECT_EQ(field_.value(), 77);

    field_.setValue(30);
    EXPECT_EQ(field_.draft(), "30");
}

TEST_F(NumericFieldLogicTests, StepsStartFromTheValueAndStopAtTheBounds) {
    field_.setUpperBound(100);
    field_.setStep(5);
    field_.setValue(42);
    field_.setFocused(true);
    field_.setDraft(QStringLiteral("9"));
    field_.increment();
    EXPECT_EQ(field_.value(), 47);
    EXPECT_EQ(field_.draft(), "47");
    field_.setValue(98);
    field_.accessibilityIncrement();
    EXPECT_EQ(field_.value(), 100);
    EXPECT_FALSE(field_.canIncrement());
    field_.setValue(3);
    field_.decrement();
    EXPECT_EQ(field_.value(), 0);
    EXPECT_FALSE(field_.canDecrement());
    EXPECT_TRUE(field_.canIncrement());
}

TEST_F(NumericFieldLogicTests, SpeaksTheValueWithItsUnit) {
    EXPECT_EQ(field_.accessibleLabel(), "12 分钟");
    EXPECT_EQ(field_.accessibleValue(), "12");
}

TEST(NumericFieldLogicQmlTests, NumbersBeyondTheIntegerRangeAreHeldAtItsEnds) {
    EXPECT_EQ(integerFromQml(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(integerFromQml(-1e300), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(integerFromQml(std::nan("")), 0);
    EXPECT_EQ(integerFromQml(9007199254740993.0), 9007199254740992);
    EXPECT_EQ(integerFromQml(-42), -42);
}

class BudgetFieldLogicTests : public ::testing::Test {
protected:
    void SetUp() override {
        // The grouping separator comes from the locale, so the test pins one.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        field_.setLowerBound(1);
        field_.setUpperBound(100000);
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    BudgetFieldLogic field_;
};

TEST_F(BudgetFieldLogicTests, GroupedTextIsValidAndLeavingTurnsItIntoPlainDigits) {
    EXPECT_EQ(BudgetFieldLogic::groupingSeparator(), ",");
    const auto written = count(field_, &BudgetFieldLogic::textWritten);
    field_.setText(QStringLiteral("10,000"));
    EXPECT_FALSE(field_.invalid());
    EXPECT_EQ(field_.parsedValue(), QVariant(10000.0));
    field_.setFocused(true);
    field_.setFocused(false);
    EXPECT_EQ(field_.text(), "10000");
    EXPECT_EQ(*written, 1);

    field_.setText(QStringLiteral(" 42 "));
    field_.submit();
    EXPECT_EQ(field_.text(), "42");
}

TEST_F(BudgetFieldLogicTests, InvalidTextStaysAsTypedWithTheHintAndNoSteppers) {
    for (const char* text : {"1,00", "10000,000", "0", "+5", "-5", "5.0", "200000"}) {
        field_.setText(QString::fromUtf8(text));
        EXPECT_TRUE(field_.invalid()) << text;
        EXPECT_FALSE(field_.parsedValue().isValid()) << text;
        EXPECT_FALSE(field_.canDecrement()) << text;
        EXPECT_FALSE(field_.canIncrement()) << text;
        field_.submit();
        EXPECT_EQ(field_.text(), QString::fromUtf8(text)) << "never clamped or rewritten";
    }
    EXPECT_EQ(field_.hint(), "请输入 1–100000 的整数");
}

TEST_F(BudgetFieldLogicTests, AnInvalidTextBecomesTheLowerBoundWhenTheFieldAppears) {
    const auto written = count(field_, &BudgetFieldLogic::textWritten);
    field_.setText(QString());
    field_.appear();
    EXPECT_EQ(field_.text(), "1");
    EXPECT_EQ(*written, 1);
    field_.setText(QStringLiteral("2,500"));
    field_.appear();
    EXPECT_EQ(field_.text(), "2,500");
}

TEST_F(BudgetFieldLogicTests, SteppersMoveByOneInsideTheRange) {
    field_.setText(QStringLiteral("2"));
    field_.decrement();
    EXPECT_EQ(field_.text(), "1");
    EXPECT_FALSE(field_.canDecrement());
    field_.decrement();
    EXPECT_EQ(field_.text(), "1");
    field_.setText(QStringLiteral("100000"));
    EXPECT_FALSE(field_.canIncrement());
    field_.setText(QStringLiteral("99,999"));
    field_.increment();
    EXPECT_EQ(field_.text(), "100000");
}

TEST_F(BudgetFieldLogicTests, ALocaleGroupingWithAnotherSeparatorRefusesCommas) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    field_.setText(QStringLiteral("10,000"));
    EXPECT_TRUE(field_.invalid());
    field_.setText(QStringLiteral("10.000"));
    EXPECT_FALSE(field_.invalid());
}

} // namespace
} // namespace tavrilune

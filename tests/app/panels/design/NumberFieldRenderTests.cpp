#include <QAccessible>
#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"

namespace tavrilune {
namespace {

using test::at;
using test::over;

const QByteArray kNumberFieldScene = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    id: root
    width: 360; height: 220
    color: Theme.bgBase
    property real limit: 120
    property int modified: 0
    property string budget: "10,000"
    property string blank: ""

    SettingsNumericControl {
        objectName: "numeric"; x: 20; y: 20
        value: root.limit; from: 0; to: 200; unit: "条"
        onValueModified: { root.limit = value; root.modified++ }
    }
    SettingsBudgetField {
        objectName: "budget"; x: 20; y: 70
        text: root.budget; from: 1; to: 100000; unit: "MB"
        onTextEdited: root.budget = text
    }
    SettingsBudgetField {
        objectName: "blank"; x: 200; y: 70
        text: root.blank; from: 1; to: 100000; unit: "MB"
        onTextEdited: root.blank = text
    }
    TextInput { objectName: "elsewhere"; x: 20; y: 180; width: 80; text: "x" }
}
)";

class NumberFieldRenderTests : public test::ThemedControlTest {
protected:
    void SetUp() override {
        ThemedControlTest::SetUp();
        // The budget field reads the locale's grouping separator.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::system());
        ThemedControlTest::TearDown();
    }

    // Replaces the text of the focused field by typing `text`, then presses Return.
    static void enter(QQuickWindow& window, QQuickItem& input, const QString& text) {
        input.forceActiveFocus();
        QMetaObject::invokeMethod(&input, "selectAll");
        test::typeText(window, text);
        test::pressKey(window, Qt::Key_Return);
    }

    // The glyph of a stepper button: its pixel that stands out most from the button.
    static QColor glyph(const QImage& image, const QRectF& button) {
        const QColor fill = at(image, button.topLeft() + QPointF(3, 3));
        QColor strongest = fill;
        for (int y = qRound(button.top()) + 4; y < qRound(button.bottom()) - 4; ++y) {
            for (int x = qRound(button.left()) + 4; x < qRound(button.right()) - 4; ++x) {
                if (test::distance(image.pixelColor(x, y), fill) > test::distance(strongest, fill)) {
                    strongest = image.pixelColor(x, y);
                }
            }
        }
        return strongest;
    }
};

TEST_P(NumberFieldRenderTests, ReturnCommitsTheCleanedDraftClampedIntoTheRange) {
    std::vector<std::pair<double, QString>> results;
    QVariant modified;
    test::render(kNumberFieldScene, {360, 220}, [&](QQuickWindow& window, QQuickItem& root) {
        QQuickItem* input = test::item(root, "numericInput");
        for (const char* draft : {"500", "1,50", "-20", "三十"}) {
            enter(window, *input, QString::fromUtf8(draft));
            results.emplace_back(root.property("limit").toDouble(), input->property("text").toString());
        }
        modified = root.property("modified");
    });
    const std::vector<std::pair<double, QString>> expected = {{200, "200"}, {150, "150"}, {20, "20"}, {20, "20"}};
    EXPECT_EQ(results, expected);
    EXPECT_EQ(modified.toInt(), 3);
}

TEST_P(NumberFieldRenderTests, LeavingTheFieldCommitsAndAnOutsideValueWaitsForIt) {
    QVariant limitWhileTyping, textWhileTyping, limitAfter;
    test::render(kNumberFieldScene, {360, 220}, [&](QQuickWindow& window, QQuickItem& root) {
        QQuickItem* input = test::item(root, "numericInput");
        input->forceActiveFocus();
        QMetaObject::invokeMethod(input, "selectAll");
        test::typeText(window, QStringLiteral("77"));
        root.setProperty("limit", 30);
        textWhileTyping = input->property("text");
        limitWhileTyping = root.property("limit");
        test::item(root, "elsewhere")->forceActiveFocus();
        limitAfter = root.property("limit");
    });
    EXPECT_EQ(textWhileTyping.toString(), "77");
    EXPECT_EQ(limitWhileTyping.toDouble(), 30);
    EXPECT_EQ(limitAfter.toDouble(), 77);
}

TEST_P(NumberFieldRenderTests, AtTheLowerBoundTheMinusButtonIsDimAndTheFieldIsSpokenWithItsUnit) {
    QRectF minus, plus, numeric;
    QImage image;
    QString spoken;
    double spokenValue = -1;
    test::render(kNumberFieldScene, {360, 220}, [&](QQuickWindow& window, QQuickItem& root) {
        root.setProperty("limit", 0);
        image = window.grabWindow();
        QQuickItem* control = test::item(root, "numeric");
        numeric = test::rectOf(*control);
        minus = test::rectOf(*control, "stepper-minus");
        plus = test::rectOf(*control, "stepper-plus");
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        if (accessible) {
            spoken = accessible->text(QAccessible::Name);
            if (QAccessibleValueInterface* value = accessible->valueInterface()) {
                spokenValue = value->currentValue().toDouble();
            }
        }
    });
    keep(image, QStringLiteral("numeric-at-minimum"));
    EXPECT_EQ(numeric.height(), 30);
    EXPECT_EQ(spoken, "0 条");
    EXPECT_EQ(spokenValue, 0);
    // The thin glyphs never cover a pixel fully; the dim one stands out less.
    const auto contrast = [&](const QRectF& button) {
        return test::distance(glyph(image, button), at(image, button.topLeft() + QPointF(3, 3)));
    };
    EXPECT_GT(contrast(plus), contrast(minus) + 20) << contrast(plus) << " " << contrast(minus);
}

TEST_P(NumberFieldRenderTests, AnInvalidBudgetShowsTheHintAndTheDangerFrameAndNeverClamps) {
    QRectF field;
    QImage valid, invalid;
    QVariant hint, hintShown, minusEnabled, plusEnabled, afterReturn;
    test::render(kNumberFieldScene, {360, 220}, [&](QQuickWindow& window, QQuickItem& root) {
        QQuickItem* budget = test::item(root, "budget");
        field = test::rectOf(*budget, "fieldBorder");
        valid = window.grabWindow();
        enter(window, *test::item(*budget, "budgetInput"), QStringLiteral("0"));
        invalid = window.grabWindow();
        QQuickItem* hintText = test::item(*budget, "budgetHint");
        hint = hintText->property("text");
        hintShown = hintText->property("visible");
        minusEnabled = test::item(*budget, "stepper-minus")->property("enabled");
        plusEnabled = test::item(*budget, "stepper-plus")->property("enabled");
        enter(window, *test::item(*budget, "budgetInput"), QStringLiteral("200000"));
        afterReturn = root.property("budget");
    });
    keep(invalid, QStringLiteral("budget-invalid"));
    EXPECT_EQ(hint.toString(), "请输入 1–100000 的整数");
    EXPECT_TRUE(hintShown.toBool());
    EXPECT_FALSE(minusEnabled.toBool());
    EXPECT_FALSE(plusEnabled.toBool());
    EXPECT_EQ(afterReturn.toString(), "200000");

    // The border item reaches one point beyond the outline, and the stroke is centred
    // on the outline: its outer half lies in the item's first row.
    const QPointF edge(field.center().x(), field.top());
    const QColor danger = palette(&ThemePalette::danger);
    EXPECT_LT(test::distance(at(invalid, edge), danger), test::distance(at(valid, edge), danger) - 15)
        << at(invalid, edge).name().toStdString() << " was " << at(valid, edge).name().toStdString();
}

TEST_P(NumberFieldRenderTests, BudgetTextIsNormalisedWhenValidAndABlankOneBecomesTheLowerBound) {
    QVariant budget, blank;
    test::render(kNumberFieldScene, {360, 220}, [&](QQuickWindow&, QQuickItem& root) {
        blank = root.property("blank");
        QQuickItem* input = test::item(*test::item(root, "budget"), "budgetInput");
        input->forceActiveFocus();
        test::item(root, "elsewhere")->forceActiveFocus();
        budget = root.property("budget");
    });
    EXPECT_EQ(blank.toString(), "1");
    EXPECT_EQ(budget.toString(), "10000");
}

TAVRILUNE_ALL_THEMES(NumberFieldRenderTests);

} // namespace
} // namespace tavrilune

#include "app/panels/design/NumberFieldLogic.h"

#include <cmath>
#include <limits>

#include <QLocale>

namespace tavrilune {

namespace {

QString decimal(std::int64_t value) { return QString::number(value); }

} // namespace

std::int64_t integerFromQml(double number) {
    if (std::isnan(number)) {
        return 0;
    }
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (number >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (number <= -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(std::llround(number));
}

NumericFieldLogic::NumericFieldLogic(QObject* parent) : QObject(parent) {
    connect(this, &NumericFieldLogic::valueChanged, this, &NumericFieldLogic::boundsReached);
    connect(this, &NumericFieldLogic::rangeChanged, this, &NumericFieldLogic::boundsReached);
    connect(this, &NumericFieldLogic::valueChanged, this, &NumericFieldLogic::accessibleTextChanged);
    connect(this, &NumericFieldLogic::unitChanged, this, &NumericFieldLogic::accessibleTextChanged);
}

void NumericFieldLogic::setValue(std::int64_t value) {
    if (value == value_) {
        return;
    }
    value_ = value;
    Q_EMIT valueChanged();
    if (!focused_) {
        showValue();
    }
}

void NumericFieldLogic::setLowerBound(std::int64_t bound) {
    if (bound == range_.lowerBound) {
        return;
    }
    range_.lowerBound = bound;
    Q_EMIT rangeChanged();
}

void NumericFieldLogic::setUpperBound(std::int64_t bound) {
    if (bound == range_.upperBound) {
        return;
    }
    range_.upperBound = bound;
    Q_EMIT rangeChanged();
}

void NumericFieldLogic::setStep(std::int64_t step) {
    if (step == step_) {
        return;
    }
    step_ = step;
    Q_EMIT stepChanged();
}

void NumericFieldLogic::setUnit(const QString& unit) {
    if (unit == unit_) {
        return;
    }
    unit_ = unit;
    Q_EMIT unitChanged();
}

void NumericFieldLogic::setDraft(const QString& draft) {
    if (draft == draft_) {
        return;
    }
    draft_ = draft;
    Q_EMIT draftChanged();
}

void NumericFieldLogic::setFocused(bool focused) {
    if (focused == focused_) {
        return;
    }
    focused_ = focused;
    Q_EMIT focusedChanged();
    if (!focused) {
        commitDraft();
    }
}

QString NumericFieldLogic::accessibleLabel() const { return decimal(value_) + QLatin1Char(' ') + unit_; }

QString NumericFieldLogic::accessibleValue() const { return decimal(value_); }

void NumericFieldLogic::appear() { showValue(); }

void NumericFieldLogic::commitDraft() {
    write(SettingsNumericEntry::committedValue(draft_.toStdString(), value_, range_));
    showValue();
}

void NumericFieldLogic::decrement() { stepBy(StepDirection::decrement); }

void NumericFieldLogic::increment() { stepBy(StepDirection::increment); }

void NumericFieldLogic::stepBy(StepDirection direction) {
    // Steps start from the committed value; whatever was typed is overwritten.
    write(SettingsNumericEntry::stepped(value_, step_, direction, range_));
    showValue();
}

void NumericFieldLogic::write(std::int64_t value) {
    if (value == value_) {
        return;
    }
    value_ = value;
    Q_EMIT valueChanged();
    Q_EMIT valueWritten();
}

void NumericFieldLogic::showValue() { setDraft(decimal(value_)); }

BudgetFieldLogic::BudgetFieldLogic(QObject* parent) : QObject(parent) {
    connect(this, &BudgetFieldLogic::textChanged, this, &BudgetFieldLogic::stateChanged);
    connect(this, &BudgetFieldLogic::rangeChanged, this, &BudgetFieldLogic::stateChanged);
}

QString BudgetFieldLogic::groupingSeparator() {
    const QString separator = QLocale().groupSeparator();
    return separator.isEmpty() ? QStringLiteral(",") : separator;
}

void BudgetFieldLogic::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    Q_EMIT textChanged();
}

void BudgetFieldLogic::setLowerBound(std::int64_t bound) {
    if (bound == range_.lowerBound) {
        return;
    }
    range_.lowerBound = bound;
    Q_EMIT rangeChanged();
}

void BudgetFieldLogic::setUpperBound(std::int64_t bound) {
    if (bound == range_.upperBound) {
        return;
    }
    range_.upperBound = bound;
    Q_EMIT rangeChanged();
}

void BudgetFieldLogic::setFocused(bool focused) {
    if (focused == focused_) {
        return;
    }
    focused_ = focused;
    Q_EMIT focusedChanged();
    if (!focused) {
        submit();
    }
}

std::optional<std::int64_t> BudgetFieldLogic::parsed() const {
    return SettingsBudgetEntry::parsed(utf8(), range_, groupingSeparator().toStdString());
}

QVariant BudgetFieldLogic::parsedValue() const {
    const std::optional<std::int64_t> number = parsed();
    return number ? QVariant(static_cast<double>(*number)) : QVariant();
}

bool BudgetFieldLogic::canDecrement() const {
    return SettingsBudgetEntry::canStep(utf8(), StepDirection::decrement, range_, groupingSeparator().toStdString());
}

bool BudgetFieldLogic::canIncrement() const {
    return SettingsBudgetEntry::canStep(utf8(), StepDirection::increment, range_, groupingSeparator().toStdString());
}

QString BudgetFieldLogic::hint() const { return QString::fromStdString(SettingsBudgetEntry::hint(range_)); }

void BudgetFieldLogic::edit(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    Q_EMIT textChanged();
    Q_EMIT textWritten();
}

void BudgetFieldLogic::appear() {
    write(SettingsBudgetEntry::appearingText(utf8(), range_, groupingSeparator().toStdString()));
}

void BudgetFieldLogic::submit() {
    write(SettingsBudgetEntry::normalizedText(utf8(), range_, groupingSeparator().toStdString()));
}

void BudgetFieldLogic::decrement() {
    const auto next =
        SettingsBudgetEntry::steppedText(utf8(), StepDirection::decrement, range_, groupingSeparator().toStdString());
    if (next) {
        write(*next);
    }
}

void BudgetFieldLogic::increment() {
    const auto next =
        SettingsBudgetEntry::steppedText(utf8(), StepDirection::increment, range_, groupingSeparator().toStdString());
    if (next) {
        write(*next);
    }
}

void BudgetFieldLogic::write(const std::string& text) { edit(QString::fromStdString(text)); }

} // namespace tavrilune

#pragma once

#include <cstdint>
#include <optional>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core/theme/SettingsNumberEntry.h"

namespace tavrilune {

// QML numbers are doubles; these hold integers exactly up to 2^53, and anything beyond
// the 64-bit range (or not a number) is held at its ends (0 for not a number).
std::int64_t integerFromQml(double number);

// The state of the settings kit's numeric control: the committed value and the draft
// the text field edits. The value changes only by a commit (Return or loss of focus),
// a stepper press or an accessibility adjustment; `valueWritten` then tells the owner.
class NumericFieldLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ qmlValue WRITE setQmlValue NOTIFY valueChanged FINAL)
    Q_PROPERTY(double lowerBound READ qmlLowerBound WRITE setQmlLowerBound NOTIFY rangeChanged FINAL)
    Q_PROPERTY(double upperBound READ qmlUpperBound WRITE setQmlUpperBound NOTIFY rangeChanged FINAL)
    Q_PROPERTY(double step READ qmlStep WRITE setQmlStep NOTIFY stepChanged FINAL)
    Q_PROPERTY(QString unit READ unit WRITE setUnit NOTIFY unitChanged FINAL)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged FINAL)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged FINAL)
    Q_PROPERTY(bool canDecrement READ canDecrement NOTIFY boundsReached FINAL)
    Q_PROPERTY(bool canIncrement READ canIncrement NOTIFY boundsReached FINAL)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY accessibleTextChanged FINAL)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY accessibleTextChanged FINAL)

public:
    explicit NumericFieldLogic(QObject* parent = nullptr);

    std::int64_t value() const { return value_; }
    // A value from outside. It replaces the draft only while the field is not focused:
    // what the user is typing stays until the next commit decides.
    void setValue(std::int64_t value);
    std::int64_t lowerBound() const { return range_.lowerBound; }
    void setLowerBound(std::int64_t bound);
    std::int64_t upperBound() const { return range_.upperBound; }
    void setUpperBound(std::int64_t bound);
    std::int64_t step() const { return step_; }
    void setStep(std::int64_t step);
    QString unit() const { return unit_; }
    void setUnit(const QString& unit);
    QString draft() const { return draft_; }
    // Typing: changes the draft only.
    void setDraft(const QString& draft);
    bool focused() const { return focused_; }
    // Losing focus commits the draft.
    void setFocused(bool focused);

    bool canDecrement() const { return value_ > range_.lowerBound; }
    bool canIncrement() const { return value_ < range_.upperBound; }
    // "12 分钟" and "12".
    QString accessibleLabel() const;
    QString accessibleValue() const;

    // The field came on screen: the draft shows the value.
    Q_INVOKABLE void appear();
    // The draft, cleaned and clamped, becomes the value; the draft then shows the
    // value, so a draft that cannot be read snaps back.
    Q_INVOKABLE void commitDraft();
    Q_INVOKABLE void decrement();
    Q_INVOKABLE void increment();
    Q_INVOKABLE void accessibilityDecrement() { decrement(); }
    Q_INVOKABLE void accessibilityIncrement() { increment(); }

Q_SIGNALS:
    void valueChanged();
    void rangeChanged();
    void stepChanged();
    void unitChanged();
    void draftChanged();
    void focusedChanged();
    void boundsReached();
    void accessibleTextChanged();
    // The control itself wrote `value`; the owner stores it.
    void valueWritten();

private:
    double qmlValue() const { return static_cast<double>(value_); }
    void setQmlValue(double value) { setValue(integerFromQml(value)); }
    double qmlLowerBound() const { return static_cast<double>(range_.lowerBound); }
    void setQmlLowerBound(double bound) { setLowerBound(integerFromQml(bound)); }
    double qmlUpperBound() const { return static_cast<double>(range_.upperBound); }
    void setQmlUpperBound(double bound) { setUpperBound(integerFromQml(bound)); }
    double qmlStep() const { return static_cast<double>(step_); }
    void setQmlStep(double step) { setStep(integerFromQml(step)); }

    void write(std::int64_t value);
    void showValue();
    void stepBy(StepDirection direction);

    std::int64_t value_ = 0;
    SettingsNumberRange range_{0, 0};
    std::int64_t step_ = 1;
    QString unit_;
    QString draft_;
    bool focused_ = false;
};

// The state of the settings kit's budget field, which edits the owner's text of a
// number. The text is valid when the budget parser reads a number in the range with
// the locale's grouping separator; the field never clamps. `textWritten` tells the
// owner whenever the field itself changed the text.
class BudgetFieldLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(double lowerBound READ qmlLowerBound WRITE setQmlLowerBound NOTIFY rangeChanged FINAL)
    Q_PROPERTY(double upperBound READ qmlUpperBound WRITE setQmlUpperBound NOTIFY rangeChanged FINAL)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged FINAL)
    Q_PROPERTY(QVariant parsed READ parsedValue NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool invalid READ invalid NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool canDecrement READ canDecrement NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool canIncrement READ canIncrement NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString hint READ hint NOTIFY rangeChanged FINAL)

public:
    explicit BudgetFieldLogic(QObject* parent = nullptr);

    // The current locale's grouping separator, "," when it has none.
    static QString groupingSeparator();

    QString text() const { return text_; }
    // The owner's text.
    void setText(const QString& text);
    std::int64_t lowerBound() const { return range_.lowerBound; }
    void setLowerBound(std::int64_t bound);
    std::int64_t upperBound() const { return range_.upperBound; }
    void setUpperBound(std::int64_t bound);
    bool focused() const { return focused_; }
    // Losing focus normalises valid text.
    void setFocused(bool focused);

    // Read afresh each time, so a change of locale shows at once.
    std::optional<std::int64_t> parsed() const;
    QVariant parsedValue() const;
    bool invalid() const { return !parsed(); }
    bool canDecrement() const;
    bool canIncrement() const;
    QString hint() const;

    // The user typed.
    Q_INVOKABLE void edit(const QString& text);
    // The field came on screen: an invalid text becomes the lower bound.
    Q_INVOKABLE void appear();
    // Return: valid text turns into plain digits; invalid text stays as typed.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void decrement();
    Q_INVOKABLE void increment();

Q_SIGNALS:
    void textChanged();
    void rangeChanged();
    void focusedChanged();
    void stateChanged();
    void textWritten();

private:
    double qmlLowerBound() const { return static_cast<double>(range_.lowerBound); }
    void setQmlLowerBound(double bound) { setLowerBound(integerFromQml(bound)); }
    double qmlUpperBound() const { return static_cast<double>(range_.upperBound); }
    void setQmlUpperBound(double bound) { setUpperBound(integerFromQml(bound)); }

    void write(const std::string& text);
    std::string utf8() const { return text_.toStdString(); }

    QString text_;
    SettingsNumberRange range_{0, 0};
    bool focused_ = false;
};

} // namespace tavrilune

#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/capture/ScreenshotColorWheel.h"

namespace tavrilune {

// Where the open colour wheel stands while the user drags: hue, saturation and
// brightness, and the colour they make. It belongs to one opening of the wheel.
class ScreenshotColorWheelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal hue READ hue NOTIFY changed FINAL)
    Q_PROPERTY(qreal saturation READ saturation NOTIFY changed FINAL)
    Q_PROPERTY(qreal brightness READ brightness WRITE setBrightness NOTIFY changed FINAL)
    // The colour at this position, rounded to 8 bits a channel, and "#RRGGBB" of it.
    Q_PROPERTY(QColor color READ color NOTIFY changed FINAL)
    Q_PROPERTY(QString hexText READ hexText NOTIFY changed FINAL)
    Q_PROPERTY(qreal minimumBrightness READ minimumBrightness CONSTANT FINAL)

public:
    explicit ScreenshotColorWheelState(QObject* parent = nullptr);

    qreal hue() const { return position_.hue; }
    qreal saturation() const { return position_.saturation; }
    qreal brightness() const { return position_.brightness; }
    void setBrightness(qreal brightness);
    QColor color() const;
    QString hexText() const;
    qreal minimumBrightness() const { return ScreenshotColorWheel::minimumBrightness; }

    // Starts from a colour in its stored form ("red", "#RRGGBB").
    Q_INVOKABLE void start(const QString& color);
    // The hue and saturation under a point of a disc of `diameter`.
    Q_INVOKABLE void pick(qreal x, qreal y, qreal diameter);

Q_SIGNALS:
    void changed();

private:
    void set(const ScreenshotColorWheel::Position& position);

    ScreenshotColorWheel::Position position_;
};

} // namespace tavrilune

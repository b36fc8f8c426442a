#include "app/capture/overlay/ScreenshotColorWheelState.h"

#include <algorithm>

namespace tavrilune {

ScreenshotColorWheelState::ScreenshotColorWheelState(QObject* parent) : QObject(parent) {}

void ScreenshotColorWheelState::set(const ScreenshotColorWheel::Position& position) {
    if (!(position_ == position)) {
        position_ = position;
        Q_EMIT changed();
    }
}

void ScreenshotColorWheelState::setBrightness(qreal brightness) {
    ScreenshotColorWheel::Position position = position_;
    position.brightness = std::clamp<double>(brightness, ScreenshotColorWheel::minimumBrightness, 1);
    set(position);
}

QColor ScreenshotColorWheelState::color() const {
    const ScreenshotAnnotationColor::RGB rgb = ScreenshotColorWheel::selectedColor(position_).rgb();
    return QColor::fromRgbF(float(rgb.red), float(rgb.green), float(rgb.blue));
}

QString ScreenshotColorWheelState::hexText() const {
    return QString::fromStdString(ScreenshotColorWheel::selectedColor(position_).hexString());
}

void ScreenshotColorWheelState::start(const QString& color) {
    const auto parsed = ScreenshotAnnotationColor::fromString(color.toStdString());
    set(ScreenshotColorWheel::start(parsed.value_or(ScreenshotAnnotationColor::defaults())));
}

void ScreenshotColorWheelState::pick(qreal x, qreal y, qreal diameter) {
    set(ScreenshotColorWheel::pick(position_, x, y, diameter));
}

} // namespace tavrilune

#include "app/capture/overlay/ScreenshotColorLoupe.h"

#include <QPainter>
#include <QPainterPath>

namespace tavrilune {

namespace {

constexpr double kCorner = 4;

} // namespace

ScreenshotColorLoupe::ScreenshotColorLoupe(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(cells * cellSide, cells * cellSide);
}

void ScreenshotColorLoupe::setController(QObject* controller) {
    if (controller_.set(controller, this, &ScreenshotColorLoupe::refresh,
                        {&ScreenshotCaptureController::pickedPreviewChanged})) {
        refresh();
        Q_EMIT controllerChanged();
    }
}

void ScreenshotColorLoupe::refresh() {
    std::vector<PickedColor> samples;
    if (const ScreenshotCaptureController* controller = controller_.get()) {
        samples = controller->pickLoupePixels();
    }
    if (samples == samples_) {
        return;
    }
    samples_ = std::move(samples);
    update();
}

void ScreenshotColorLoupe::paint(QPainter* painter) {
    const QRectF bounds(0, 0, cells * cellSide, cells * cellSide);
    QPainterPath outline;
    outline.addRoundedRect(bounds, kCorner, kCorner);
    painter->setRenderHint(QPainter::Antialiasing);
    if (samples_.size() == static_cast<std::size_t>(cells * cells)) {
        painter->save();
        painter->setClipPath(outline);
        for (int row = 0; row < cells; ++row) {
            for (int column = 0; column < cells; ++column) {
                const PickedColor& sample = samples_[static_cast<std::size_t>(row * cells + column)];
                painter->fillRect(QRectF(column * cellSide, row * cellSide, cellSide, cellSide),
                                  QColor(int(sample.r), int(sample.g), int(sample.b)));
            }
        }
        const QRectF centre(4 * cellSide, 4 * cellSide, cellSide, cellSide);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(Qt::white, 1.5));
        painter->drawRect(centre);
        painter->setPen(QPen(Qt::black, 0.8));
        painter->drawRect(centre);
        painter->restore();
    }
    QColor border(Qt::white);
    border.setAlphaF(0.55F);
    painter->setPen(QPen(border, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outline);
}

} // namespace tavrilune

#pragma once

#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// The colour wheel's round face: the hues around the centre, clockwise from the right as
// the wheel picks them; with `saturation` shown, white towards the centre and darkened to
// `brightness`. Only the circle holds a point, so a press in the square's corners misses.
class ScreenshotColorWheelDisc : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showsSaturation READ showsSaturation WRITE setShowsSaturation NOTIFY changed FINAL)
    Q_PROPERTY(qreal brightness READ brightness WRITE setBrightness NOTIFY changed FINAL)

public:
    explicit ScreenshotColorWheelDisc(QQuickItem* parent = nullptr);

    bool showsSaturation() const { return showsSaturation_; }
    void setShowsSaturation(bool shows);
    qreal brightness() const { return brightness_; }
    void setBrightness(qreal brightness);

    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    bool showsSaturation_ = true;
    qreal brightness_ = 1;
};

} // namespace tavrilune

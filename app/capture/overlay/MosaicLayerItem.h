#pragma once

#include <vector>

#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include "app/capture/overlay/ControllerBinding.h"

namespace tavrilune {

// The pixelated screen showing through the session's mosaic rectangles, the one being
// dragged included, cut to the selection's rounded outline. Framed to the selection as a
// child of the overlay's root, it draws the controller's mosaic preview stretched over
// the whole root without smoothing, so the blocks stay put on the screen while the
// selection moves over them. Without a preview nothing shows.
class MosaicLayerItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The session's ScreenshotCaptureController.
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
    // A preview and at least one mosaic to show through.
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY hasContentChanged)

public:
    explicit MosaicLayerItem(QQuickItem* parent = nullptr);

    QObject* controller() const;
    void setController(QObject* controller);
    bool hasContent() const { return !boxes_.empty(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void controllerChanged();
    void hasContentChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void refresh();

    ControllerBinding controller_;
    // The mosaics' boxes as fractions of the selection.
    std::vector<QRectF> boxes_;
    QImage preview_;
    double styleCornerRadius_ = 0;
};

} // namespace tavrilune

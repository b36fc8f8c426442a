#pragma once

#include <vector>

#include <QImage>
#include <QPainterPath>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include "app/capture/overlay/ControllerBinding.h"

namespace tavrilune {

// One mosaic box's pixels: the preview under it, cut to the selection's outline.
class MosaicPatchItem final : public QQuickPaintedItem {
    Q_OBJECT

public:
    explicit MosaicPatchItem(QQuickItem* parent = nullptr);

    // What it shows: the preview stretched over `screen` and the selection's outline,
    // both in the patch's own space.
    void setContent(const QImage& preview, const QRectF& screen, const QPainterPath& outline);
    void paint(QPainter* painter) override;

private:
    QImage preview_;
    QRectF screen_;
    QPainterPath outline_;
};

// The pixelated screen showing through the session's mosaic boxes, the one being dragged
// included, cut to the selection's rounded outline. Framed to the selection as a child of
// the overlay's root, it draws the controller's mosaic preview stretched over the whole
// root without smoothing, so the blocks stay put on the screen while the selection moves
// over them. Each box is a patch of its own size, so a move repaints only the boxes.
// Without a preview nothing shows.
class MosaicLayerItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The session's ScreenshotCaptureController.
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // A preview and at least one mosaic to show through.
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY hasContentChanged FINAL)

public:
    explicit MosaicLayerItem(QQuickItem* parent = nullptr);

    QObject* controller() const;
    void setController(QObject* controller);
    bool hasContent() const { return !boxes_.empty(); }

Q_SIGNALS:
    void controllerChanged();
    void hasContentChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void refresh();
    void layOut();

    ControllerBinding controller_;
    // The mosaics' boxes as fractions of the selection.
    std::vector<QRectF> boxes_;
    QImage preview_;
    double styleCornerRadius_ = 0;
    std::vector<MosaicPatchItem*> patches_;
};

} // namespace tavrilune

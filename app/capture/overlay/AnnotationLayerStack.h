#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "app/capture/overlay/ControllerBinding.h"
#include "core/capture/ScreenshotAnnotation.h"

namespace tavrilune {

// One cached picture of some annotations, framed to the selection and cut to its
// rounded outline. It repaints only when what it draws changes.
class AnnotationLayerItem final : public QQuickPaintedItem {
    Q_OBJECT

public:
    struct Content {
        std::vector<ScreenshotAnnotation> annotations;
        // The one under the pointer, when this layer draws it.
        std::optional<Uuid> highlighted;
        double cornerRadius = 0;
        std::uint64_t themeRevision = 0;

        friend bool operator==(const Content&, const Content&) = default;
    };

    explicit AnnotationLayerItem(QQuickItem* parent = nullptr);

    const Content& content() const { return content_; }
    // Repaints only when the content differs from what it holds.
    void setContent(Content content);

    void paint(QPainter* painter) override;

private:
    Content content_;
};

// The white flash that stands for a selected mosaic, which has no stroke of its own to
// dim: framed to the mosaic's box and cut to the selection's outline.
class MosaicFlashItem final : public QQuickPaintedItem {
    Q_OBJECT

public:
    explicit MosaicFlashItem(QQuickItem* parent = nullptr);

    // The box and the selection's outline, in the selection's space.
    void setShape(const QRectF& box, QSizeF selectionSize, double cornerRadius);
    void paint(QPainter* painter) override;

private:
    QRectF box_;
    QSizeF selectionSize_;
    double cornerRadius_ = 0;
};

// The annotations of the session over the selection: the committed list in cached
// layers split at the selected annotation (those below it, the selected one alone and
// those above it) and the annotation being drawn on top. The selected layer carries
// the selection pulse. Moving the selection moves the layers; it repaints none.
class AnnotationLayerStack : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The session's ScreenshotCaptureController.
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(qreal pulseOpacity READ pulseOpacity WRITE setPulseOpacity NOTIFY pulseOpacityChanged FINAL)

public:
    enum class Layer { below, selected, above, draft };

    explicit AnnotationLayerStack(QQuickItem* parent = nullptr);

    QObject* controller() const;
    void setController(QObject* controller);
    qreal pulseOpacity() const { return pulseOpacity_; }
    void setPulseOpacity(qreal opacity);

    AnnotationLayerItem& layer(Layer layer) const;
    MosaicFlashItem& mosaicFlash() const { return *flash_; }

Q_SIGNALS:
    void controllerChanged();
    void pulseOpacityChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void refresh();
    void place(AnnotationLayerItem& layer);

    ControllerBinding controller_;
    qreal pulseOpacity_ = 1;
    AnnotationLayerItem* layers_[4] = {};
    MosaicFlashItem* flash_ = nullptr;
};

} // namespace tavrilune

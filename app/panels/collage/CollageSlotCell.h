#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include "core/collage/CollageLayout.h"

namespace tavrilune {

// One slot of the collage's preview, in preview points: its image placed exactly as the
// export places it (the renderer draws it), the style's border, the selection outline
// and the drop highlight, all inside the canvas's rounded corners. It also works out
// what the slot's gestures do to the placement and asks for it through its signals:
// a pan or pinch selects the slot once, at its start, each wheel report selects it.
class CollageSlotCell : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY changed FINAL)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed FINAL)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY changed FINAL)
    Q_PROPERTY(double offsetX READ offsetX WRITE setOffsetX NOTIFY changed FINAL)
    Q_PROPERTY(double offsetY READ offsetY WRITE setOffsetY NOTIFY changed FINAL)
    // Already limited to half the shorter side.
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed FINAL)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed FINAL)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed FINAL)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setSelected NOTIFY changed FINAL)
    Q_PROPERTY(bool isDragTarget READ isDragTarget WRITE setDragTarget NOTIFY changed FINAL)
    Q_PROPERTY(bool isHovering READ isHovering WRITE setHovering NOTIFY changed FINAL)
    Q_PROPERTY(bool isDraggingImage READ isDraggingImage WRITE setDraggingImage NOTIFY changed FINAL)
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY changed FINAL)
    // The theme's border colour, for the outline of an empty slot.
    Q_PROPERTY(QColor outlineColor READ outlineColor WRITE setOutlineColor NOTIFY changed FINAL)
    // The canvas in the cell's points and its corner radius: nothing shows outside it.
    Q_PROPERTY(QRectF canvasRect READ canvasRect WRITE setCanvasRect NOTIFY changed FINAL)
    Q_PROPERTY(double canvasCornerRadius READ canvasCornerRadius WRITE setCanvasCornerRadius NOTIFY changed FINAL)
    Q_PROPERTY(double selectionStrokeWidth READ selectionStrokeWidth NOTIFY changed FINAL)
    Q_PROPERTY(QColor selectionStrokeColor READ selectionStrokeColor NOTIFY changed FINAL)
    // Whether the outline is dashed: an empty slot at rest or hovered.
    Q_PROPERTY(bool isOutlineDashed READ isOutlineDashed NOTIFY changed FINAL)

public:
    explicit CollageSlotCell(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    CollageImagePlacement placement() const { return CollageImagePlacement(zoom_, offsetX_, offsetY_); }

    // The image dragged by `translation` cell points from where the drag began.
    Q_INVOKABLE void pan(QPointF translation);
    Q_INVOKABLE void endPan();
    // The image zoomed by `magnification` from where the pinch began.
    Q_INVOKABLE void pinch(double magnification);
    Q_INVOKABLE void endPinch();
    // A wheel turn over the image: a step in for a positive delta, out otherwise.
    Q_INVOKABLE void wheel(double delta);

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    bool hasImage() const { return !image_.isNull(); }
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    double offsetX() const { return offsetX_; }
    void setOffsetX(double offset);
    double offsetY() const { return offsetY_; }
    void setOffsetY(double offset);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    bool isSelected() const { return isSelected_; }
    void setSelected(bool selected);
    bool isDragTarget() const { return isDragTarget_; }
    void setDragTarget(bool target);
    bool isHovering() const { return isHovering_; }
    void setHovering(bool hovering);
    bool isDraggingImage() const { return isDraggingImage_; }
    void setDraggingImage(bool dragging);
    QColor accentColor() const { return accentColor_; }
    void setAccentColor(const QColor& color);
    QColor outlineColor() const { return outlineColor_; }
    void setOutlineColor(const QColor& color);
    QRectF canvasRect() const { return canvasRect_; }
    void setCanvasRect(const QRectF& rect);
    double canvasCornerRadius() const { return canvasCornerRadius_; }
    void setCanvasCornerRadius(double radius);

    double selectionStrokeWidth() const;
    QColor selectionStrokeColor() const;
    bool isOutlineDashed() const;

Q_SIGNALS:
    void changed();
    void selectRequested();
    void placementRequested(double zoom, double offsetX, double offsetY);

private:
    template <typename T>
    void store(T& field, const T& value);
    void request(const CollageImagePlacement& placement);

    QImage image_;
    double zoom_ = 1;
    double offsetX_ = 0;
    double offsetY_ = 0;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    QColor borderColor_ = Qt::white;
    bool isSelected_ = false;
    bool isDragTarget_ = false;
    bool isHovering_ = false;
    bool isDraggingImage_ = false;
    QColor accentColor_;
    QColor outlineColor_;
    QRectF canvasRect_;
    double canvasCornerRadius_ = 0;
    // Where the running pan and pinch began; recording them repaints nothing.
    std::optional<CollageImagePlacement> panBase_;
    std::optional<CollageImagePlacement> zoomBase_;
};

} // namespace tavrilune

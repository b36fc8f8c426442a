#include "app/capture/overlay/AnnotationLayerStack.h"

#include <algorithm>

#include <QPainter>

#include "app/capture/overlay/OverlayAnnotationDrawing.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "core/capture/ScreenshotOverlayGeometry.h"

namespace tavrilune {

AnnotationLayerItem::AnnotationLayerItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setVisible(false);
}

void AnnotationLayerItem::setContent(Content content) {
    if (content == content_) {
        return;
    }
    content_ = std::move(content);
    update();
}

void AnnotationLayerItem::paint(QPainter* painter) {
    const QSizeF size(width(), height());
    const QColor accent = PanelDesign::toQColor(PanelTheme::current().palette.accent);
    painter->setRenderHint(QPainter::Antialiasing);
    // Item clipping is rectangular; the output's rounded corners cut the strokes here.
    painter->setClipPath(OverlayAnnotationDrawing::selectionClip(size, content_.cornerRadius));
    for (const ScreenshotAnnotation& annotation : content_.annotations) {
        const bool highlighted = content_.highlighted == annotation.id;
        OverlayAnnotationDrawing::draw(*painter, annotation, size, highlighted, accent);
    }
}

MosaicFlashItem::MosaicFlashItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setVisible(false);
}

void MosaicFlashItem::setShape(const QRectF& box, QSizeF selectionSize, double cornerRadius) {
    if (box == box_ && selectionSize == selectionSize_ && cornerRadius == cornerRadius_) {
        return;
    }
    box_ = box;
    selectionSize_ = selectionSize;
    cornerRadius_ = cornerRadius;
    update();
}

void MosaicFlashItem::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(-box_.topLeft());
    painter->setClipPath(OverlayAnnotationDrawing::selectionClip(selectionSize_, cornerRadius_));
    painter->fillRect(box_, QColor::fromRgbF(1, 1, 1, 0.3F));
}

AnnotationLayerStack::AnnotationLayerStack(QQuickItem* parent) : QQuickItem(parent) {
    for (AnnotationLayerItem*& layer : layers_) {
        layer = new AnnotationLayerItem(this); // owned as a child item
    }
    // The flash lies over the selected annotation's layer, under those above it.
    flash_ = new MosaicFlashItem(this); // owned as a child item
    flash_->stackAfter(layers_[static_cast<int>(Layer::selected)]);
    flash_->setOpacity(0);
    connect(&PanelThemeController::shared(), &PanelThemeController::revisionChanged, this,
            &AnnotationLayerStack::refresh);
}

QObject* AnnotationLayerStack::controller() const { return controller_.get(); }

void AnnotationLayerStack::setController(QObject* controller) {
    using Document = ScreenshotAnnotationDocument;
    if (controller_.set(controller, this, &AnnotationLayerStack::refresh,
                        {&ScreenshotCaptureController::hoverTargetChanged},
                        {&Document::annotationsChanged, &Document::draftAnnotationChanged,
                         &Document::selectedAnnotationChanged, &Document::textDraftChanged, &Document::styleChanged})) {
        refresh();
        Q_EMIT controllerChanged();
    }
}

void AnnotationLayerStack::setPulseOpacity(qreal opacity) {
    if (opacity == pulseOpacity_) {
        return;
    }
    pulseOpacity_ = opacity;
    layer(Layer::selected).setOpacity(opacity);
    flash_->setOpacity(1 - opacity);
    Q_EMIT pulseOpacityChanged();
}

AnnotationLayerItem& AnnotationLayerStack::layer(Layer layer) const { return *layers_[static_cast<int>(layer)]; }

void AnnotationLayerStack::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        refresh();
    }
}

void AnnotationLayerStack::place(AnnotationLayerItem& layer) {
    // An empty layer gives up its picture instead of keeping a selection-sized buffer.
    const bool empty = layer.content().annotations.empty();
    layer.setVisible(!empty);
    layer.setSize(empty ? QSizeF() : size());
}

void AnnotationLayerStack::refresh() {
    std::vector<ScreenshotAnnotation> below;
    std::vector<ScreenshotAnnotation> selected;
    std::vector<ScreenshotAnnotation> above;
    std::vector<ScreenshotAnnotation> draft;
    std::optional<Uuid> hovered;
    std::optional<Uuid> selectedID;
    double cornerRadius = 0;
    if (const ScreenshotCaptureController* bound = controller_.get()) {
        const ScreenshotCaptureController& controller = *bound;
        const ScreenshotAnnotationDocument& document = *controller.document();
        const std::optional<TextDraft>& textDraft = document.textDraft();
        const std::optional<Uuid> editing = textDraft ? textDraft->annotationID : std::nullopt;
        selectedID = document.selectedAnnotationID();
        if (controller.hoverTarget().kind == HoverTarget::Kind::annotation) {
            hovered = controller.hoverTarget().annotation;
        }
        for (const ScreenshotAnnotation& annotation : document.annotations()) {
            // The text open in the field is not drawn twice.
            if (annotation.id == editing) {
                continue;
            }
            if (annotation.id == selectedID) {
                selected.push_back(annotation);
            } else {
                (selected.empty() ? below : above).push_back(annotation);
            }
        }
        if (document.draftAnnotation()) {
            draft.push_back(*document.draftAnnotation());
        }
        cornerRadius = ScreenshotOverlayGeometry::cornerRadius(width(), height(), document.style().cornerRadius);
    }
    // The selected annotation is never highlighted; a layer names the hovered one only when
    // it draws it, so hovering elsewhere leaves it alone.
    const auto content = [&](std::vector<ScreenshotAnnotation> annotations) {
        std::optional<Uuid> highlighted;
        if (hovered && hovered != selectedID &&
            std::any_of(annotations.begin(), annotations.end(),
                        [&](const ScreenshotAnnotation& annotation) { return annotation.id == *hovered; })) {
            highlighted = hovered;
        }
        return AnnotationLayerItem::Content{std::move(annotations), highlighted, cornerRadius,
                                            PanelThemeController::shared().revision()};
    };
    const bool selectedMosaic = !selected.empty() && selected.front().kind == ScreenshotAnnotationKind::mosaic;
    const std::optional<ScreenshotAnnotation> flashed = selectedMosaic ? std::optional(selected.front()) : std::nullopt;
    layer(Layer::below).setContent(content(std::move(below)));
    layer(Layer::selected).setContent(content(std::move(selected)));
    layer(Layer::above).setContent(content(std::move(above)));
    layer(Layer::draft).setContent(content(std::move(draft)));
    for (AnnotationLayerItem* item : layers_) {
        place(*item);
    }

    const QSizeF selectionSize = size();
    const QRectF box = flashed ? OverlayAnnotationDrawing::mosaicBox(*flashed, selectionSize)
                                     .intersected(QRectF(QPointF(0, 0), selectionSize))
                               : QRectF();
    flash_->setVisible(!box.isEmpty());
    flash_->setPosition(box.topLeft());
    flash_->setSize(box.size());
    flash_->setShape(box, selectionSize, cornerRadius);
}

} // namespace tavrilune

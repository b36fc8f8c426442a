#include "app/platform/QtStrings.h"
#include <QPointF>
#include <QVariantMap>

#include "app/capture/session/ScreenshotCaptureController.h"

// The session's state in the forms the overlay's QML binds to.
namespace tavrilune {

namespace {

QString idText(const std::optional<Uuid>& id) { return id ? QString::fromStdString(id->uuidString()) : QString(); }

QRectF rectValue(const ScreenshotRect& rect) { return QRectF(rect.x, rect.y, rect.width, rect.height); }

QVariant optionalNumber(const std::optional<std::int64_t>& number) {
    return number ? QVariant(static_cast<qlonglong>(*number)) : QVariant();
}

QVariantMap annotationValue(const ScreenshotAnnotation& annotation) {
    QVariantList points;
    points.reserve(static_cast<qsizetype>(annotation.points.size()));
    for (const ScreenshotPoint& point : annotation.points) {
        points.push_back(QPointF(point.x, point.y));
    }
    return {
        {QStringLiteral("id"), QString::fromStdString(annotation.id.uuidString())},
        {QStringLiteral("kind"), qString(rawValue(annotation.kind))},
        {QStringLiteral("startX"), annotation.startX},
        {QStringLiteral("startY"), annotation.startY},
        {QStringLiteral("endX"), annotation.endX},
        {QStringLiteral("endY"), annotation.endY},
        {QStringLiteral("lineWidthNormalized"), annotation.lineWidthNormalized},
        {QStringLiteral("text"), QString::fromStdString(annotation.text)},
        {QStringLiteral("color"), QString::fromStdString(annotation.color.hexString())},
        {QStringLiteral("sequenceNumber"), optionalNumber(annotation.sequenceNumber)},
        {QStringLiteral("lineStyle"), qString(rawValue(annotation.lineStyle))},
        {QStringLiteral("curvature"), annotation.curvature},
        {QStringLiteral("cornerRadiusNormalized"), annotation.cornerRadiusNormalized},
        {QStringLiteral("points"), points},
    };
}

} // namespace

QRectF ScreenshotCaptureController::screenFrameValue() const { return rectValue(screenFrame_); }

QString ScreenshotCaptureController::hoverTargetKind() const {
    switch (hoverTarget_.kind) {
    case HoverTarget::Kind::none: return QStringLiteral("none");
    case HoverTarget::Kind::selection: return QStringLiteral("selection");
    case HoverTarget::Kind::resize: return QStringLiteral("resize");
    case HoverTarget::Kind::annotation: return QStringLiteral("annotation");
    }
    return {};
}

QString ScreenshotCaptureController::hoverHandle() const {
    return hoverTarget_.kind == HoverTarget::Kind::resize ? qString(rawValue(hoverTarget_.handle)) : QString();
}

QString ScreenshotCaptureController::hoverAnnotationID() const {
    return hoverTarget_.kind == HoverTarget::Kind::annotation ? idText(hoverTarget_.annotation) : QString();
}

QVariantList ScreenshotCaptureController::annotationValues() const {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(annotations_.size()));
    for (const ScreenshotAnnotation& annotation : annotations_) {
        values.push_back(annotationValue(annotation));
    }
    return values;
}

QVariant ScreenshotCaptureController::draftAnnotationValue() const {
    return draftAnnotation_ ? QVariant(annotationValue(*draftAnnotation_)) : QVariant();
}

QString ScreenshotCaptureController::selectedAnnotationIDText() const { return idText(selectedAnnotationID_); }

QString ScreenshotCaptureController::annotationSelectionFeedbackIDText() const {
    return idText(annotationSelectionFeedbackID_);
}

QVariant ScreenshotCaptureController::textDraftValue() const {
    if (!textDraft_) {
        return {};
    }
    const TextDraft& draft = *textDraft_;
    return QVariantMap{
        {QStringLiteral("id"), idText(draft.id)},
        {QStringLiteral("annotationID"), idText(draft.annotationID)},
        {QStringLiteral("anchorX"), draft.anchorX},
        {QStringLiteral("anchorY"), draft.anchorY},
        {QStringLiteral("text"), QString::fromStdString(draft.text)},
        {QStringLiteral("color"), QString::fromStdString(draft.color.hexString())},
        {QStringLiteral("sequenceNumber"), optionalNumber(draft.sequenceNumber)},
        {QStringLiteral("fontSizeNormalized"), draft.fontSizeNormalized},
    };
}

QString ScreenshotCaptureController::annotationToolName() const { return qString(rawValue(annotationTool_)); }

QString ScreenshotCaptureController::lineStyleName() const { return qString(rawValue(lineStyle_)); }

QString ScreenshotCaptureController::annotationColorText() const {
    return QString::fromStdString(annotationColor_.hexString());
}

QVariantList ScreenshotCaptureController::annotationColorSwatchValues() const {
    QVariantList swatches;
    for (const ScreenshotAnnotationColor& color : annotationColorSwatches()) {
        swatches.push_back(QVariantMap{{QStringLiteral("value"), QString::fromStdString(color.stringValue())},
                                       {QStringLiteral("title"), QString::fromStdString(color.title())},
                                       {QStringLiteral("hex"), QString::fromStdString(color.hexString())}});
    }
    return swatches;
}

QRectF ScreenshotCaptureController::annotationToolbarFrameValue() const { return rectValue(annotationToolbarFrame_); }

void ScreenshotCaptureController::setAnnotationToolbarFrame(const QRectF& frame) {
    setAnnotationToolbarFrame(ScreenshotRect{frame.x(), frame.y(), frame.width(), frame.height()});
}

void ScreenshotCaptureController::setLiveShadowEnabled(bool enabled) {
    if (liveShadowEnabled_ != enabled) {
        liveShadowEnabled_ = enabled;
        Q_EMIT styleChanged();
    }
}

void ScreenshotCaptureController::setArrowCurved(bool curved) {
    if (arrowCurved_ != curved) {
        arrowCurved_ = curved;
        Q_EMIT styleChanged();
    }
}

void ScreenshotCaptureController::setLineStyle(ScreenshotLineStyle style) {
    if (lineStyle_ != style) {
        lineStyle_ = style;
        Q_EMIT styleChanged();
    }
}

void ScreenshotCaptureController::setLineStyleName(const QString& style) {
    if (const auto parsed = fromRawValue<ScreenshotLineStyle>(style.toStdString())) {
        setLineStyle(*parsed);
    }
}

} // namespace tavrilune

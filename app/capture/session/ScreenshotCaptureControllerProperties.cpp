#include "app/platform/QtStrings.h"

#include "app/capture/session/ScreenshotCaptureController.h"

// The session's state in the forms the overlay's QML binds to.
namespace tavrilune {

namespace {

QRectF rectValue(const ScreenshotRect& rect) { return QRectF(rect.x, rect.y, rect.width, rect.height); }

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
    return hoverTarget_.kind == HoverTarget::Kind::annotation
               ? QString::fromStdString(hoverTarget_.annotation.uuidString())
               : QString();
}

QRectF ScreenshotCaptureController::annotationToolbarFrameValue() const { return rectValue(annotationToolbarFrame_); }

void ScreenshotCaptureController::setAnnotationToolbarFrame(const QRectF& frame) {
    setAnnotationToolbarFrame(ScreenshotRect{frame.x(), frame.y(), frame.width(), frame.height()});
}

} // namespace tavrilune

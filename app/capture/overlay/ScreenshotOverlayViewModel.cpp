#include "app/capture/overlay/ScreenshotOverlayViewModel.h"

#include <QVariantMap>

#include "app/capture/ocr/TranslationTaskHost.h"
#include "app/capture/render/ScreenshotTextLayout.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "core/capture/ScreenshotCornerGeometry.h"
#include "core/capture/ScreenshotExportLayout.h"
#include "core/capture/ScreenshotOverlayGeometry.h"
#include "core/capture/ScreenshotToolbarChrome.h"
#include "core/capture/ScreenshotToolbarLayout.h"

namespace tavrilune {

namespace {

namespace Geometry = ScreenshotOverlayGeometry;

QRectF qRect(const ScreenshotViewRect& rect) { return QRectF(rect.x, rect.y, rect.width, rect.height); }

// SVG path data of a rectangle with the exported image's rounded corners.
QString roundedRectPath(const ScreenshotViewRect& rect, double radius) {
    QString path;
    const char* command = "M ";
    for (const Point& point : ScreenshotCornerGeometry::outline(rect.x, rect.y, rect.width, rect.height, radius)) {
        path += QLatin1String(command) + QString::number(point.x, 'g', 10) + QLatin1Char(' ') +
                QString::number(point.y, 'g', 10) + QLatin1Char(' ');
        command = "L ";
    }
    return path + QStringLiteral("Z ");
}

// The resize handles of the selection at `rect`, the hovered one marked active.
QVariantList resizeHandles(const ScreenshotViewRect& rect, const HoverTarget& hover) {
    QVariantList handles;
    for (ScreenshotResizeHandle handle : allScreenshotResizeHandles()) {
        const bool activeHandle = hover.kind == HoverTarget::Kind::resize && hover.handle == handle;
        const Point centre = Geometry::handleCenter(handle, rect);
        handles.push_back(QVariantMap{
            {QStringLiteral("name"), QString::fromLatin1(rawValue(handle).data())},
            {QStringLiteral("x"), centre.x},
            {QStringLiteral("y"), centre.y},
            {QStringLiteral("side"), Geometry::handleSideLength(activeHandle)},
            {QStringLiteral("active"), activeHandle},
        });
    }
    return handles;
}

bool isChoosing(CaptureInteractionState phase) {
    return phase == CaptureInteractionState::idle || phase == CaptureInteractionState::selecting;
}

QImage initialPreview(const ScreenshotCaptureController& controller) {
    if (!controller.screenPreviewImage().isNull() || !controller.screenImage()) {
        return controller.screenPreviewImage();
    }
    QImage image = *controller.screenImage();
    const double width = controller.screenFrame().width;
    if (width > 0) {
        image.setDevicePixelRatio(image.width() / width);
    }
    return image;
}

} // namespace

ScreenshotOverlayViewModel::ScreenshotOverlayViewModel(ScreenshotCaptureController& controller,
                                                       std::shared_ptr<Scheduler> scheduler, QObject* parent)
    : QObject(parent),
      controller_(&controller),
      previewImage_(initialPreview(controller)),
      pulse_(
          std::move(scheduler), [] { return PanelThemeController::shared().reduceMotion(); },
          [this] { Q_EMIT selectionPulseOpacityChanged(); }) {
    using Controller = ScreenshotCaptureController;
    for (void (Controller::*signal)() :
         {&Controller::phaseChanged, &Controller::hoverTargetChanged, &Controller::statusMessageChanged,
          &Controller::longImageSessionChanged, &Controller::pickingColorChanged, &Controller::pickedPreviewChanged}) {
        connect(&controller, signal, this, &ScreenshotOverlayViewModel::refresh);
    }
    for (void (ScreenshotRecognition::*signal)() :
         {&ScreenshotRecognition::presentedChanged, &ScreenshotRecognition::resultChanged}) {
        connect(controller.recognition(), signal, this, &ScreenshotOverlayViewModel::refresh);
    }
    for (void (ScreenshotAnnotationDocument::*signal)() :
         {&ScreenshotAnnotationDocument::styleChanged, &ScreenshotAnnotationDocument::textDraftChanged}) {
        connect(controller.document(), signal, this, &ScreenshotOverlayViewModel::refresh);
    }
    for (void (ScreenshotSelection::*signal)() :
         {&ScreenshotSelection::rectChanged, &ScreenshotSelection::draftChanged,
          &ScreenshotSelection::hoverWindowChanged, &ScreenshotSelection::hoverUIElementChanged}) {
        connect(controller.selection(), signal, this, &ScreenshotOverlayViewModel::refresh);
    }
    // The toolbar reports its frame while its own geometry is being set; what the frame
    // moves (the popovers) follows once that is over, not inside it.
    connect(&controller, &Controller::annotationToolbarFrameChanged, this, &ScreenshotOverlayViewModel::refresh,
            Qt::QueuedConnection);
    connect(controller.recognition(), &ScreenshotRecognition::translationChanged, this,
            &ScreenshotOverlayViewModel::placeTranslationHost);
    // The text field's fill is the theme's.
    connect(&PanelThemeController::shared(), &PanelThemeController::revisionChanged, this,
            &ScreenshotOverlayViewModel::refresh);
    connect(&controller, &Controller::screenPreviewImageChanged, this, &ScreenshotOverlayViewModel::frozenImageChanged);
    connect(controller.document(), &ScreenshotAnnotationDocument::selectedAnnotationChanged, this, [this] {
        pulse_.feedback(controller_ ? controller_->document()->annotationSelectionFeedbackID() : std::nullopt);
    });
    state_ = derive();
    pulse_.feedback(controller.document()->annotationSelectionFeedbackID());
    placeTranslationHost();
}

ScreenshotOverlayViewModel::~ScreenshotOverlayViewModel() = default;

QImage ScreenshotOverlayViewModel::frozenImage() const {
    if (controller_ && !controller_->screenPreviewImage().isNull()) {
        return controller_->screenPreviewImage();
    }
    return previewImage_;
}

QPointF ScreenshotOverlayViewModel::statusCapsuleCenter(qreal canvasWidth, qreal canvasHeight, qreal capsuleWidth,
                                                        qreal capsuleHeight, const QRectF& toolbarFrame) const {
    std::optional<ScreenshotViewRect> toolbar;
    if (!toolbarFrame.isEmpty()) {
        toolbar = ScreenshotViewRect{toolbarFrame.x(), toolbarFrame.y(), toolbarFrame.width(), toolbarFrame.height()};
    }
    const Point centre =
        Geometry::statusCapsuleCenter(canvasWidth, canvasHeight, Size{capsuleWidth, capsuleHeight}, toolbar);
    return QPointF(centre.x, centre.y);
}

void ScreenshotOverlayViewModel::refresh() {
    State state = derive();
    if (state == state_) {
        return;
    }
    state_ = std::move(state);
    Q_EMIT changed();
}

ScreenshotOverlayViewModel::State ScreenshotOverlayViewModel::derive() const {
    State state;
    if (!controller_) {
        return state;
    }
    const ScreenshotCaptureController& controller = *controller_;
    const CaptureInteractionState phase = controller.phase();
    const ScreenshotSelection& area = *controller.selection();
    const std::optional<ScreenshotRect> chosen = area.rect();
    const std::optional<ScreenshotRect> active = Geometry::activeSelection(isChoosing(phase), chosen, area.draft());
    const bool annotating = phase == CaptureInteractionState::annotating && chosen;

    state.phase = QString::fromUtf8(rawValue(phase).data(), static_cast<qsizetype>(rawValue(phase).size()));
    state.annotating = annotating;
    if (chosen) {
        state.selectionFrame = qRect(Geometry::framed(viewRect(*chosen)));
        state.showsLongImage = controller.isLongImageSession();
    }
    if (phase == CaptureInteractionState::selecting && !active) {
        deriveHoverOutline(state);
    }
    if (active) {
        deriveSelectionChrome(state, *active, annotating);
    }
    deriveLayerPresence(state, annotating);
    if (annotating) {
        deriveAnnotatingPlacements(state, viewRect(*chosen));
    }
    return state;
}

ScreenshotViewRect ScreenshotOverlayViewModel::viewRect(const ScreenshotRect& rect) const {
    return Geometry::viewRect(rect, controller_->screenFrame());
}

// The hovered element wins over its window; either shows only while nothing is chosen.
void ScreenshotOverlayViewModel::deriveHoverOutline(State& state) const {
    const ScreenshotSelection& area = *controller_->selection();
    const std::optional<ScreenshotRect> hovered = area.hoverUIElement() ? area.hoverUIElement() : area.hoverWindow();
    if (!hovered) {
        return;
    }
    const double corner = area.hoverUIElement() ? Geometry::elementCornerRadius : 0;
    state.showsHoverOutline = true;
    state.hoverFrame = qRect(Geometry::framed(viewRect(*hovered)));
    state.hoverCornerRadius = corner;
    state.dimmingHolePath = roundedRectPath(viewRect(*hovered), corner);
}

// The dimming's hole, the padding ring, the accent frame, the handles and the size badge
// around the selection being drawn or chosen.
void ScreenshotOverlayViewModel::deriveSelectionChrome(State& state, const ScreenshotRect& active,
                                                       bool annotating) const {
    const ScreenshotCaptureController& controller = *controller_;
    const ScreenshotStyle style = controller.currentSessionStyle();
    const HoverTarget& hover = controller.hoverTarget();
    const ScreenshotViewRect rect = viewRect(active);
    const double corner = Geometry::cornerRadius(rect.width, rect.height, style.cornerRadius);
    const double padding = Geometry::padding(style.contentPadding);
    const bool ring = Geometry::showsPaddingRing(style.contentPadding);
    const ScreenshotViewRect grown = rect.grown(padding);
    const double ringCorner = Geometry::ringCornerRadius(corner, padding);
    state.dimmingHolePath = ring ? roundedRectPath(grown, ringCorner) : roundedRectPath(rect, corner);
    if (ring) {
        state.paddingRingPath = roundedRectPath(grown, ringCorner) + roundedRectPath(rect, corner);
    }

    state.showsChrome = true;
    state.chromeFrame = qRect(Geometry::framed(rect));
    state.chromeCorner = corner;
    state.padding = padding;
    state.frameLineWidth =
        Geometry::frameLineWidth(hover.kind == HoverTarget::Kind::resize || hover.kind == HoverTarget::Kind::selection);
    const ScreenshotViewRect frame = Geometry::framed(rect);
    const double inset = state.frameLineWidth / 2;
    state.selectionFramePath =
        roundedRectPath({inset, inset, std::max(frame.width - 2 * inset, 0.0), std::max(frame.height - 2 * inset, 0.0)},
                        std::max(corner - inset, 0.0));
    state.showsPaddingOutline = ring;
    const ScreenshotViewRect outline = Geometry::framed(grown);
    state.paddingFrame = qRect(outline);
    // Stroked inside its border: the path runs half a line inside the frame.
    state.paddingOutlinePath =
        roundedRectPath({0.5, 0.5, outline.width - 1, outline.height - 1}, std::max(ringCorner - 0.5, 0.0));
    state.showsShadowPreview = annotating && style.shadowEnabled && ring;
    state.shadowBlur = ScreenshotExportLayout::shadowBlurPoints(style);
    if (annotating && !controller.isLongImageSession()) {
        state.handles = resizeHandles(rect, hover);
    }
    state.sizeBadgeText = QString::fromStdString(Geometry::sizeBadgeText(active.width, active.height));
    const Point badge = Geometry::sizeBadgeCenter(rect, padding);
    state.sizeBadgeCenter = QPointF(badge.x, badge.y);
}

// Which of the layers over the selection are present: the move badge, the status
// capsule, the text field, text recognition and the colour pick.
void ScreenshotOverlayViewModel::deriveLayerPresence(State& state, bool annotating) const {
    const ScreenshotCaptureController& controller = *controller_;
    state.showsMoveBadge = annotating && controller.hoverTarget().kind == HoverTarget::Kind::selection;
    state.showsStatus = controller.statusMessage().has_value();
    state.statusText = QString::fromStdString(controller.statusMessage().value_or(std::string()));
    state.showsTextField = annotating && controller.document()->textDraft().has_value();
    state.showsTextRecognition = annotating && controller.recognition()->presented();
    state.showsColorPick = annotating && controller.isPickingColor();
}

// Where the toolbar, the colour-pick panel, the text field and the text recognition
// popover go around the chosen selection.
void ScreenshotOverlayViewModel::deriveAnnotatingPlacements(State& state, const ScreenshotViewRect& selection) const {
    const ScreenshotCaptureController& controller = *controller_;
    const ScreenshotRect& screenFrame = controller.screenFrame();
    const double contentPadding = controller.currentSessionStyle().contentPadding;
    state.toolbarWidth = ScreenshotToolbarLayout::width(screenFrame.width, selection.width);
    state.toolbarCenter = heldToolbarCenter_.value_or(
        QPointF(ScreenshotToolbarLayout::centerX(screenFrame.width, selection.midX(), state.toolbarWidth),
                ScreenshotToolbarLayout::centerY(screenFrame.height, selection.maxY(), contentPadding)));
    const Point hud = ScreenshotColorPickHUDLayout::center(screenFrame.width, screenFrame.height,
                                                           controller.pickPointerLocation(), screenFrame);
    state.colorPickHUDCenter = QPointF(hud.x, hud.y);
    deriveTextField(state);
    state.showsLiveText = state.showsTextRecognition && controller.recognition()->result().has_value();
    const Size canvas{screenFrame.width, screenFrame.height};
    const Size popover = ScreenshotOCRPopoverLayout::size(canvas.width, canvas.height);
    // Kept off the toolbar as it last reported its frame.
    const ScreenshotRect& toolbar = controller.annotationToolbarFrame();
    const Point centre = ScreenshotOCRPopoverLayout::center(
        selection, popover, canvas, toolbar.width > 0 ? viewRect(toolbar) : ScreenshotViewRect{});
    state.ocrPopoverFrame =
        QRectF(centre.x - popover.width / 2, centre.y - popover.height / 2, popover.width, popover.height);
}

// The box is the one the export lays the text out in, so the field wraps where the
// exported text will.
void ScreenshotOverlayViewModel::deriveTextField(State& state) const {
    const auto& draft = controller_->document()->textDraft();
    if (!draft) {
        return;
    }
    const ScreenshotRect selection = controller_->selection()->rect()->standardized();
    const double fontSize =
        ScreenshotTextFieldLayout::fontSize(selection.width, selection.height, draft->fontSizeNormalized);
    const QString text = QString::fromStdString(draft->text);
    const QRectF box =
        ScreenshotTextLayout::frame(text, draft->sequenceNumber, fontSize,
                                    QPointF(draft->anchorX * selection.width, draft->anchorY * selection.height),
                                    QSizeF(selection.width, selection.height), true);
    const ScreenshotViewRect field =
        ScreenshotTextFieldLayout::field({box.x(), box.y(), box.width(), box.height()}, selection.height);
    state.textFieldFrame = qRect(field);
    state.textFieldFont = ScreenshotTextLayout::quickFont(fontSize);
    const ScreenshotAnnotationColor::RGB rgb = draft->color.rgb();
    state.textFieldColor = QColor::fromRgbF(float(rgb.red), float(rgb.green), float(rgb.blue));
    state.textFieldFill = PanelDesign::toQColor(
        ScreenshotToolbarChrome::textFieldFill(PanelTheme::current(), PanelTheme::surfaceSolidity(), draft->color.hex));
    if (draft->sequenceNumber) {
        state.textFieldPrefix = QString::fromStdString(ScreenshotAnnotation::sequenceLabel(*draft->sequenceNumber));
    }
    state.textFieldDraftID = QString::fromStdString(draft->id.uuidString());
    state.textFieldText = text;
}

// The host lives from the moment a request starts translating until the state moves on:
// a new request gets a new host, and dropping the host cancels its run. This build's
// translator is unavailable, so it never places one.
void ScreenshotOverlayViewModel::placeTranslationHost() {
    ScreenshotCaptureController* controller = controller_.data();
    const ScreenshotRecognition* recognition = controller ? controller->recognition() : nullptr;
    const bool runs = recognition && recognition->translationAvailable() && recognition->translationRequest() &&
                      recognition->translationState().kind == ScreenshotTranslationState::Case::translating;
    if (!runs) {
        translationHost_.reset();
        return;
    }
    const ScreenshotTranslationRequest& request = *recognition->translationRequest();
    if (translationHost_ && translationHost_->requestID() == request.id) {
        return;
    }
    const QPointer<ScreenshotCaptureController> target = controller;
    translationHost_ = std::make_unique<TranslationTaskHost>(
        *recognition->translationBackend(), *controller->mainExecutor(), request,
        [target](bool preparing) {
            if (target) {
                target->setPreparingTranslationLanguages(preparing);
            }
        },
        [target, id = request.id](PersistenceResult<ScreenshotTranslationResult> result) {
            if (target) {
                target->finishTranslation(id, std::move(result));
            }
        });
}

void ScreenshotOverlayViewModel::reportToolbarFrame(const QRectF& frame) {
    if (!controller_) {
        return;
    }
    if (frame != reportedToolbarFrame_) {
        reportedToolbarFrame_ = frame;
        Q_EMIT toolbarFrameChanged();
    }
    const ScreenshotRect desktop = ScreenshotToolbarLayout::desktopRect(
        {frame.x(), frame.y(), frame.width(), frame.height()}, controller_->screenFrame());
    controller_->setAnnotationToolbarFrame(desktop);
}

void ScreenshotOverlayViewModel::holdToolbarPlacement(bool held) {
    if (held == heldToolbarCenter_.has_value()) {
        return;
    }
    heldToolbarCenter_ = held ? std::optional(state_.toolbarCenter) : std::nullopt;
    refresh();
}

} // namespace tavrilune

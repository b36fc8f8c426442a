#include "app/capture/session/ScreenshotAnnotationDocument.h"

#include <algorithm>
#include <cmath>

#include <QPointF>
#include <QRectF>
#include <QVariantMap>

#include "app/capture/render/ScreenshotTextLayout.h"
#include "app/capture/session/CaptureSelectionSpace.h"
#include "app/capture/session/CaptureSessionHost.h"
#include "app/platform/QtStrings.h"
#include "core/capture/ScreenshotArrowGeometry.h"
#include "core/capture/ScreenshotPenGeometry.h"
#include "core/capture/ScreenshotToolbarLayout.h"

namespace tavrilune {

namespace {

using Document = ScreenshotAnnotationDocument;

bool inHitRange(double value) { return value >= Document::hitRangeMinimum && value <= Document::hitRangeMaximum; }

bool isNumberedShape(ScreenshotAnnotationKind kind) {
    return kind == ScreenshotAnnotationKind::line || kind == ScreenshotAnnotationKind::rectangle ||
           kind == ScreenshotAnnotationKind::arrow;
}

// Whether a drawn shape or pen stroke is big enough to keep in a selection `space`.
bool isKeptDraft(const ScreenshotAnnotation& draft, const std::optional<ScreenshotRect>& selection) {
    const double dx = draft.endX - draft.startX;
    const double dy = draft.endY - draft.startY;
    switch (draft.kind) {
    case ScreenshotAnnotationKind::rectangle:
    case ScreenshotAnnotationKind::mosaic:
        return std::abs(dx) > Document::minimumShapeExtent || std::abs(dy) > Document::minimumShapeExtent;
    case ScreenshotAnnotationKind::line:
    case ScreenshotAnnotationKind::arrow: return std::hypot(dx, dy) > Document::minimumLineLength;
    case ScreenshotAnnotationKind::pen: {
        if (!selection) {
            return false;
        }
        const SelectionSpace space(*selection);
        std::vector<ScreenshotPoint> scaled = draft.points;
        for (ScreenshotPoint& point : scaled) {
            point = {point.x * space.width, point.y * space.height};
        }
        return ScreenshotPenGeometry::length(scaled) > Document::minimumPenLength;
    }
    default: return false;
    }
}

// The box of a text annotation in points of a selection `width` × `height`, y down,
// measured as the export lays the text out.
QRectF textBox(const QString& text, std::optional<std::int64_t> sequenceNumber, double fontFraction, double anchorX,
               double anchorY, double width, double height) {
    const double fontSize = ScreenshotTextFieldLayout::fontSize(width, height, fontFraction);
    return ScreenshotTextLayout::frame(text, sequenceNumber, fontSize, QPointF(width * anchorX, height * anchorY),
                                       QSizeF(width, height), false);
}

void placeInBox(ScreenshotAnnotation& annotation, const QRectF& box, double width, double height) {
    annotation.startX = box.left() / width;
    annotation.startY = box.top() / height;
    annotation.endX = box.right() / width;
    annotation.endY = box.bottom() / height;
}

QString idText(const std::optional<Uuid>& id) { return id ? QString::fromStdString(id->uuidString()) : QString(); }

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

// Sets a style field the overlay writes directly; signals only a change.
template <class Value>
void assignStyle(Document& document, Value& field, Value value) {
    if (field != value) {
        field = std::move(value);
        Q_EMIT document.styleChanged();
    }
}

} // namespace

ScreenshotAnnotationDocument::ScreenshotAnnotationDocument(CaptureSessionHost& host, QObject* parent)
    : QObject(parent), host_(host) {}

bool ScreenshotAnnotationDocument::annotating() const { return host_.phase() == CaptureInteractionState::annotating; }

// MARK: The annotations

std::optional<std::size_t> ScreenshotAnnotationDocument::indexOf(const Uuid& id) const {
    const auto found = std::find_if(annotations_.begin(), annotations_.end(),
                                    [&](const ScreenshotAnnotation& annotation) { return annotation.id == id; });
    if (found == annotations_.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - annotations_.begin());
}

std::optional<ScreenshotAnnotation> ScreenshotAnnotationDocument::annotationAt(Point point) const {
    const std::optional<ScreenshotRect> selection = host_.selectionRect();
    if (!selection) {
        return std::nullopt;
    }
    const SelectionSpace space(*selection);
    const ScreenshotPoint normalized = space.normalized(point);
    if (!inHitRange(normalized.x) || !inHitRange(normalized.y)) {
        return std::nullopt;
    }
    return ScreenshotAnnotationHitTest::annotation(normalized.x, normalized.y, annotations_,
                                                   ScreenshotAnnotationHitTest::defaultNormalizedThreshold,
                                                   space.aspect());
}

void ScreenshotAnnotationDocument::setAnnotations(Annotations annotations) {
    annotations_ = std::move(annotations);
    Q_EMIT annotationsChanged();
    if (selectedAnnotationID_ && !indexOf(*selectedAnnotationID_)) {
        setSelectedAnnotationID(std::nullopt);
    }
}

void ScreenshotAnnotationDocument::resetAnnotations(Annotations annotations) {
    setAnnotations(std::move(annotations));
    clearUndoHistory();
}

void ScreenshotAnnotationDocument::setSelectedAnnotationID(std::optional<Uuid> id) {
    const bool changed = selectedAnnotationID_ != id || annotationSelectionFeedbackID_.has_value();
    selectedAnnotationID_ = id;
    annotationSelectionFeedbackID_.reset();
    if (changed) {
        Q_EMIT selectedAnnotationChanged();
    }
}

void ScreenshotAnnotationDocument::pulseSelection() {
    annotationSelectionFeedbackID_ = host_.newID();
    Q_EMIT selectedAnnotationChanged();
}

void ScreenshotAnnotationDocument::setDraftAnnotation(std::optional<ScreenshotAnnotation> draft) {
    if (!draft && !draftAnnotation_) {
        return;
    }
    draftAnnotation_ = std::move(draft);
    Q_EMIT draftAnnotationChanged();
}

void ScreenshotAnnotationDocument::addAnnotation(ScreenshotAnnotation annotation) {
    recordUndoCheckpoint();
    const Uuid id = annotation.id;
    Annotations next = annotations_;
    next.push_back(std::move(annotation));
    setAnnotations(std::move(next));
    setSelectedAnnotationID(id);
}

ScreenshotAnnotation ScreenshotAnnotationDocument::shape(ScreenshotAnnotationKind kind, ScreenshotPoint start,
                                                         ScreenshotPoint end) const {
    const SelectionSpace space(host_.selectionRect().value_or(ScreenshotRect{}));
    const double shortSide = space.shortSide();
    ScreenshotAnnotation shape;
    shape.id = host_.newID();
    shape.kind = kind;
    shape.startX = start.x;
    shape.startY = start.y;
    shape.endX = end.x;
    shape.endY = end.y;
    shape.color = style_.annotationColor;
    shape.lineWidthNormalized = kind == ScreenshotAnnotationKind::mosaic
                                    ? mosaicLineWidth
                                    : ScreenshotStyle::annotationLineWidth(style_.strokeWidthNormalized, shortSide);
    if (style_.numberedTextEnabled && isNumberedShape(kind)) {
        shape.sequenceNumber = ScreenshotAnnotationNumbering::nextNumber(annotations_);
    }
    shape.lineStyle = kind == ScreenshotAnnotationKind::line ? style_.lineStyle : ScreenshotLineStyle::solid;
    if (kind == ScreenshotAnnotationKind::arrow && style_.arrowCurved) {
        // The bend is measured in points, so that it looks the same on any aspect.
        shape.curvature = ScreenshotCurvedArrowGeometry::curvature(
            space.clampedWidth * start.x, space.clampedHeight * start.y, space.clampedWidth * end.x,
            space.clampedHeight * end.y, ScreenshotCurvedArrowGeometry::defaultCurvature);
    }
    if (kind == ScreenshotAnnotationKind::rectangle) {
        shape.cornerRadiusNormalized = ScreenshotStyle::annotationCornerRadius(style_.rectangleCornerRadius, shortSide);
    }
    return ScreenshotAnnotation::make(std::move(shape));
}

ScreenshotAnnotation ScreenshotAnnotationDocument::penStroke(const std::vector<ScreenshotPoint>& points) const {
    const SelectionSpace space(host_.selectionRect().value_or(ScreenshotRect{}));
    ScreenshotAnnotation stroke;
    stroke.id = host_.newID();
    stroke.kind = ScreenshotAnnotationKind::pen;
    stroke.lineWidthNormalized = ScreenshotStyle::annotationLineWidth(
        style_.strokeWidthNormalized, std::max(1.0, std::min(space.width, space.height)));
    stroke.color = style_.annotationColor;
    stroke.lineStyle = style_.lineStyle;
    stroke.points = points;
    return ScreenshotAnnotation::make(std::move(stroke));
}

void ScreenshotAnnotationDocument::finishDraft() {
    if (draftAnnotation_ && isKeptDraft(*draftAnnotation_, host_.selectionRect())) {
        addAnnotation(*draftAnnotation_);
    }
    setDraftAnnotation(std::nullopt);
}

void ScreenshotAnnotationDocument::moveAnnotation(const ScreenshotAnnotation& original, double dx, double dy) {
    const auto index = indexOf(original.id);
    if (!index) {
        return;
    }
    Annotations moved = annotations_;
    moved[*index] = original.moved(dx, dy);
    setAnnotations(std::move(moved));
}

void ScreenshotAnnotationDocument::finishMove(const ScreenshotAnnotation& original) {
    const auto index = indexOf(original.id);
    if (!index || annotations_[*index] == original) {
        return;
    }
    Annotations checkpoint = annotations_;
    checkpoint[*index] = original;
    pushUndoSnapshot(std::move(checkpoint));
}

void ScreenshotAnnotationDocument::deleteAnnotation(const Uuid& id) {
    if (!annotating() || !commitTextDraft()) {
        return;
    }
    const auto index = indexOf(id);
    if (!index) {
        return;
    }
    const bool wasNumbered = annotations_[*index].sequenceNumber.has_value();
    recordUndoCheckpoint();
    Annotations next = annotations_;
    next.erase(next.begin() + static_cast<std::ptrdiff_t>(*index));
    setAnnotations(std::move(next));
    if (wasNumbered && style().renumberNumberedTextOnDelete) {
        renumberAfterDeletion();
    }
    host_.persistActiveRegionState();
}

// A renumbered text is measured again: its label, and so its box, may have changed width.
void ScreenshotAnnotationDocument::renumberAfterDeletion() {
    Annotations next = ScreenshotAnnotationNumbering::renumber(annotations_);
    if (const std::optional<ScreenshotRect> selection = host_.selectionRect()) {
        const double width = selection->width;
        const double height = selection->height;
        for (ScreenshotAnnotation& annotation : next) {
            if (annotation.kind != ScreenshotAnnotationKind::text || !annotation.sequenceNumber) {
                continue;
            }
            const QRectF box =
                textBox(QString::fromStdString(annotation.text), annotation.sequenceNumber,
                        annotation.lineWidthNormalized, annotation.startX, annotation.startY, width, height);
            placeInBox(annotation, box, width, height);
        }
    }
    setAnnotations(std::move(next));
}

// MARK: The history

void ScreenshotAnnotationDocument::recordUndoCheckpoint() { pushUndoSnapshot(annotations_); }

void ScreenshotAnnotationDocument::pushUndoSnapshot(Annotations snapshot) {
    undoStack_.push_back(std::move(snapshot));
    if (undoStack_.size() > undoDepth) {
        undoStack_.erase(undoStack_.begin(), undoStack_.end() - static_cast<std::ptrdiff_t>(undoDepth));
    }
    redoStack_.clear();
    Q_EMIT undoAvailabilityChanged();
}

void ScreenshotAnnotationDocument::clearUndoHistory() {
    undoStack_.clear();
    redoStack_.clear();
    Q_EMIT undoAvailabilityChanged();
}

void ScreenshotAnnotationDocument::undo() { stepHistory(false); }

void ScreenshotAnnotationDocument::redo() { stepHistory(true); }

// Undo and redo are one procedure with the stacks exchanged.
void ScreenshotAnnotationDocument::stepHistory(bool forward) {
    if (!commitTextDraft() || !annotating()) {
        return;
    }
    auto& source = forward ? redoStack_ : undoStack_;
    auto& other = forward ? undoStack_ : redoStack_;
    if (source.empty()) {
        return;
    }
    Annotations snapshot = std::move(source.back());
    source.pop_back();
    other.push_back(annotations_);
    Q_EMIT undoAvailabilityChanged();
    setAnnotations(std::move(snapshot));
    setDraftAnnotation(std::nullopt);
    setTextDraft(std::nullopt);
    host_.persistActiveRegionState();
}

void ScreenshotAnnotationDocument::rebaseHistory(const ScreenshotRect& from, const ScreenshotRect& to) {
    if (from == to) {
        return;
    }
    for (auto* stack : {&undoStack_, &redoStack_}) {
        for (Annotations& snapshot : *stack) {
            snapshot = ScreenshotAnnotationTransform::rebase(std::move(snapshot), from, to);
        }
    }
}

// MARK: Text

void ScreenshotAnnotationDocument::setTextDraft(std::optional<TextDraft> draft) {
    if (textDraft_ != draft) {
        textDraft_ = std::move(draft);
        Q_EMIT textDraftChanged();
    }
}

void ScreenshotAnnotationDocument::beginTextDraft(Point point) {
    const ScreenshotPoint anchor = SelectionSpace(host_.selectionRect().value_or(ScreenshotRect{})).normalized(point);
    TextDraft draft;
    draft.id = host_.newID();
    draft.anchorX = std::clamp(anchor.x, 0.0, 1.0);
    draft.anchorY = std::clamp(anchor.y, 0.0, 1.0);
    draft.color = style_.annotationColor;
    if (style_.numberedTextEnabled) {
        draft.sequenceNumber = ScreenshotAnnotationNumbering::nextNumber(annotations_);
    }
    draft.fontSizeNormalized = style_.textFontNormalized;
    setTextDraft(std::move(draft));
}

void ScreenshotAnnotationDocument::beginTextEdit(const ScreenshotAnnotation& annotation) {
    setAnnotationTool(ScreenshotAnnotationKind::text);
    setDraftAnnotation(std::nullopt);
    setSelectedAnnotationID(annotation.id);
    setTextDraft(TextDraft{host_.newID(), annotation.id, annotation.startX, annotation.startY, annotation.text,
                           annotation.color, annotation.sequenceNumber, annotation.lineWidthNormalized});
}

void ScreenshotAnnotationDocument::updateTextDraft(const QString& text) {
    if (!textDraft_) {
        return;
    }
    TextDraft draft = *textDraft_;
    draft.text = text.toStdString();
    setTextDraft(std::move(draft));
}

bool ScreenshotAnnotationDocument::commitTextDraft() {
    if (!textDraft_) {
        return true;
    }
    if (host_.hasMarkedText()) {
        return false;
    }
    const std::optional<ScreenshotRect> selection = host_.selectionRect();
    if (!annotating() || !selection) {
        setTextDraft(std::nullopt);
        return true;
    }
    const TextDraft draft = *textDraft_;
    const QString trimmed = QString::fromStdString(draft.text).trimmed();
    if (trimmed.isEmpty()) {
        setTextDraft(std::nullopt);
        return true;
    }
    const double width = selection->width;
    const double height = selection->height;
    const QRectF box =
        textBox(trimmed, draft.sequenceNumber, draft.fontSizeNormalized, draft.anchorX, draft.anchorY, width, height);
    if (box.right() + textRightMargin > width || box.bottom() + textBottomMargin > height) {
        host_.setStatusMessage(textDoesNotFitText);
        return false;
    }
    host_.setStatusMessage(std::nullopt);
    setTextDraft(std::nullopt);

    if (!draft.annotationID) {
        ScreenshotAnnotation text;
        text.id = host_.newID();
        text.kind = ScreenshotAnnotationKind::text;
        placeInBox(text, box, width, height);
        text.lineWidthNormalized = draft.fontSizeNormalized;
        text.text = trimmed.toStdString();
        text.color = draft.color;
        text.sequenceNumber = draft.sequenceNumber;
        addAnnotation(ScreenshotAnnotation::make(std::move(text)));
        host_.persistActiveRegionState();
        return true;
    }

    const auto index = indexOf(*draft.annotationID);
    if (!index) {
        return true;
    }
    setSelectedAnnotationID(*draft.annotationID);
    ScreenshotAnnotation edited = annotations_[*index];
    edited.text = trimmed.toStdString();
    edited.lineWidthNormalized = draft.fontSizeNormalized;
    placeInBox(edited, box, width, height);
    if (edited == annotations_[*index]) {
        return true;
    }
    recordUndoCheckpoint();
    Annotations next = annotations_;
    next[*index] = std::move(edited);
    setAnnotations(std::move(next));
    host_.persistActiveRegionState();
    return true;
}

void ScreenshotAnnotationDocument::toggleNumberedText() {
    if (!commitTextDraft()) {
        return;
    }
    style_.numberedTextEnabled = !style_.numberedTextEnabled;
    showAndStoreStyle();
}

// MARK: The style

// The settings' own fields are read fresh: the settings window may change them mid-session.
ScreenshotStyle ScreenshotAnnotationDocument::style() const {
    ScreenshotStyle fields = style_;
    const ScreenshotStyle stored = host_.settingsScreenshotStyle();
    fields.renumberNumberedTextOnDelete = stored.renumberNumberedTextOnDelete;
    fields.rememberLastAnnotationTool = stored.rememberLastAnnotationTool;
    fields.defaultAnnotationTool = stored.defaultAnnotationTool;
    return ScreenshotStyle::make(std::move(fields));
}

void ScreenshotAnnotationDocument::applyStyle(const ScreenshotStyle& style, std::optional<std::string> displayKey) {
    style_ = style;
    moveToDisplay(std::move(displayKey));
}

void ScreenshotAnnotationDocument::moveToDisplay(std::optional<std::string> displayKey) {
    toolSizeDisplayKey_ = std::move(displayKey);
    const ScreenshotToolSizes sizes = style_.toolSizes(toolSizeDisplayKey_);
    style_.strokeWidthNormalized = sizes.strokeWidthNormalized;
    style_.textFontNormalized = sizes.textFontNormalized;
    Q_EMIT styleChanged();
}

void ScreenshotAnnotationDocument::persistStyle() { host_.persistSessionStyle(); }

void ScreenshotAnnotationDocument::showAndStoreStyle() {
    Q_EMIT styleChanged();
    persistStyle();
}

void ScreenshotAnnotationDocument::rememberToolSizes() {
    if (!toolSizeDisplayKey_) {
        return;
    }
    style_.toolSizesByDisplay[*toolSizeDisplayKey_] =
        ScreenshotToolSizes::make(style_.strokeWidthNormalized, style_.textFontNormalized);
}

void ScreenshotAnnotationDocument::updateSessionCornerRadius(double radius) {
    style_.cornerRadius = sessionCornerRadiusRange.clamp(radius);
    showAndStoreStyle();
}

void ScreenshotAnnotationDocument::updateSessionContentPadding(double padding) {
    style_.contentPadding = ScreenshotStyle::contentPaddingRange.clamp(padding);
    showAndStoreStyle();
}

void ScreenshotAnnotationDocument::updateStrokeWidth(double width) {
    style_.strokeWidthNormalized = ScreenshotStyle::strokeWidthRange.clamp(width);
    rememberToolSizes();
    showAndStoreStyle();
}

// An open draft takes the new size at once; it is measured again only when committed.
void ScreenshotAnnotationDocument::updateTextFontSize(double size) {
    style_.textFontNormalized = ScreenshotStyle::textFontRange.clamp(size);
    if (textDraft_) {
        TextDraft draft = *textDraft_;
        draft.fontSizeNormalized = style_.textFontNormalized;
        setTextDraft(std::move(draft));
    }
    rememberToolSizes();
    showAndStoreStyle();
}

void ScreenshotAnnotationDocument::updateRectangleCornerRadius(double radius) {
    style_.rectangleCornerRadius = ScreenshotStyle::rectangleCornerRadiusRange.clamp(radius);
    showAndStoreStyle();
}

void ScreenshotAnnotationDocument::updateMosaicBlockSize(double size) {
    const double blockSize = ScreenshotStyle::mosaicBlockSizeRange.clamp(size);
    std::optional<QImage> preview = host_.makeMosaicPreview(blockSize);
    if (!preview) {
        host_.setStatusMessage(noMosaicPreviewText);
        return;
    }
    style_.mosaicBlockSize = blockSize;
    setMosaicPreviewImage(std::move(preview));
    showAndStoreStyle();
}

bool ScreenshotAnnotationDocument::ensureMosaicPreview() {
    if (mosaicPreviewImage_) {
        return true;
    }
    std::optional<QImage> preview = host_.makeMosaicPreview(style_.mosaicBlockSize);
    if (!preview) {
        return false;
    }
    setMosaicPreviewImage(std::move(preview));
    return true;
}

void ScreenshotAnnotationDocument::setAnnotationTool(ScreenshotAnnotationKind tool) {
    if (annotationTool_ != tool) {
        annotationTool_ = tool;
        Q_EMIT annotationToolChanged();
    }
}

void ScreenshotAnnotationDocument::selectAnnotationTool(ScreenshotAnnotationKind tool) {
    if (!commitTextDraft()) {
        return;
    }
    if (host_.isOCRPresented()) {
        host_.closeOCR();
    }
    if (tool == ScreenshotAnnotationKind::mosaic && !ensureMosaicPreview()) {
        host_.setStatusMessage(noMosaicPreviewText);
        return;
    }
    setAnnotationTool(tool);
    if (tool != style_.lastAnnotationTool) {
        style_.lastAnnotationTool = tool;
        persistStyle();
    }
}

void ScreenshotAnnotationDocument::selectAnnotationTool(const QString& tool) {
    if (const auto kind = fromRawValue<ScreenshotAnnotationKind>(tool.toStdString())) {
        selectAnnotationTool(*kind);
    }
}

void ScreenshotAnnotationDocument::restoreAnnotationTool() {
    const ScreenshotAnnotationKind tool = style().startingAnnotationTool();
    if (tool == ScreenshotAnnotationKind::mosaic && !ensureMosaicPreview()) {
        setAnnotationTool(ScreenshotAnnotationKind::rectangle);
        return;
    }
    setAnnotationTool(tool);
}

void ScreenshotAnnotationDocument::updateAnnotationColor(const ScreenshotAnnotationColor& color) {
    // Re-edited text goes back into its annotation, which the selection rule then
    // recolours; new text only changes colour.
    if (textDraft_ && textDraft_->annotationID && !commitTextDraft()) {
        return;
    }
    style_.annotationColor = color;
    if (!color.isPreset()) {
        style_.customAnnotationColor = color;
    }
    showAndStoreStyle();
    if (textDraft_) {
        TextDraft draft = *textDraft_;
        draft.color = color;
        setTextDraft(std::move(draft));
        return;
    }
    if (!annotating()) {
        return;
    }
    const auto index = ScreenshotAnnotationRecolor::targetIndex(annotations_, selectedAnnotationID_, color);
    if (!index) {
        return;
    }
    recordUndoCheckpoint();
    Annotations next = annotations_;
    next[*index].color = color;
    setAnnotations(std::move(next));
    host_.persistActiveRegionState();
}

void ScreenshotAnnotationDocument::updateAnnotationColor(const QString& color) {
    if (const auto parsed = ScreenshotAnnotationColor::fromString(color.toStdString())) {
        updateAnnotationColor(*parsed);
    }
}

std::vector<ScreenshotAnnotationColor> ScreenshotAnnotationDocument::annotationColorSwatches() const {
    const auto& presets = ScreenshotAnnotationColor::presets();
    std::vector<ScreenshotAnnotationColor> swatches(presets.begin(), presets.end());
    if (style_.customAnnotationColor && !style_.customAnnotationColor->isPreset()) {
        swatches.push_back(*style_.customAnnotationColor);
    }
    return swatches;
}

void ScreenshotAnnotationDocument::setLiveShadowEnabled(bool enabled) {
    assignStyle(*this, style_.shadowEnabled, enabled);
}

void ScreenshotAnnotationDocument::setArrowCurved(bool curved) { assignStyle(*this, style_.arrowCurved, curved); }

void ScreenshotAnnotationDocument::setLineStyle(ScreenshotLineStyle style) {
    assignStyle(*this, style_.lineStyle, style);
}

void ScreenshotAnnotationDocument::setLineStyleName(const QString& style) {
    if (const auto parsed = fromRawValue<ScreenshotLineStyle>(style.toStdString())) {
        setLineStyle(*parsed);
    }
}

void ScreenshotAnnotationDocument::setMosaicPreviewImage(std::optional<QImage> image) {
    if (!image && !mosaicPreviewImage_) {
        return;
    }
    mosaicPreviewImage_ = std::move(image);
    Q_EMIT mosaicPreviewImageChanged();
}

// MARK: The forms the overlay's QML binds to

QVariantList ScreenshotAnnotationDocument::annotationValues() const {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(annotations_.size()));
    for (const ScreenshotAnnotation& annotation : annotations_) {
        values.push_back(annotationValue(annotation));
    }
    return values;
}

QVariant ScreenshotAnnotationDocument::draftAnnotationValue() const {
    return draftAnnotation_ ? QVariant(annotationValue(*draftAnnotation_)) : QVariant();
}

QString ScreenshotAnnotationDocument::selectedAnnotationIDText() const { return idText(selectedAnnotationID_); }

QString ScreenshotAnnotationDocument::annotationSelectionFeedbackIDText() const {
    return idText(annotationSelectionFeedbackID_);
}

QVariant ScreenshotAnnotationDocument::textDraftValue() const {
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

QString ScreenshotAnnotationDocument::annotationToolName() const { return qString(rawValue(annotationTool_)); }

QString ScreenshotAnnotationDocument::lineStyleName() const { return qString(rawValue(style_.lineStyle)); }

QString ScreenshotAnnotationDocument::annotationColorText() const {
    return QString::fromStdString(style_.annotationColor.hexString());
}

QVariantList ScreenshotAnnotationDocument::annotationColorSwatchValues() const {
    QVariantList swatches;
    for (const ScreenshotAnnotationColor& color : annotationColorSwatches()) {
        swatches.push_back(QVariantMap{{QStringLiteral("value"), QString::fromStdString(color.stringValue())},
                                       {QStringLiteral("title"), QString::fromStdString(color.title())},
                                       {QStringLiteral("hex"), QString::fromStdString(color.hexString())}});
    }
    return swatches;
}

} // namespace tavrilune

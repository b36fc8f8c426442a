#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>

#include "core/capture/ScreenshotAnnotation.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/capture/ScreenshotStyle.h"
#include "core/support/Uuid.h"

namespace tavrilune {

class CaptureSessionHost;

// A text annotation being typed: a new one, or one opened again by a double click.
struct TextDraft {
    Uuid id;
    // The annotation opened again; nothing for new text.
    std::optional<Uuid> annotationID;
    // The box's top-left corner, normalised to the selection (y down).
    double anchorX = 0;
    double anchorY = 0;
    // As typed, untrimmed.
    std::string text;
    ScreenshotAnnotationColor color;
    // Fixed when the draft opens.
    std::optional<std::int64_t> sequenceNumber;
    double fontSizeNormalized = ScreenshotStyle::defaultTextFontNormalized;

    friend bool operator==(const TextDraft&, const TextDraft&) = default;
};

// What is drawn over a capture: the annotations, the shape or text being made, the chosen
// one, the drawing style and the undo history. Coordinates of annotations are normalised
// to the selection (y down); points given here are desktop points (y up). Edits that the
// session's state forbids are refused. Main thread only.
class ScreenshotAnnotationDocument final : public QObject {
    Q_OBJECT
    // Each annotation as a map of its fields (colour as "#RRGGBB", ids as text).
    Q_PROPERTY(QVariantList annotations READ annotationValues NOTIFY annotationsChanged FINAL)
    Q_PROPERTY(QVariant draftAnnotation READ draftAnnotationValue NOTIFY draftAnnotationChanged FINAL)
    Q_PROPERTY(QString selectedAnnotationID READ selectedAnnotationIDText NOTIFY selectedAnnotationChanged FINAL)
    Q_PROPERTY(QString annotationSelectionFeedbackID READ annotationSelectionFeedbackIDText NOTIFY
                   selectedAnnotationChanged FINAL)
    Q_PROPERTY(QVariant textDraft READ textDraftValue NOTIFY textDraftChanged FINAL)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY undoAvailabilityChanged FINAL)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY undoAvailabilityChanged FINAL)
    Q_PROPERTY(QString annotationTool READ annotationToolName NOTIFY annotationToolChanged FINAL)
    Q_PROPERTY(double strokeWidthNormalized READ strokeWidthNormalized NOTIFY styleChanged FINAL)
    Q_PROPERTY(double textFontNormalized READ textFontNormalized NOTIFY styleChanged FINAL)
    Q_PROPERTY(double mosaicBlockSize READ mosaicBlockSize NOTIFY styleChanged FINAL)
    Q_PROPERTY(double rectangleCornerRadius READ rectangleCornerRadius NOTIFY styleChanged FINAL)
    Q_PROPERTY(double liveCornerRadius READ liveCornerRadius NOTIFY styleChanged FINAL)
    Q_PROPERTY(double liveContentPadding READ liveContentPadding NOTIFY styleChanged FINAL)
    Q_PROPERTY(double liveShadowBlur READ liveShadowBlur NOTIFY styleChanged FINAL)
    // The overlay flips these itself and then calls persistStyle().
    Q_PROPERTY(bool liveShadowEnabled READ liveShadowEnabled WRITE setLiveShadowEnabled NOTIFY styleChanged FINAL)
    Q_PROPERTY(bool arrowCurved READ arrowCurved WRITE setArrowCurved NOTIFY styleChanged FINAL)
    Q_PROPERTY(QString lineStyle READ lineStyleName WRITE setLineStyleName NOTIFY styleChanged FINAL)
    Q_PROPERTY(bool numberedTextEnabled READ numberedTextEnabled NOTIFY styleChanged FINAL)
    Q_PROPERTY(QString annotationColor READ annotationColorText NOTIFY styleChanged FINAL)
    // Maps of "value" (the stored form), "title" and "hex".
    Q_PROPERTY(QVariantList annotationColorSwatches READ annotationColorSwatchValues NOTIFY styleChanged FINAL)
    // Drawn stretched over the screen frame without smoothing; null when none.
    Q_PROPERTY(QImage mosaicPreviewImage READ mosaicPreviewImageValue NOTIFY mosaicPreviewImageChanged FINAL)

public:
    using Annotations = std::vector<ScreenshotAnnotation>;

    static constexpr double hitRangeMinimum = -0.05;
    static constexpr double hitRangeMaximum = 1.05;
    static constexpr double mosaicLineWidth = 0.012;
    static constexpr double minimumShapeExtent = 0.004;
    static constexpr double minimumLineLength = 0.008;
    static constexpr double minimumPenLength = 4;
    static constexpr std::size_t undoDepth = 50;
    // Text boxes.
    static constexpr double textRightMargin = 8;
    static constexpr double textBottomMargin = 5;
    // The output corner radius allowed here is narrower than the style's own.
    static constexpr ScreenshotValueRange sessionCornerRadiusRange{0, 120};

    static constexpr const char* noMosaicPreviewText = "无法生成马赛克预览。";
    static constexpr const char* textDoesNotFitText = "文字超出截图范围，请缩小字号或减少内容。";

    // `host` runs the session the document belongs to and outlives the document.
    explicit ScreenshotAnnotationDocument(CaptureSessionHost& host, QObject* parent = nullptr);

    // The annotations.
    const Annotations& annotations() const { return annotations_; }
    const std::optional<ScreenshotAnnotation>& draftAnnotation() const { return draftAnnotation_; }
    const std::optional<Uuid>& selectedAnnotationID() const { return selectedAnnotationID_; }
    const std::optional<Uuid>& annotationSelectionFeedbackID() const { return annotationSelectionFeedbackID_; }
    // The topmost annotation under a desktop point, inside the selection or just off it.
    std::optional<ScreenshotAnnotation> annotationAt(Point point) const;
    // Replacing the list drops a selected annotation that is no longer in it, and with it
    // the pulse of its highlight.
    void setAnnotations(Annotations annotations);
    // A new list without history.
    void resetAnnotations(Annotations annotations = {});
    // Choosing an annotation ends the pulse of the previous choice.
    void setSelectedAnnotationID(std::optional<Uuid> id);
    // Asks the overlay for a pulse of the chosen annotation.
    void pulseSelection();
    void setDraftAnnotation(std::optional<ScreenshotAnnotation> draft);
    // A new annotation is undoable and becomes the selected one, without a pulse.
    void addAnnotation(ScreenshotAnnotation annotation);
    // The shape being drawn from `start` to `end` (normalised) in the current style.
    ScreenshotAnnotation shape(ScreenshotAnnotationKind kind, ScreenshotPoint start, ScreenshotPoint end) const;
    ScreenshotAnnotation penStroke(const std::vector<ScreenshotPoint>& points) const;
    // Keeps the drawn shape or pen stroke when it is big enough; the draft goes either way.
    void finishDraft();
    // `original` moved by a fraction of the selection, in place of its current self.
    void moveAnnotation(const ScreenshotAnnotation& original, double dx, double dy);
    // A move that changed `original` becomes undoable.
    void finishMove(const ScreenshotAnnotation& original);
    Q_INVOKABLE void deleteAnnotation(const Uuid& id);

    // The history.
    const std::vector<Annotations>& undoStack() const { return undoStack_; }
    bool canUndo() const { return !undoStack_.empty(); }
    bool canRedo() const { return !redoStack_.empty(); }
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    // Undo and redo bring annotations back where they were on screen, not stretched with
    // a selection resized from `from` to `to`.
    void rebaseHistory(const ScreenshotRect& from, const ScreenshotRect& to);

    // The text annotation being typed. False from the commit means the draft could not
    // close now (composition under way, or the text does not fit) and the caller stops.
    const std::optional<TextDraft>& textDraft() const { return textDraft_; }
    void setTextDraft(std::optional<TextDraft> draft);
    // A new text box at a desktop point inside the selection.
    void beginTextDraft(Point point);
    // Opening a text again switches to the text tool without making it the remembered one.
    void beginTextEdit(const ScreenshotAnnotation& annotation);
    Q_INVOKABLE void updateTextDraft(const QString& text);
    Q_INVOKABLE bool commitTextDraft();
    Q_INVOKABLE void toggleNumberedText();

    // The style. Each change by the user is stored at once as the next session's style.
    ScreenshotAnnotationKind annotationTool() const { return annotationTool_; }
    ScreenshotAnnotationKind rememberedAnnotationTool() const { return style_.lastAnnotationTool; }
    double liveCornerRadius() const { return style_.cornerRadius; }
    double liveContentPadding() const { return style_.contentPadding; }
    double liveShadowBlur() const { return style_.shadowBlur; }
    bool liveShadowEnabled() const { return style_.shadowEnabled; }
    bool arrowCurved() const { return style_.arrowCurved; }
    ScreenshotLineStyle lineStyle() const { return style_.lineStyle; }
    bool numberedTextEnabled() const { return style_.numberedTextEnabled; }
    double strokeWidthNormalized() const { return style_.strokeWidthNormalized; }
    double textFontNormalized() const { return style_.textFontNormalized; }
    double rectangleCornerRadius() const { return style_.rectangleCornerRadius; }
    double mosaicBlockSize() const { return style_.mosaicBlockSize; }
    const std::optional<QImage>& mosaicPreviewImage() const { return mosaicPreviewImage_; }
    const std::optional<std::string>& toolSizeDisplayKey() const { return toolSizeDisplayKey_; }
    const ScreenshotAnnotationColor& annotationColor() const { return style_.annotationColor; }
    std::vector<ScreenshotAnnotationColor> annotationColorSwatches() const;
    // The session's style over the settings' one.
    ScreenshotStyle style() const;
    // Takes `style` with the tool sizes of the display `displayKey` (none for defaults).
    void applyStyle(const ScreenshotStyle& style, std::optional<std::string> displayKey);
    // The tool sizes follow the session onto the display `displayKey`.
    void moveToDisplay(std::optional<std::string> displayKey);
    void setAnnotationTool(ScreenshotAnnotationKind tool);
    void selectAnnotationTool(ScreenshotAnnotationKind tool);
    void updateAnnotationColor(const ScreenshotAnnotationColor& color);
    // By raw name ("mosaic") and stored colour form ("red", "#123456"); unknown ones
    // change nothing.
    Q_INVOKABLE void selectAnnotationTool(const QString& tool);
    Q_INVOKABLE void updateAnnotationColor(const QString& color);
    // A session starts on the remembered tool, or on the style's default one; a mosaic tool
    // that cannot show its pixels gives way to the rectangle without a word.
    void restoreAnnotationTool();
    Q_INVOKABLE void updateSessionCornerRadius(double radius);
    Q_INVOKABLE void updateSessionContentPadding(double padding);
    Q_INVOKABLE void updateStrokeWidth(double width);
    Q_INVOKABLE void updateTextFontSize(double size);
    Q_INVOKABLE void updateRectangleCornerRadius(double radius);
    Q_INVOKABLE void updateMosaicBlockSize(double size);
    Q_INVOKABLE void persistStyle();
    void setLiveShadowEnabled(bool enabled);
    void setArrowCurved(bool curved);
    void setLineStyle(ScreenshotLineStyle style);
    void setLineStyleName(const QString& style);
    void setMosaicPreviewImage(std::optional<QImage> image);

    QVariantList annotationValues() const;
    QVariant draftAnnotationValue() const;
    QString selectedAnnotationIDText() const;
    QString annotationSelectionFeedbackIDText() const;
    QVariant textDraftValue() const;
    QString annotationToolName() const;
    QString lineStyleName() const;
    QString annotationColorText() const;
    QVariantList annotationColorSwatchValues() const;
    QImage mosaicPreviewImageValue() const { return mosaicPreviewImage_.value_or(QImage()); }

Q_SIGNALS:
    void annotationsChanged();
    void selectedAnnotationChanged();
    void draftAnnotationChanged();
    void textDraftChanged();
    void undoAvailabilityChanged();
    void annotationToolChanged();
    void styleChanged();
    void mosaicPreviewImageChanged();

private:
    // The list, the history and the text are edited only while the session is annotating.
    bool annotating() const;
    void recordUndoCheckpoint();
    void pushUndoSnapshot(Annotations snapshot);
    void clearUndoHistory();
    void stepHistory(bool forward);
    void renumberAfterDeletion();
    void rememberToolSizes();
    // A change the user made: shown, and stored as the next session's style.
    void showAndStoreStyle();
    // Shows the mosaic's pixels, made when there are none yet; false when they cannot be.
    bool ensureMosaicPreview();
    std::optional<std::size_t> indexOf(const Uuid& id) const;

    CaptureSessionHost& host_;
    Annotations annotations_;
    std::vector<Annotations> undoStack_;
    std::vector<Annotations> redoStack_;
    std::optional<Uuid> selectedAnnotationID_;
    std::optional<Uuid> annotationSelectionFeedbackID_;
    std::optional<ScreenshotAnnotation> draftAnnotation_;
    std::optional<TextDraft> textDraft_;
    ScreenshotAnnotationKind annotationTool_ = ScreenshotAnnotationKind::rectangle;
    std::optional<QImage> mosaicPreviewImage_;
    // The session's style; the fields the settings own are read from them instead.
    ScreenshotStyle style_;
    // The display whose tool sizes the session uses.
    std::optional<std::string> toolSizeDisplayKey_;
};

} // namespace tavrilune

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QWindow>

#include "app/capture/ScreenshotWindowCandidates.h"
#include "app/capture/recording/ScreenRecordInputOverlay.h"
#include "app/capture/recording/ScreenRecordSession.h"
#include "app/capture/scrolling/ScrollingCaptureSession.h"
#include "app/capture/session/CaptureOverlayPanel.h"
#include "app/capture/session/CursorControl.h"
#include "app/capture/session/UIElementDetection.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/platform/KeyAdapter.h"
#include "app/platform/Scheduler.h"
#include "app/platform/ScreenGrabber.h"
#include "app/platform/WindowList.h"
#include "app/shell/delegate/ScreenshotCapture.h"
#include "core/capture/PickedColor.h"
#include "core/capture/PickedColorFormat.h"
#include "core/capture/ScreenshotAnnotation.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/capture/ScreenshotStyle.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/support/MainExecutor.h"



namespace tavrilune {

// What the pointer is over while annotating.
struct HoverTarget {
    enum class Kind { none, selection, resize, annotation };
    Kind kind = Kind::none;
    ScreenshotResizeHandle handle = ScreenshotResizeHandle::topLeft;
    QUuid annotation;

    friend bool operator==(const HoverTarget&, const HoverTarget&) = default;
};

// Runs one screen capture from the hot key to its end: the frozen screen, the phase,
// the selection and every other piece of session state, the overlay window and the
// input monitors. The overlay is a view of it. Main thread only.
class ScreenshotCaptureController final : public QObject, public ScreenshotCapture {
    Q_OBJECT
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY phaseChanged)
    Q_PROPERTY(QImage screenPreviewImage READ screenPreviewImage NOTIFY screenPreviewImageChanged)
    Q_PROPERTY(QString statusMessage READ statusMessageText NOTIFY statusMessageChanged)
    Q_PROPERTY(QString pinHotKeyDisplay READ pinHotKeyDisplayText CONSTANT)
    Q_PROPERTY(QString copyHotKeyDisplay READ copyHotKeyDisplayText CONSTANT)

public:
    using LogSink = std::function<void(DiagnosticLogLevel, std::string_view message)>;
    using Runner = std::function<void(std::function<void()>)>;

    struct Dependencies {
        std::shared_ptr<ScreenGrabber> grabber;
        std::shared_ptr<WindowList> windowList;
        std::shared_ptr<PanelDesktop> desktop;
        std::shared_ptr<UIElementDetection> detection;
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<MainExecutor> mainExecutor;
        // Work of no hurry off the main thread (deleting discarded recordings).
        Runner runDetached;
        // Category screenshot.
        LogSink log;
        std::shared_ptr<CaptureOverlayPanel> panel;
        std::shared_ptr<CursorControl> cursors;
        std::shared_ptr<ScreenRecordInputOverlay> recordOverlay;
        // Whether the X server lets us read the screen.
        std::function<bool()> canReadScreen;
        std::int32_t ownProcessID = 0;
    };

    // Pause before a detection once the pointer rests, and before the one retry.
    static constexpr double detectionSettleSeconds = 0.14;
    static constexpr double wakeRetrySeconds = 2.1;
    static constexpr double elementDrift = 3;
    static constexpr double clickDistance = 4;

    explicit ScreenshotCaptureController(Dependencies dependencies, QObject* parent = nullptr);
    ~ScreenshotCaptureController() override;

    // ScreenshotCapture
    CaptureInteractionState phase() const override { return phase_; }
    bool hasActiveSavePanel() const override { return activeSavePanel_ != nullptr; }
    void attach(std::weak_ptr<AppState> appState, std::function<void()> onPermissionNeeded) override;
    void start(bool autoOpenOCR) override;
    bool insertQuickPasteIntoTextDraft(const ClipboardRecord& record) override;

    Q_INVOKABLE void cancel();

    // Pointer input in desktop points.
    void pointerMoved(Point point);
    void pointerDown(Point point);
    void pointerDragged(Point point);
    void pointerUp(Point point);
    void confirmSelectionFromDrag();
    void selectWindow(const ScreenshotRect& rect);
    // True when it handled the double click.
    bool handleAnnotatingDoubleClick(Point point);
    // True when the key was consumed.
    bool handleKey(const KeyEvent& event, bool autoRepeat);

    // Element detection while selecting.
    void scheduleUIElementDetection(Point point, std::int64_t movementGeneration);
    bool isStableUIElementCandidate(const ScreenshotRect& element, Point point) const;
    void invalidateUIElementCandidate(bool suppress, bool preserveSuggestion);
    void resetUIElementRecognition();
    void scheduleElectronWakeRetryIfNeeded();

    // The chrome of scrolling capture and recording.
    void leaveClickThroughScrollingChrome(bool restoreAnnotating);
    void leaveClickThroughRecordingChrome(bool restoreAnnotating);
    void discardRecordingResult(const std::optional<ScreenRecordSession::Result>& result);
    void clearPreScrollSnapshot();
    void hideRecordSettingsPanel();
    void hideScrollPreviewPanel();
    void cancelAutoZoomPrerender();
    void refreshOverlayContent();

    // The event filter that feeds keys and the left button to the session.
    void installMonitors();
    void removeMonitors();
    bool monitorsInstalled() const { return monitor_ != nullptr; }

    std::string pinHotKeyDisplay() const;
    std::string copyHotKeyDisplay() const;
    ScreenshotStyle currentSessionStyle() const;

    // Published state.
    const std::optional<ScreenshotRect>& selection() const { return selection_; }
    const std::optional<ScreenshotRect>& draftSelection() const { return draftSelection_; }
    const std::optional<ScreenshotRect>& hoverWindow() const { return hoverWindow_; }
    const std::optional<ScreenshotRect>& hoverUIElement() const { return hoverUIElement_; }
    const HoverTarget& hoverTarget() const { return hoverTarget_; }
    const std::optional<std::string>& statusMessage() const { return statusMessage_; }
    const QImage& screenPreviewImage() const { return screenPreviewImage_; }
    bool isPickingColor() const { return isPickingColor_; }
    bool isOCRPresented() const { return isOCRPresented_; }
    PickedColorFormat pickedFormat() const { return pickedFormat_; }
    double liveCornerRadius() const { return liveCornerRadius_; }
    double liveContentPadding() const { return liveContentPadding_; }
    double strokeWidthNormalized() const { return strokeWidthNormalized_; }
    const ScreenshotAnnotationColor& annotationColor() const { return annotationColor_; }
    bool showRecordPopover() const { return showRecordPopover_; }
    std::optional<int> recordCountdownValue() const { return recordCountdownValue_; }

    // Session state read by the later parts of the capture and by tests.
    const ScreenshotRect& screenFrame() const { return screenFrame_; }
    const std::vector<ScreenshotRect>& windows() const { return windows_; }
    const std::vector<ScreenshotWindowCandidate>& windowCandidates() const { return windowCandidates_; }
    const std::optional<QImage>& screenImage() const { return screenImage_; }
    const std::optional<std::string>& currentDisplayUUID() const { return currentDisplayUUID_; }
    const std::optional<std::string>& toolSizeDisplayKey() const { return toolSizeDisplayKey_; }
    const QUuid& captureSessionID() const { return captureSessionID_; }
    const QUuid& captureStartID() const { return captureStartID_; }
    const QUuid& snapshotRestoreID() const { return snapshotRestoreID_; }
    const QUuid& recordingSessionID() const { return recordingSessionID_; }
    const QUuid& scrollingSessionID() const { return scrollingSessionID_; }
    const QUuid& uiElementDetectionRequestID() const { return uiElementDetectionRequestID_; }
    std::optional<Point> uiElementCandidatePoint() const { return uiElementCandidatePoint_; }
    bool uiElementAutoSelectionSuppressed() const { return uiElementAutoSelectionSuppressed_; }
    std::int64_t pointerMovementGeneration() const { return pointerMovementGeneration_; }
    bool hasDetectionPending() const { return uiElementDetectionTask_ != nullptr; }
    bool hasWakeRetry() const { return uiElementWakeRetryTask_ != nullptr; }
    bool hasDragSession() const { return dragSession_.has_value(); }
    bool hasPanel() const { return panelOpen_; }

    // The slots later parts fill; the controller owns what is put there.
    struct Chrome {
        std::unique_ptr<QWindow> recordHUDPanel;
        std::unique_ptr<QObject> recordHUDHostingView;
        std::unique_ptr<QWindow> recordFramePanel;
        std::unique_ptr<QWindow> recordCountdownPanel;
        std::unique_ptr<QObject> recordCountdownHosting;
        std::unique_ptr<QWindow> recordSettingsPanel;
        std::unique_ptr<QWindow> scrollPreviewPanel;
        std::unique_ptr<QObject> scrollPreviewHostingView;
    };
    Chrome& chrome() { return chrome_; }
    void setRecordSession(std::unique_ptr<ScreenRecordSession> session) { recordSession_ = std::move(session); }
    void setScrollingSession(std::unique_ptr<ScrollingCaptureSession> session) {
        scrollingSession_ = std::move(session);
    }
    void setPendingRecordingResult(std::optional<ScreenRecordSession::Result> result) {
        pendingRecordingResult_ = std::move(result);
    }
    const std::optional<ScreenRecordSession::Result>& pendingRecordingResult() const {
        return pendingRecordingResult_;
    }
    // Gates set by the colour picker and text recognition; a save dialog of the capture.
    void setPickingColor(bool picking);
    void setOCRPresented(bool presented);
    void setActiveSavePanel(QObject* panel) { activeSavePanel_ = panel; }
    void setPhase(CaptureInteractionState phase);
    void setRecordCountdownValue(std::optional<int> value) { recordCountdownValue_ = value; }

    QString phaseName() const;
    QString statusMessageText() const;
    QString pinHotKeyDisplayText() const { return QString::fromStdString(pinHotKeyDisplay()); }
    QString copyHotKeyDisplayText() const { return QString::fromStdString(copyHotKeyDisplay()); }

Q_SIGNALS:
    void phaseChanged();
    void selectionChanged();
    void draftSelectionChanged();
    void hoverWindowChanged();
    void hoverUIElementChanged();
    void hoverTargetChanged();
    void statusMessageChanged();
    void screenPreviewImageChanged();
    void pickingColorChanged();
    void ocrPresentedChanged();
    void styleChanged();
    void annotationsChanged();

private:
    struct DragSession {
        enum class Kind { selectingRegion, drawingAnnotation, movingSelection, resizingSelection, movingAnnotation,
                          drawingPen };
        Kind kind = Kind::selectingRegion;
        Point start;
    };
    // A pending step on the scheduler, cancelled by dropping it.
    struct PendingStep {
        std::unique_ptr<ScheduledTask> timer;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };
    class EventMonitor;

    void beginCapture(bool autoOpenOCR, const QUuid& startID, const CaptureScreen& screen, std::optional<QImage> image);
    void tearDownSession();
    void enterAnnotating();
    void applySessionStyle(const ScreenshotStyle& style);
    void applyCursor(const HoverTarget& target, bool dragging);
    void invalidateOCRCache();
    void hostOverlay();
    void advanceWakeGeneration();
    void cancelTask(std::unique_ptr<PendingStep>& task);
    void log(DiagnosticLogLevel level, std::string_view message) const;
    std::shared_ptr<AppState> state() const { return appState_.lock(); }

    void setSelection(std::optional<ScreenshotRect> value);
    void setDraftSelection(std::optional<ScreenshotRect> value);
    void setHoverWindow(std::optional<ScreenshotRect> value);
    void setHoverUIElement(std::optional<ScreenshotRect> value);
    void setHoverTarget(HoverTarget value);
    void setStatusMessage(std::optional<std::string> value);
    void setScreenPreviewImage(QImage image);
    void clearAnnotations();

    Dependencies deps_;
    std::weak_ptr<AppState> appState_;
    std::function<void()> onPermissionNeeded_;

    CaptureInteractionState phase_ = CaptureInteractionState::idle;
    ScreenshotAnnotationKind annotationTool_ = ScreenshotAnnotationKind::rectangle;
    ScreenshotAnnotationKind rememberedAnnotationTool_ = ScreenshotAnnotationKind::rectangle;
    double strokeWidthNormalized_ = ScreenshotStyle::defaultStrokeWidthNormalized;
    double textFontNormalized_ = ScreenshotStyle::defaultTextFontNormalized;
    double mosaicBlockSize_ = ScreenshotStyle::defaultMosaicBlockSize;
    std::optional<QImage> mosaicPreviewImage_;
    QImage screenPreviewImage_;
    ScreenshotAnnotationColor annotationColor_;
    std::optional<ScreenshotAnnotationColor> customAnnotationColor_;
    bool numberedTextEnabled_ = false;
    bool arrowCurved_ = false;
    ScreenshotLineStyle lineStyle_ = ScreenshotLineStyle::solid;
    double rectangleCornerRadius_ = 0;
    std::vector<ScreenshotAnnotation> annotations_;
    std::vector<std::vector<ScreenshotAnnotation>> undoStack_;
    std::vector<std::vector<ScreenshotAnnotation>> redoStack_;
    std::optional<QUuid> selectedAnnotationID_;
    std::optional<ScreenshotRect> hoverWindow_;
    std::optional<ScreenshotRect> hoverUIElement_;
    std::optional<ScreenshotRect> selection_;
    std::optional<ScreenshotRect> draftSelection_;
    bool hasDraftAnnotation_ = false;
    bool hasTextDraft_ = false;
    HoverTarget hoverTarget_;
    bool isDraggingMove_ = false;
    std::optional<std::string> statusMessage_;
    bool isOCRPresented_ = false;
    double liveCornerRadius_ = 0;
    bool liveShadowEnabled_ = false;
    double liveShadowBlur_ = 18;
    double liveContentPadding_ = 24;
    bool isPickingColor_ = false;
    std::optional<PickedColor> pickedPreview_;
    PickedColorFormat pickedFormat_ = PickedColorFormat::hex;
    std::vector<PickedColor> pickLoupePixels_;
    bool showRecordPopover_ = false;
    std::optional<int> recordCountdownValue_;
    bool keyHUDUnavailableHint_ = false;
    bool isLongImageSession_ = false;
    int scrollStripCount_ = 0;
    int scrollEstimatedHeight_ = 0;
    std::optional<std::string> scrollStatusHint_;
    std::optional<QImage> scrollComposePreviewImage_;
    std::optional<QImage> screenImage_;
    ScreenshotRect screenFrame_;
    // The captured screen, which the overlay covers.
    PanelScreen sessionScreen_;
    std::vector<ScreenshotRect> windows_;
    std::optional<QImage> baselineScreenImage_;
    ScreenshotRect baselineScreenFrame_;
    std::optional<std::string> baselineDisplayUUID_;
    std::optional<std::string> currentDisplayUUID_;
    std::optional<std::string> toolSizeDisplayKey_;
    std::map<std::string, ScreenshotToolSizes> toolSizesByDisplay_;
    std::optional<Point> lastDrawingPoint_;
    std::vector<ScreenshotWindowCandidate> windowCandidates_;
    std::optional<std::string> activeRegionEntryID_;
    QUuid snapshotRestoreID_ = QUuid::createUuid();
    bool isRestoringSnapshot_ = false;
    std::unique_ptr<ScreenRecordSession> recordSession_;
    std::optional<ScreenRecordSession::Result> pendingRecordingResult_;
    std::unique_ptr<ScrollingCaptureSession> scrollingSession_;
    QUuid scrollingSessionID_ = QUuid::createUuid();
    std::optional<QImage> preScrollScreenImage_;
    ScreenshotRect preScrollScreenFrame_;
    std::optional<ScreenshotRect> preScrollSelection_;
    std::vector<ScreenshotAnnotation> preScrollAnnotations_;
    std::optional<QImage> preScrollPreviewImage_;
    bool preScrollIsLongImageSession_ = false;
    Chrome chrome_;
    QUuid recordingSessionID_ = QUuid::createUuid();
    QUuid captureSessionID_ = QUuid::createUuid();
    QUuid captureStartID_ = QUuid::createUuid();
    bool shouldOpenOCRAfterSelection_ = false;
    int regionHistoryIndex_ = -1;
    bool panelOpen_ = false;
    QObject* activeSavePanel_ = nullptr;
    std::optional<DragSession> dragSession_;
    std::unique_ptr<EventMonitor> monitor_;
    std::unique_ptr<PendingStep> uiElementDetectionTask_;
    std::unique_ptr<PendingStep> uiElementWakeRetryTask_;
    QUuid uiElementDetectionRequestID_ = QUuid::createUuid();
    std::optional<Point> uiElementCandidatePoint_;
    std::int64_t pointerMovementGeneration_ = 0;
    bool uiElementAutoSelectionSuppressed_ = false;
    // Keeps the answers of work that outlives the controller from touching it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tavrilune

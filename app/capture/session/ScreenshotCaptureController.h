#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QWindow>

#include "app/capture/ScreenshotWindowCandidates.h"
#include "app/capture/recording/ScreenRecordInputOverlay.h"
#include "app/capture/recording/ScreenRecordSession.h"
#include "app/capture/render/ScreenshotRenderSnapshot.h"
#include "app/capture/scrolling/ScrollingCaptureSession.h"
#include "app/capture/session/CaptureKeyCommands.h"
#include "app/capture/session/CaptureOverlayPanel.h"
#include "app/capture/session/CaptureSessionHost.h"
#include "app/capture/session/CursorControl.h"
#include "app/capture/session/RecordingChrome.h"
#include "app/capture/session/RecordingHost.h"
#include "app/capture/session/ScreenshotAnnotationDocument.h"
#include "app/capture/session/ScreenshotExport.h"
#include "app/capture/session/ScreenshotRecognition.h"
#include "app/capture/session/ScreenshotRecording.h"
#include "app/capture/session/ScreenshotScrolling.h"
#include "app/capture/session/ScreenshotSelection.h"
#include "app/capture/session/TextInputProbe.h"
#include "app/capture/session/UIElementDetection.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/persistence/PersistenceResult.h"
#include "app/platform/DialogPresentation.h"
#include "app/platform/GlobalHotKeyBackend.h"
#include "app/platform/KeyAdapter.h"
#include "app/platform/RegionFrameSource.h"
#include "app/platform/Scheduler.h"
#include "app/platform/ScreenGrabber.h"
#include "app/platform/ScreenshotCapture.h"
#include "app/platform/ScreenshotOCR.h"
#include "app/platform/ScreenshotTranslation.h"
#include "app/platform/WindowList.h"
#include "core/capture/PickedColor.h"
#include "core/capture/PickedColorFormat.h"
#include "core/capture/ScreenshotAnnotation.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/capture/ScreenshotStyle.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/recording/ScreenRecordCameraTrack.h"
#include "core/support/MainExecutor.h"
#include "core/support/Uuid.h"

namespace tavrilune {

class ClipboardCoordinator;
class Clock;
class FileDialogs;
class FileReveal;
class FileSystem;
class PinBoard;
class ScreenshotColorSampler;
class TextRecognizer;
class TranslationBackend;
struct ScreenshotRegionMemoryEntry;

// What the pointer is over while annotating.
struct HoverTarget {
    enum class Kind { none, selection, resize, annotation };
    Kind kind = Kind::none;
    ScreenshotResizeHandle handle = ScreenshotResizeHandle::topLeft;
    Uuid annotation;

    friend bool operator==(const HoverTarget&, const HoverTarget&) = default;
};

// Runs one screen capture from the hot key to its end: the frozen screen, the phase and
// the rest of the session state, the overlay window and the input monitors. The
// selection (`ScreenshotSelection`) and the outputs (`ScreenshotExport`) are parts of
// their own that it owns and publishes, as are the text recognition
// (`ScreenshotRecognition`), a recording from its start to its file (`ScreenshotRecording`)
// and what a scrolling capture shows (`ScreenshotScrolling`). The export and the
// annotation document reach the session through it, as their `CaptureSessionHost`, the
// recording as its `RecordingHost`. The overlay is a view of it. Main thread only.
class ScreenshotCaptureController final : public QObject,
                                          public ScreenshotCapture,
                                          private CaptureSessionHost,
                                          private RecordingHost {
    Q_OBJECT
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QImage screenPreviewImage READ screenPreviewImage NOTIFY screenPreviewImageChanged FINAL)
    Q_PROPERTY(QString statusMessage READ statusMessageText NOTIFY statusMessageChanged FINAL)
    Q_PROPERTY(QString pinHotKeyDisplay READ pinHotKeyDisplayText CONSTANT FINAL)
    Q_PROPERTY(QString copyHotKeyDisplay READ copyHotKeyDisplayText CONSTANT FINAL)
    // Copy, pin and save.
    Q_PROPERTY(ScreenshotExport* exporter READ exporter CONSTANT FINAL)
    // The selection, the one being dragged out and what the pointer rests on.
    Q_PROPERTY(ScreenshotSelection* selection READ selection CONSTANT FINAL)
    // The annotations, the drafts, the drawing style and the undo history.
    Q_PROPERTY(ScreenshotAnnotationDocument* document READ document CONSTANT FINAL)
    Q_PROPERTY(QRectF screenFrame READ screenFrameValue NOTIFY screenFrameChanged FINAL)
    // "none", "selection", "resize" or "annotation", with the handle's or the
    // annotation's name where it has one.
    Q_PROPERTY(QString hoverTargetKind READ hoverTargetKind NOTIFY hoverTargetChanged FINAL)
    Q_PROPERTY(QString hoverHandle READ hoverHandle NOTIFY hoverTargetChanged FINAL)
    Q_PROPERTY(QString hoverAnnotationID READ hoverAnnotationID NOTIFY hoverTargetChanged FINAL)
    Q_PROPERTY(bool isDraggingMove READ isDraggingMove NOTIFY draggingMoveChanged FINAL)
    Q_PROPERTY(bool isLongImageSession READ isLongImageSession NOTIFY longImageSessionChanged FINAL)
    Q_PROPERTY(bool isPickingColor READ isPickingColor NOTIFY pickingColorChanged FINAL)
    // The colour under the pointer while picking, in the chosen format; empty without one.
    Q_PROPERTY(QString pickedColorDisplayString READ pickedColorDisplayText NOTIFY pickedPreviewChanged FINAL)
    // Its colour, undefined without one.
    Q_PROPERTY(QVariant pickedPreviewColor READ pickedPreviewColorValue NOTIFY pickedPreviewChanged FINAL)
    // The selection's text: its panel, recognition and translation.
    Q_PROPERTY(ScreenshotRecognition* recognition READ recognition CONSTANT FINAL)
    // Written by the overlay, desktop points; presses and hovers inside are the toolbar's.
    Q_PROPERTY(QRectF annotationToolbarFrame READ annotationToolbarFrameValue WRITE setAnnotationToolbarFrame NOTIFY
                   annotationToolbarFrameChanged FINAL)
    // What a recording shows: its settings popover, progress and HUD status.
    Q_PROPERTY(ScreenshotRecording* recording READ recording CONSTANT FINAL)
    // What a running scrolling capture shows: its progress, hint, preview and HUD status.
    Q_PROPERTY(ScreenshotScrolling* scrolling READ scrolling CONSTANT FINAL)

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
        // The overlay's focused text field; none reads as no field.
        std::shared_ptr<TextInputProbe> textInput;
        std::shared_ptr<UuidSource> uuids;
        // The program's refusal sound.
        std::function<void()> beep;
        // The clipboard, pins, save dialogs, files and clock of the outputs: the export's,
        // the recognised text's and the recordings'.
        ScreenshotExport::Outputs outputs;
        // The windows around a recorded region; none puts up none.
        std::shared_ptr<RecordingChrome> recordingChrome;
        // A new recording session; none refuses every recording.
        std::function<std::unique_ptr<ScreenRecordSession>()> makeRecordSession;
        // Shows a finished recording in the file browser.
        std::shared_ptr<FileReveal> fileReveal;
        // The desktop's Movies folder, below which recordings go by default.
        std::function<std::filesystem::path()> moviesFolder;
        // Whether a microphone answers; none refuses.
        std::function<QCoro::Task<bool>()> requestMicrophoneAccess;
        // Re-renders a recording along a camera track with its overlays into `output`,
        // blocking, stopping at the token; none leaves every recording unzoomed.
        std::function<void(const std::filesystem::path& input, const std::filesystem::path& output,
                           const ScreenRecordCameraTrack& track, const ScreenRecordAutoZoomSource& source,
                           const std::function<void(double)>& onProgress, std::stop_token stop)>
            renderAutoZoom;
        // A number below `count`, evenly spread.
        std::function<std::size_t(std::size_t count)> randomIndex;
        // The private folder of recording temporaries.
        std::function<std::filesystem::path()> recordingTemporaryFolder;
        // A new scrolling-capture session; none fails every scrolling capture. The session
        // calls `moduleMissing`, from any thread and at most once, when this build cannot
        // load what registers its frames, so that they are placed by row features alone.
        std::function<std::unique_ptr<ScrollingCaptureSession>(std::function<void()> moduleMissing)>
            makeScrollingSession;
        // The stream those sessions read, whose displays name the one to stream.
        std::shared_ptr<RegionFrameSource> scrollingFrames;
        // Takes Return, keypad Enter and Escape while a scrolling capture has no HUD to
        // hold the keyboard; none leaves those keys to the focused window.
        std::shared_ptr<GlobalHotKeyBackend> chromeKeys;
        // None fails every recognition as unsupported.
        std::shared_ptr<TextRecognizer> textRecognizer;
        // None, like an unavailable one, refuses every translation.
        std::shared_ptr<TranslationBackend> translation;
    };

    static constexpr const char* clipboardRefusedText = ScreenshotExport::clipboardRefusedText;
    // Pause before a detection once the pointer rests.
    static constexpr double detectionSettleSeconds = 0.14;
    static constexpr double elementDrift = 3;
    static constexpr double clickDistance = 4;
    // Annotating.
    static constexpr double handleTolerance = 8;
    static constexpr double moveZoneHalfSide = 18;
    static constexpr double penSpacing = 1.5;

    explicit ScreenshotCaptureController(Dependencies dependencies, QObject* parent = nullptr);
    ~ScreenshotCaptureController() override;

    // ScreenshotCapture
    CaptureInteractionState phase() const override { return phase_; }
    bool hasActiveSavePanel() const override { return export_->hasSaveDialog() || recording_->hasSaveDialog(); }
    void attach(std::weak_ptr<AppState> appState, std::function<void()> onPermissionNeeded) override;
    // While selecting, a start begins the session again on a fresh picture of the screen,
    // read once the overlay is off it; while annotating it is ignored, so that pressing
    // the key again throws no annotation away.
    void start(bool autoOpenOCR) override;
    // How long the windows beneath an unmapped overlay have to draw what it covered before
    // a restart reads the screen.
    static constexpr double restartSettleSeconds = 0.25;
    bool insertQuickPasteIntoTextDraft(const ClipboardRecord& record) override;
    bool keepRecordingAtQuit(std::function<void(RecordingKeptAtQuit)> done) override {
        return recording_->keepAtQuit(std::move(done));
    }
    void keepRecordingAsItStandsAtQuit() override { recording_->keepAsItStandsAtQuit(); }

    Q_INVOKABLE void cancel();

    // The three ways out: copy, pin and save.
    ScreenshotExport* exporter() const { return export_.get(); }
    // The session as an export sees it; nothing without an image or a selection.
    std::optional<ScreenshotRenderSnapshot> currentRenderSnapshot(
        std::optional<ScreenshotStyle> style = {}) const override;

    // Scrolling capture of the selection, from the toolbar's long-capture button: the
    // overlay steps aside while the user scrolls the window under the selection, and the
    // stitched image comes back as the session's image. Return or the HUD's finish button
    // stitches, Escape or its cancel button brings the earlier session back.
    Q_INVOKABLE void beginScrollingCapture();
    // How long the windows beneath the overlay have to draw what it covered before the
    // stream takes its first frame.
    static constexpr double scrollingSettleSeconds = 0.25;
    Q_INVOKABLE void finishScrollingCapture(bool triggeredByLimit = false);
    Q_INVOKABLE void cancelScrollingCapture();
    // The display a scrolling capture of `screenFrame` streams: of the displays in the
    // desktop space, the one of that very frame, else the first meeting it, else the
    // primary (id 1), else the first; 1 without displays.
    static std::uint32_t scrollingDisplayID(const ScreenshotRect& screenFrame,
                                            const std::vector<RegionDisplay>& displays);
    // Where the 360 × 84 scrolling HUD goes: the recording HUD's places, none when the
    // selection leaves no screen free.
    static std::optional<ScreenshotRect> scrollingHUDFrame(const ScreenshotRect& selection,
                                                           const ScreenshotRect& screenFrame,
                                                           const std::vector<PanelScreen>& screens,
                                                           const std::optional<PanelScreen>& mainScreen);
    // Where the 148 × 280 stitch preview goes: beside the selection on the screen of its
    // centre (else the main one) unless it would be captured there, then above or below
    // it, then another screen; none when nowhere is free.
    static std::optional<ScreenshotRect> scrollPreviewFrame(const ScreenshotRect& selection,
                                                            const std::vector<PanelScreen>& screens,
                                                            const std::optional<PanelScreen>& mainScreen);
    // The preview panel gets its content when it has none.
    void refreshScrollPreviewPanel();

    // The colour picker: toggled by the toolbar; a click while picking copies the colour
    // under it, Escape leaves, Shift cycles the text format.
    Q_INVOKABLE void toggleColorPicker();
    void beginColorPicker();
    Q_INVOKABLE void stopColorPicker(bool copy);
    Q_INVOKABLE void cyclePickedColorFormat();

    // Text recognition of the selection and translation of its text. A recognition is
    // kept for its selection: reopening over the same selection shows it again.
    Q_INVOKABLE void toggleOCR();
    Q_INVOKABLE void closeOCR() override;
    Q_INVOKABLE void retryOCR();
    Q_INVOKABLE void copyOCRTranscript();
    // Copied as given, blanks included; nothing for blank text.
    Q_INVOKABLE void copyOCRSelection(const QString& text);
    Q_INVOKABLE void copyTranslation();
    Q_INVOKABLE void requestFullTranslation();
    // The live text's translation of its selected text.
    Q_INVOKABLE void requestSelectionTranslation(const QString& text);
    // The retry of a failed translation: the current request again.
    Q_INVOKABLE void retryTranslation();
    // The translation host's answer for a request; nothing unless it is the current one.
    void finishTranslation(const Uuid& requestID, PersistenceResult<ScreenshotTranslationResult> result);
    // Lowers the overlay while the system prepares the languages, and raises it again.
    void setPreparingTranslationLanguages(bool preparing);
    ScreenshotRecognition* recognition() const { return recognition_.get(); }

    // Remembered regions: whether a region key may recall one now, and stepping to the
    // previous (-1) or next (+1) one.
    bool canRestoreRememberedRegion() const;
    void restoreRememberedRegion(int delta);

    // Pointer input in desktop points.
    void pointerMoved(Point point);
    void pointerDown(Point point);
    void pointerDragged(Point point);
    void pointerUp(Point point);
    void confirmSelectionFromDrag();
    void selectWindow(const ScreenshotRect& rect);
    // True when it handled the double click.
    bool handleAnnotatingDoubleClick(Point point);
    // A key press or a modifier change; `target` is the window it arrived in. True when
    // the key was consumed. Its modifiers become the session's current ones.
    bool handleKey(const KeyEvent& event, const QObject* target = nullptr);
    // The modifiers of the latest pointer event.
    void setModifierFlags(std::uint32_t flags) { modifierFlags_ = flags; }

    // Element detection while selecting.
    void scheduleUIElementDetection(Point point, std::int64_t movementGeneration);
    bool isStableUIElementCandidate(const ScreenshotRect& element, Point point) const;
    void invalidateUIElementCandidate(bool suppress, bool preserveSuggestion);
    void resetUIElementRecognition();

    // Recording, run by the `recording` part with its settings popover; the session's
    // chrome and the popover's window stay here. The start records the selection with the draft's settings
    // (countdown, then the session); the HUD's stop keeps what was recorded and exports
    // it, its cancel throws the recording away and ends the capture session.
    Q_INVOKABLE void beginRecordingFromPopover() { recording_->start(); }
    Q_INVOKABLE void stopRecordingEarly() { recording_->stopEarly(); }
    Q_INVOKABLE void cancelRecording(bool = true) { recording_->cancel(); }
    const ScreenRecordSettings& recordDraft() const { return recording_->draft(); }
    const QUuid& recordingSessionID() const { return recording_->sessionID(); }
    const std::optional<ScreenRecordSession::Result>& pendingRecordingResult() const {
        return recording_->pendingResult();
    }

    // The record settings popover beside the selection, run by the part.
    Q_INVOKABLE void openRecordPopover() { recording_->openPopover(); }
    bool showRecordPopover() const { return recording_->popoverShown(); }
    bool showsAutoZoomTip() const { return recording_->showsAutoZoomTip(); }
    void setAutoZoomEnabled(bool enabled) { recording_->setAutoZoomEnabled(enabled); }
    void dismissAutoZoomTip() { recording_->dismissAutoZoomTip(); }
    void enableAutoZoomFromTip() { recording_->enableAutoZoomFromTip(); }
    void setRecordMicrophone(bool on) { recording_->setMicrophone(on); }
    // Its window.
    void presentRecordSettingsPanel() override;
    // 300 points wide and as high as its content (480 when the content reports 100 or less).
    QSizeF recordSettingsPanelSize() const;
    static const std::vector<std::string>& autoZoomWaitingLines() {
        return ScreenshotRecording::autoZoomWaitingLines();
    }
    static std::uint32_t recordingDisplayID(const ScreenshotRect& screenFrame, const std::vector<PanelScreen>& screens,
                                            const std::optional<PanelScreen>& mainScreen) {
        return ScreenshotRecording::displayID(screenFrame, screens, mainScreen);
    }
    // Where the 400 × 76 recording HUD goes: centred 24 points below the top of the
    // screen's visible frame unless it would be recorded there; then beside the selection;
    // then at that place on the first screen the selection leaves clear.
    static ScreenshotRect recordHUDFrame(const ScreenshotRect& selection, const ScreenshotRect& screenFrame,
                                         const std::vector<PanelScreen>& screens,
                                         const std::optional<PanelScreen>& mainScreen);
    // The accent ring 3 points outside a selection; also the scrolling capture's.
    void showRecordRegionFrame(const ScreenshotRect& selection);

    // The chrome of scrolling capture and recording.
    // The X window ids of the HUD, frame and countdown panels, in that order; a panel
    // that is absent or has no window yet is left out.
    std::vector<std::uint32_t> recordChromeWindowIDs() const override;
    // Where the record settings panel of `width` × `height` goes beside the selection, in
    // desktop points, kept 12 points inside the visible frame of the screen `screenFrame`
    // (the first screen of that frame, else the first meeting it, else the main screen)
    // and off the toolbar at `toolbar` (none when empty).
    static ScreenshotRect recordSettingsPanelFrame(const ScreenshotRect& selection, double width, double height,
                                                   const ScreenshotRect& screenFrame,
                                                   const std::vector<PanelScreen>& screens,
                                                   const std::optional<PanelScreen>& mainScreen,
                                                   const ScreenshotRect& toolbar = {});
    // Whether a chrome window at `frame` would show inside a recording of `selection`:
    // it meets the selection grown by 3 points on every side.
    static bool chromeMeetsSelection(const ScreenshotRect& frame, const ScreenshotRect& selection);
    void leaveClickThroughScrollingChrome(bool restoreAnnotating);
    void leaveClickThroughRecordingChrome(bool restoreAnnotating) override;
    void discardRecordingResult(const std::optional<ScreenRecordSession::Result>& result) {
        recording_->discardResult(result);
    }
    void clearPreScrollSnapshot();
    void hideRecordSettingsPanel() override;
    void hideScrollPreviewPanel();
    // Takes a chrome window off the screen; its deletion waits for the event loop, since
    // one of its own controls may be what ended it.
    void takeDown(std::unique_ptr<QWindow>& panel);
    void cancelAutoZoomPrerender() { recording_->cancelAutoZoomPrerender(); }
    void refreshOverlayContent();

    // The application-wide filter that feeds keys to the session, and the filter on the
    // overlay's window that feeds it the left button.
    void installMonitors();
    void removeMonitors();

    std::string pinHotKeyDisplay() const;
    std::string copyHotKeyDisplay() const;
    ScreenshotStyle currentSessionStyle() const override;
    // Where the keys would go, and what they would do, in the session as it stands.
    CaptureKeyCommands::State keyState(const QObject* target) const;

    // Published state.
    ScreenshotSelection* selection() const { return selection_.get(); }
    ScreenshotAnnotationDocument* document() const { return document_.get(); }
    const HoverTarget& hoverTarget() const { return hoverTarget_; }
    const std::optional<std::string>& statusMessage() const override { return statusMessage_; }
    const QImage& screenPreviewImage() const { return screenPreviewImage_; }
    bool isPickingColor() const { return isPickingColor_; }
    bool isLongImageSession() const { return isLongImageSession_; }
    bool isDraggingMove() const { return isDraggingMove_; }
    // 81 colours, 9 rows of 9 from the top row down; empty when nothing can be sampled.
    const std::vector<PickedColor>& pickLoupePixels() const { return pickLoupePixels_; }
    Point pickPointerLocation() const { return pickPointerLocation_; }
    std::optional<std::string> pickedColorDisplayString() const;
    const std::shared_ptr<MainExecutor>& mainExecutor() const { return deps_.mainExecutor; }
    const ScreenshotRect& annotationToolbarFrame() const { return annotationToolbarFrame_; }

    // Session state read by the overlay.
    const ScreenshotRect& screenFrame() const override { return screenFrame_; }
    const std::optional<QImage>& screenImage() const { return screenImage_; }

    // Gates set by the colour picker and text recognition.
    void setPickingColor(bool picking);
    void setPhase(CaptureInteractionState phase) override;
    ScreenshotRecording* recording() const { return recording_.get(); }
    ScreenshotScrolling* scrolling() const { return scrolling_.get(); }
    // Set while the session image is a stitched long image: the selection then stays put.
    void setLongImageSession(bool longImage);
    void setAnnotationToolbarFrame(const ScreenshotRect& frame);

    QString phaseName() const;
    QString pickedColorDisplayText() const;
    QVariant pickedPreviewColorValue() const;
    QString statusMessageText() const;
    QString pinHotKeyDisplayText() const { return QString::fromStdString(pinHotKeyDisplay()); }
    QString copyHotKeyDisplayText() const { return QString::fromStdString(copyHotKeyDisplay()); }
    QRectF screenFrameValue() const;
    QString hoverTargetKind() const;
    QString hoverHandle() const;
    QString hoverAnnotationID() const;
    QRectF annotationToolbarFrameValue() const;
    void setAnnotationToolbarFrame(const QRectF& frame);

Q_SIGNALS:
    void phaseChanged();
    void screenFrameChanged();
    void hoverTargetChanged();
    void statusMessageChanged();
    void screenPreviewImageChanged();
    void pickingColorChanged();
    void pickedPreviewChanged();
    void draggingMoveChanged();
    void longImageSessionChanged();
    void annotationToolbarFrameChanged();

private:
    // The gesture under way; which fields count depends on the kind.
    struct DragSession {
        enum class Kind {
            selectingRegion,
            drawingAnnotation,
            movingSelection,
            resizingSelection,
            movingAnnotation,
            drawingPen
        };
        Kind kind = Kind::selectingRegion;
        // The press point.
        Point start;
        // The selection at the press (moving and resizing it).
        ScreenshotRect origin;
        // The annotations at the press (resizing), rebased from on every drag event.
        std::vector<ScreenshotAnnotation> annotations;
        ScreenshotResizeHandle handle = ScreenshotResizeHandle::topLeft;
        // The annotation being moved, as it was at the press.
        ScreenshotAnnotation annotation;
    };
    // A pending step on the scheduler, cancelled by dropping it.
    struct PendingStep {
        std::unique_ptr<ScheduledTask> timer;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };
    class EventMonitor;
    class PointerInput;

    void grabScreen(bool autoOpenOCR, const QUuid& startID, const CaptureScreen& screen);
    void beginCapture(bool autoOpenOCR, const QUuid& startID, const CaptureScreen& screen, std::optional<QImage> image);
    // The HUD status lines follow every value they are made of.
    void connectChromeStatus();
    bool isRecordChromeWindow(const QObject* window) const;
    // Scrolling capture.
    struct ScrollingAttempt;
    static QCoro::Task<> runScrollingStart(QPointer<ScreenshotCaptureController> self, ScrollingAttempt attempt);
    static QCoro::Task<> runScrollingFinish(QPointer<ScreenshotCaptureController> self, QUuid token,
                                            bool triggeredByLimit);
    static QCoro::Task<> runScrollingFail(QPointer<ScreenshotCaptureController> self, QUuid token, std::string message);
    ScrollingCaptureSession::Callbacks scrollingCallbacks(const QUuid& token);
    std::function<void()> scrollingModuleMissing(const QUuid& token);
    void failScrollingCapture(std::string message);
    void applyLongImageResult(QImage image, bool truncated);
    void restorePreScrollSession(std::optional<std::string> message);
    void enterClickThroughScrollingChrome(const ScreenshotRect& selection);
    void showScrollingHUDPanel();
    void showScrollPreviewPanel(const ScreenshotRect& selection);
    void grabChromeKeys();
    void releaseChromeKeys();
    void handleChromeKey(std::uint32_t keyCode);
    // The visible frame a HUD of the screen `screenFrame` is placed in.
    static ScreenshotRect hudBounds(const ScreenshotRect& screenFrame, const std::vector<PanelScreen>& screens,
                                    const std::optional<PanelScreen>& mainScreen);
    // Recording: the chrome, and what the part asks of the session.
    void enterClickThroughRecordingChrome(const ScreenshotRect& selection) override;
    void showRecordHUDPanel();
    void updateRecordCountdownPanel() override;
    void takeDownCountdownPanel() override;
    void dropAnnotationEdits() override;
    void letTextEngineGo() override;
    std::shared_ptr<AppState> appState() const override { return state(); }
    ScreenshotRecording::Dependencies recordingDependencies() const;
    // The steps of the recording's export and zoom pass, by name.
    void finishRecordingExport(const ScreenRecordSettings& settings, const QUuid& sessionID) {
        recording_->finishExport(settings, sessionID);
    }
    void exportRecordedFrames(ScreenRecordFileFormat format, std::optional<std::filesystem::path> preferredURL,
                              const QUuid& sessionID) {
        recording_->exportRecordedFrames(format, std::move(preferredURL), sessionID);
    }
    QCoro::Task<std::filesystem::path> applyAutoZoomIfNeeded(std::optional<ScreenRecordAutoZoomSource> source,
                                                             std::filesystem::path url, QUuid sessionID,
                                                             std::shared_ptr<RecordingTask> task) {
        return recording_->applyAutoZoomIfNeeded(std::move(source), std::move(url), sessionID, std::move(task));
    }
    QCoro::Task<std::filesystem::path> finishAutoZoom(std::optional<ScreenRecordAutoZoomSource> source,
                                                      std::filesystem::path url, QUuid sessionID,
                                                      std::shared_ptr<RecordingTask> task) {
        return recording_->finishAutoZoom(std::move(source), std::move(url), sessionID, std::move(task));
    }
    void logAutoZoomPlan(const std::optional<ScreenRecordTelemetry>& telemetry, const ScreenRecordSettings& settings) {
        recording_->logAutoZoomPlan(telemetry, settings);
    }
    void resizeRecordSettingsPanel() override;
    void raiseRecordSettingsPanel() override;
    void tearDownSession() override;
    void enterAnnotating();
    // The annotating phase from scratch with these annotations and no history.
    void beginAnnotating(std::vector<ScreenshotAnnotation> annotations);
    void applyCursor(const HoverTarget& target, bool dragging);

    // Annotating.
    void pointerDownAnnotating(Point point);
    void dragAnnotating(const DragSession& drag, Point point);
    void releaseAnnotating(const DragSession& drag);
    void updateAnnotatingHover(Point point);
    // Ends the gesture and opens a text annotation for typing again.
    void beginTextEdit(const ScreenshotAnnotation& annotation);
    // The session image pixelated for the mosaic tool; none without an image.
    std::optional<QImage> makeMosaicPreview(double blockSize) const override;
    // Stores the document's style as the next session's.
    void persistSessionStyle() override;
    // CaptureSessionHost, for the export and the document.
    std::optional<ScreenshotRect> selectionRect() const override { return selection_->rect(); }
    ScreenshotStyle settingsScreenshotStyle() const override;
    bool commitTextDraft() override;
    bool hasMarkedText() const override;
    bool isOCRPresented() const override;
    bool isOverlayShown() const override { return panelOpen_; }
    // Region memory.
    void rememberSelection(const ScreenshotRect& selection);
    void attachCurrentScreenSnapshot(const std::string& entryID);
    void finishSnapshotWrite(const std::string& entryID, const std::string& fileName, std::optional<std::string> error);
    void persistActiveRegionState() override;
    void applyRecalledImage(const QUuid& restoreID, const ScreenshotRegionMemoryEntry& entry,
                            std::optional<QImage> image);
    bool restorePlainRegion(const ScreenshotRegionMemoryEntry& entry);
    void removeBrokenSnapshotAndRestoreRegion(const ScreenshotRegionMemoryEntry& entry);
    bool applyScreenContext(const QImage& image, const ScreenshotRect& sourceFrame,
                            const std::optional<std::string>& displayUUID, const ScreenshotRect& selection,
                            std::vector<ScreenshotAnnotation> annotations, const std::string& entryID);
    // Deletes the files off the main thread, except those the memory still names.
    void removeSnapshotFiles(std::vector<std::string> fileNames);
    // Keys.
    void performKeyCommand(CaptureKeyCommands::Command command);
    const QWindow* keyboardEventWindow(CaptureKeyCommands::KeyWindow window) const;
    bool keyWindowAccepts(CaptureKeyCommands::KeyWindow window, const QObject* target) const;
    Uuid newID() const override { return deps_.uuids->next(); }
    // Colour picker.
    void updatePickedPreview(Point point);
    void clearColorPick();
    // Text recognition.
    void invalidateOCRCache();
    void startOCRRecognition();
    QImage recognitionImage() const;
    void restoreTranslationPanelLevel();
    void clearStatusIfTranslating(bool requested);
    void copyText(const std::string& text, std::string copiedMessage);
    void hostOverlay();
    void cancelTask(std::unique_ptr<PendingStep>& task);
    void log(DiagnosticLogLevel level, std::string_view message) const;
    std::shared_ptr<AppState> state() const { return appState_.lock(); }

    void setHoverTarget(HoverTarget value);
    void setStatusMessage(std::optional<std::string> value) override;
    void setScreenPreviewImage(QImage image);
    void setDraggingMove(bool dragging);

    Dependencies deps_;
    std::weak_ptr<AppState> appState_;
    std::function<void()> onPermissionNeeded_;

    CaptureInteractionState phase_ = CaptureInteractionState::idle;
    QImage screenPreviewImage_;
    std::unique_ptr<ScreenshotSelection> selection_ = std::make_unique<ScreenshotSelection>();
    std::unique_ptr<ScreenshotAnnotationDocument> document_ =
        std::make_unique<ScreenshotAnnotationDocument>(static_cast<CaptureSessionHost&>(*this));
    ScreenshotRect annotationToolbarFrame_;
    HoverTarget hoverTarget_;
    bool isDraggingMove_ = false;
    std::optional<std::string> statusMessage_;
    bool isPickingColor_ = false;
    std::optional<PickedColor> pickedPreview_;
    PickedColorFormat pickedFormat_ = PickedColorFormat::hex;
    std::vector<PickedColor> pickLoupePixels_;
    Point pickPointerLocation_;
    // Reads the session image in place; made anew when the image changes.
    std::unique_ptr<ScreenshotColorSampler> colorSampler_;
    std::unique_ptr<ScreenshotRecognition> recognition_ = std::make_unique<ScreenshotRecognition>(
        ScreenshotRecognition::Dependencies{deps_.textRecognizer, deps_.translation, deps_.uuids, deps_.log});
    // Whether the overlay stood raised before translation lowered it; none while it is
    // not lowered for translation.
    std::optional<bool> translationPreviousPanelLevel_;
    std::unique_ptr<ScreenshotRecording> recording_ =
        std::make_unique<ScreenshotRecording>(recordingDependencies(), static_cast<RecordingHost&>(*this));
    bool isLongImageSession_ = false;
    std::unique_ptr<ScreenshotScrolling> scrolling_ = std::make_unique<ScreenshotScrolling>();
    std::optional<QImage> screenImage_;
    ScreenshotRect screenFrame_;
    // The captured screen, which the overlay covers.
    PanelScreen sessionScreen_;
    std::vector<ScreenshotRect> windows_;
    std::optional<QImage> baselineScreenImage_;
    ScreenshotRect baselineScreenFrame_;
    std::optional<std::string> baselineDisplayUUID_;
    std::optional<std::string> currentDisplayUUID_;
    std::optional<Point> lastDrawingPoint_;
    std::vector<ScreenshotPoint> penStroke_;
    std::optional<Point> lastPenScreenPoint_;
    // Of the latest key or pointer event routed to the session.
    std::uint32_t modifierFlags_ = 0;
    std::vector<ScreenshotWindowCandidate> windowCandidates_;
    std::optional<std::string> activeRegionEntryID_;
    QUuid snapshotRestoreID_ = QUuid::createUuid();
    bool isRestoringSnapshot_ = false;
    std::unique_ptr<ScrollingCaptureSession> scrollingSession_;
    std::unique_ptr<ScheduledTask> scrollingStartDelay_;
    QUuid scrollingSessionID_ = QUuid::createUuid();
    // The token a failing capture drew while it stops its session: a finish meanwhile
    // would take it as its own, so it is refused while the token is still the current one.
    std::optional<QUuid> pendingScrollingFailToken_;
    // Registrations of the keys taken in place of a HUD.
    std::vector<std::uint64_t> chromeKeyGrabs_;
    std::optional<QImage> preScrollScreenImage_;
    ScreenshotRect preScrollScreenFrame_;
    std::optional<ScreenshotRect> preScrollSelection_;
    std::vector<ScreenshotAnnotation> preScrollAnnotations_;
    std::optional<QImage> preScrollPreviewImage_;
    bool preScrollIsLongImageSession_ = false;
    // The windows around a recording or scrolling capture; dropping one closes it.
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
    Chrome chrome_;
    QUuid captureSessionID_ = QUuid::createUuid();
    QUuid captureStartID_ = QUuid::createUuid();
    // A start while selecting reads the screen only once the old overlay is off it.
    std::unique_ptr<ScheduledTask> restartDelay_;
    // The overlay was unmapped for such a start; a failed grab brings it back.
    bool restartHidOverlay_ = false;
    bool shouldOpenOCRAfterSelection_ = false;
    int regionHistoryIndex_ = -1;
    bool panelOpen_ = false;
    std::unique_ptr<ScreenshotExport> export_;
    // Where the export under way writes: an install still to start would replace a file
    // kept there.
    std::optional<std::filesystem::path> exportDestination_;
    std::map<std::string, QImage> pendingSnapshotImages_;
    std::optional<DragSession> dragSession_;
    std::unique_ptr<EventMonitor> monitor_;
    std::unique_ptr<PointerInput> pointerInput_;
    std::unique_ptr<PendingStep> uiElementDetectionTask_;
    QUuid uiElementDetectionRequestID_ = QUuid::createUuid();
    std::optional<Point> uiElementCandidatePoint_;
    std::int64_t pointerMovementGeneration_ = 0;
    bool uiElementAutoSelectionSuppressed_ = false;
    // Keeps the answers of work that outlives the controller from touching it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tavrilune

#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <utility>

#include <QColorSpace>
#include <QWindow>

#include "app/capture/session/CaptureFrames.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/capture/session/ScreenshotColorSampler.h"
#include "core/capture/ScreenshotChromeLayout.h"
#include "core/capture/ScrollingCaptureLongImageLayout.h"
#include "core/support/CancellationError.h"

namespace tavrilune {

namespace {

constexpr double kScrollingHUDWidth = 360;
constexpr double kScrollingHUDHeight = 84;
const ScreenshotRect kNoScreenPreviewBounds{0, 0, 1200, 800};

// Return, keypad Enter and Escape, taken in place of a HUD.
constexpr std::uint32_t kChromeKeyCodes[] = {36, 76, 53};

constexpr const char* kAlreadyLongText = "当前已是长图，请完成或取消后再试。";
constexpr const char* kStartHint = "请向下滚动；若速度过快，检测会暂停并提示回滚恢复重叠";
constexpr const char* kSteadyHint = "请均匀向下滚动，保持选区重叠";
constexpr const char* kGapOpenedHint = "检测到内容缺口 — 请向上回滚到刚才位置，重合后再慢一些向下";
constexpr const char* kGapClosedHint = "重叠已恢复，可以继续向下滚动";
constexpr const char* kNothingNewHint = "还没有捕获到新增内容，请先向下滚动";
constexpr const char* kGapRemainsHint = "仍有内容缺口 — 请向上回滚到刚才位置，重合后再完成";
constexpr const char* kModuleMissingHint = "当前版本缺少长截图配准模块，只能按行特征拼接，相似的行可能对不齐";
constexpr const char* kStitchingText = "正在拼接长图…";
constexpr const char* kNothingToStitchText = "未捕获到可拼接的画面，请滚动后再试";
constexpr const char* kNoImageText = "无法生成长图";
constexpr const char* kCancelledText = "已取消长截图";
constexpr const char* kTruncatedText = "已达最大高度，已截取当前内容";
constexpr const char* kUnavailableText = "当前构建无法长截图。";

int clampedToInt(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The hints a new strip replaces: they speak of a gap or of its recovery, or ask for new
// content, which a joined strip (any after the first frame) has brought.
bool outdatedByStrip(const std::optional<std::string>& hint, std::int64_t stripCount) {
    if (!hint) {
        return false;
    }
    return hint->find("缺口") != std::string::npos || hint->find("已恢复") != std::string::npos ||
           (stripCount > 1 && *hint == kNothingNewHint);
}

// The overlay stretches its picture over `size`; this says how big the picture is there.
QImage shownAt(QImage image, double width) {
    if (width > 0 && image.width() > 0) {
        image.setDevicePixelRatio(image.width() / width);
    }
    return image;
}

} // namespace

// What the start of one scrolling capture needs once it runs.
struct ScreenshotCaptureController::ScrollingAttempt {
    ScreenshotRect selection;
    std::uint32_t displayID = 1;
    QUuid token;
};

std::uint32_t ScreenshotCaptureController::scrollingDisplayID(const ScreenshotRect& screenFrame,
                                                              const std::vector<RegionDisplay>& displays) {
    for (const RegionDisplay& display : displays) {
        if (rectOf(display.frame) == screenFrame.standardized()) {
            return display.id;
        }
    }
    for (const RegionDisplay& display : displays) {
        if (rectOf(display.frame).intersection(screenFrame.standardized())) {
            return display.id;
        }
    }
    for (const RegionDisplay& display : displays) {
        if (display.id == 1) {
            return display.id;
        }
    }
    return displays.empty() ? 1 : displays.front().id;
}

std::optional<ScreenshotRect> ScreenshotCaptureController::scrollingHUDFrame(
    const ScreenshotRect& selection, const ScreenshotRect& screenFrame, const std::vector<PanelScreen>& screens,
    const std::optional<PanelScreen>& mainScreen) {
    std::vector<ScreenshotRect> visibleFrames;
    for (const PanelScreen& screen : screens) {
        visibleFrames.push_back(rectOf(screen.visibleFrame));
    }
    return ScreenshotChromeLayout::hudFrame(selection, kScrollingHUDWidth, kScrollingHUDHeight,
                                            hudBounds(screenFrame, screens, mainScreen), visibleFrames);
}

std::optional<ScreenshotRect> ScreenshotCaptureController::scrollPreviewFrame(
    const ScreenshotRect& selection, const std::vector<PanelScreen>& screens,
    const std::optional<PanelScreen>& mainScreen) {
    const ScreenshotRect s = selection.standardized();
    std::optional<ScreenshotRect> bounds;
    std::vector<ScreenshotRect> visibleFrames;
    for (const PanelScreen& screen : screens) {
        if (!bounds && rectOf(screen.frame).contains(s.midX(), s.midY())) {
            bounds = rectOf(screen.visibleFrame);
        }
        visibleFrames.push_back(rectOf(screen.visibleFrame));
    }
    if (!bounds) {
        bounds = mainScreen ? rectOf(mainScreen->visibleFrame) : kNoScreenPreviewBounds;
    }
    return ScreenshotChromeLayout::scrollPreviewPlacement(s, *bounds, visibleFrames);
}

void ScreenshotCaptureController::beginScrollingCapture() {
    if (phase_ != CaptureInteractionState::annotating || !selection_->rect()) {
        return;
    }
    if (isLongImageSession_) {
        setStatusMessage(kAlreadyLongText);
        return;
    }
    recording_->setPopoverShown(false);
    hideRecordSettingsPanel();
    if (recognition_->presented()) {
        closeOCR();
    }
    if (isPickingColor_) {
        stopColorPicker(false);
    }
    if (!document_->commitTextDraft()) {
        return;
    }
    dragSession_.reset();
    document_->setDraftAnnotation(std::nullopt);
    setStatusMessage(std::nullopt);
    scrolling_->setStatusHint(kStartHint);
    scrolling_->setProgress(0, 0);
    scrolling_->setPreviewImage(std::nullopt);

    preScrollScreenImage_ = screenImage_;
    preScrollScreenFrame_ = screenFrame_;
    preScrollSelection_ = selection_->rect();
    preScrollAnnotations_ = document_->annotations();
    preScrollPreviewImage_ = screenPreviewImage_;
    preScrollIsLongImageSession_ = isLongImageSession_;

    const std::uint32_t displayID = scrollingDisplayID(
        screenFrame_, deps_.scrollingFrames ? deps_.scrollingFrames->displays() : std::vector<RegionDisplay>{});
    scrollingSessionID_ = QUuid::createUuid();
    setPhase(CaptureInteractionState::scrollingCapture);
    const ScreenshotRect selection = *selection_->rect();
    enterClickThroughScrollingChrome(selection);
    if (!deps_.makeScrollingSession) {
        failScrollingCapture(kUnavailableText);
        return;
    }
    // Without a compositing manager the windows beneath show what the overlay covered
    // only once they have drawn it again; a stream begun at once would take the empty
    // screen for its first strip and report a gap that never closes.
    const QPointer self(this);
    const QUuid token = scrollingSessionID_;
    scrollingStartDelay_ = deps_.scheduler->schedule(scrollingSettleSeconds, [self, selection, displayID, token] {
        if (!self || self->scrollingSessionID_ != token || self->phase_ != CaptureInteractionState::scrollingCapture) {
            return;
        }
        self->scrollingSession_ = self->deps_.makeScrollingSession(self->scrollingModuleMissing(token));
        (void)runScrollingStart(self, ScrollingAttempt{selection, displayID, token});
    });
}

QCoro::Task<> ScreenshotCaptureController::runScrollingStart(QPointer<ScreenshotCaptureController> self,
                                                             ScrollingAttempt attempt) {
    std::optional<std::string> failure;
    try {
        auto starting = self->scrollingSession_->start(
            attempt.selection,
            Rect(self->screenFrame_.x, self->screenFrame_.y, self->screenFrame_.width, self->screenFrame_.height),
            attempt.displayID, self->scrollingCallbacks(attempt.token));
        co_await std::move(starting);
    } catch (const ScrollingCaptureSessionError& error) {
        failure = error.description();
    } catch (const CancellationError&) {
        // Stopped before it ran: whoever stopped it has dealt with the screen.
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure && self && self->scrollingSessionID_ == attempt.token) {
        self->failScrollingCapture(*failure);
    }
}

ScrollingCaptureSession::Callbacks ScreenshotCaptureController::scrollingCallbacks(const QUuid& token) {
    const QPointer self(this);
    const auto current = [self, token] { return self && self->scrollingSessionID_ == token; };
    return {
        [self, current](std::int64_t count, std::int64_t height, std::optional<ScrollingCapturePixelBuffer> preview) {
            if (!current()) {
                return;
            }
            self->scrolling_->setProgress(clampedToInt(count), clampedToInt(height));
            if (preview) {
                QImage image = ScrollingCaptureImageBridge::image(std::move(*preview));
                if (!image.isNull()) {
                    self->scrolling_->setPreviewImage(std::move(image));
                }
            }
            if (outdatedByStrip(self->scrolling_->statusHint(), count)) {
                self->scrolling_->setStatusHint(kSteadyHint);
            }
            self->refreshScrollPreviewPanel();
        },
        [self, current](bool opened) {
            if (!current()) {
                return;
            }
            self->scrolling_->setStatusHint(opened ? kGapOpenedHint : kGapClosedHint);
            self->refreshScrollPreviewPanel();
        },
        [self, current] {
            if (current()) {
                self->finishScrollingCapture(true);
            }
        },
        [self, current](const ScrollingCaptureSessionError& error) {
            if (current()) {
                self->failScrollingCapture(error.description());
            }
        },
    };
}

std::function<void()> ScreenshotCaptureController::scrollingModuleMissing(const QUuid& token) {
    return [self = QPointer(this), executor = deps_.mainExecutor, token] {
        executor->post([self, token] {
            if (self && self->scrollingSessionID_ == token &&
                self->phase_ == CaptureInteractionState::scrollingCapture) {
                self->scrolling_->setStatusHint(kModuleMissingHint);
                self->refreshScrollPreviewPanel();
            }
        });
    };
}

void ScreenshotCaptureController::finishScrollingCapture(bool triggeredByLimit) {
    if (phase_ != CaptureInteractionState::scrollingCapture) {
        return;
    }
    // A failing capture is stopping its session; the parts it still holds must not
    // become a long image as well.
    if (pendingScrollingFailToken_ == scrollingSessionID_) {
        return;
    }
    if (!triggeredByLimit) {
        if (scrolling_->stripCount() <= 1) {
            scrolling_->setStatusHint(kNothingNewHint);
            refreshScrollPreviewPanel();
            return;
        }
        if (scrollingSession_ && scrollingSession_->hasCoverageGap()) {
            scrolling_->setStatusHint(kGapRemainsHint);
            refreshScrollPreviewPanel();
            return;
        }
    }
    const QUuid token = scrollingSessionID_;
    setPhase(CaptureInteractionState::exporting);
    setStatusMessage(kStitchingText);
    refreshScrollPreviewPanel();
    (void)runScrollingFinish(QPointer(this), token, triggeredByLimit);
}

QCoro::Task<> ScreenshotCaptureController::runScrollingFinish(QPointer<ScreenshotCaptureController> self, QUuid token,
                                                              bool triggeredByLimit) {
    std::optional<ScrollingCaptureStitchResult> result;
    if (self->scrollingSession_) {
        auto stopping = self->scrollingSession_->stop(true);
        result = co_await std::move(stopping);
    }
    if (!self || self->scrollingSessionID_ != token) {
        co_return;
    }
    self->scrollingSession_.reset();
    if (!result) {
        self->failScrollingCapture(kNothingToStitchText);
        co_return;
    }
    const bool truncated = triggeredByLimit || result->truncated;
    QImage image = ScrollingCaptureImageBridge::image(std::move(result->image));
    if (image.isNull()) {
        self->failScrollingCapture(kNoImageText);
        co_return;
    }
    self->log(DiagnosticLogLevel::info, "capture longImage size=" + std::to_string(image.width()) + "x" +
                                            std::to_string(image.height()) +
                                            " truncated=" + (truncated ? "true" : "false"));
    // The stitched pixels are the grab's own: they keep the colour space it was read in.
    if (self->preScrollScreenImage_ && self->preScrollScreenImage_->colorSpace().isValid()) {
        image.setColorSpace(self->preScrollScreenImage_->colorSpace());
    }
    self->applyLongImageResult(std::move(image), truncated);
}

void ScreenshotCaptureController::failScrollingCapture(std::string message) {
    scrollingSessionID_ = QUuid::createUuid();
    pendingScrollingFailToken_ = scrollingSessionID_;
    (void)runScrollingFail(QPointer(this), scrollingSessionID_, std::move(message));
}

// A cancel, a general cancel or a new capture during the stop renews the token: they
// have restored or torn down the session already, and this one gives up.
QCoro::Task<> ScreenshotCaptureController::runScrollingFail(QPointer<ScreenshotCaptureController> self, QUuid token,
                                                            std::string message) {
    if (self->scrollingSession_) {
        auto stopping = self->scrollingSession_->stop(false);
        (void)co_await std::move(stopping);
    }
    if (!self || self->scrollingSessionID_ != token ||
        (self->phase_ != CaptureInteractionState::scrollingCapture &&
         self->phase_ != CaptureInteractionState::exporting)) {
        co_return;
    }
    self->pendingScrollingFailToken_.reset();
    self->scrollingSession_.reset();
    self->restorePreScrollSession(std::move(message));
}

void ScreenshotCaptureController::cancelScrollingCapture() {
    const bool running = phase_ == CaptureInteractionState::scrollingCapture ||
                         (phase_ == CaptureInteractionState::exporting && scrollingSession_);
    if (!running) {
        return;
    }
    scrollingSessionID_ = QUuid::createUuid();
    pendingScrollingFailToken_.reset();
    if (scrollingSession_) {
        scrollingSession_->cancel();
    }
    scrollingSession_.reset();
    restorePreScrollSession(kCancelledText);
}

void ScreenshotCaptureController::applyLongImageResult(QImage image, bool truncated) {
    leaveClickThroughScrollingChrome(true);
    const ScreenshotRect frame = preScrollScreenFrame_.width > 0 ? preScrollScreenFrame_ : screenFrame_;
    const ScreenshotRect shown = ScrollingCaptureLongImageLayout::selection(image.width(), image.height(), frame);
    invalidateOCRCache();
    screenFrame_ = frame;
    Q_EMIT screenFrameChanged();
    QImage preview = shownAt(image, shown.width);
    screenImage_ = std::move(image);
    colorSampler_.reset();
    selection_->setRect(shown);
    setScreenPreviewImage(std::move(preview));
    setLongImageSession(true);
    document_->resetAnnotations();
    document_->setDraftAnnotation(std::nullopt);
    document_->setTextDraft(std::nullopt);
    document_->setMosaicPreviewImage(std::nullopt);
    setHoverTarget({});
    setDraggingMove(false);
    dragSession_.reset();
    scrolling_->reset();
    clearPreScrollSnapshot();
    setPhase(CaptureInteractionState::annotating);
    setStatusMessage(truncated ? std::optional<std::string>(kTruncatedText) : std::nullopt);
    document_->restoreAnnotationTool();
    refreshOverlayContent();
}

void ScreenshotCaptureController::restorePreScrollSession(std::optional<std::string> message) {
    leaveClickThroughScrollingChrome(true);
    if (preScrollScreenImage_) {
        invalidateOCRCache();
        screenImage_ = *preScrollScreenImage_;
        colorSampler_.reset();
        screenFrame_ = preScrollScreenFrame_;
        Q_EMIT screenFrameChanged();
        setScreenPreviewImage(preScrollPreviewImage_ ? *preScrollPreviewImage_
                                                     : shownAt(*preScrollScreenImage_, preScrollScreenFrame_.width));
    }
    selection_->setRect(preScrollSelection_);
    document_->resetAnnotations(preScrollAnnotations_);
    setLongImageSession(preScrollIsLongImageSession_);
    document_->setDraftAnnotation(std::nullopt);
    document_->setTextDraft(std::nullopt);
    document_->setMosaicPreviewImage(std::nullopt);
    scrolling_->reset();
    clearPreScrollSnapshot();
    setPhase(CaptureInteractionState::annotating);
    setStatusMessage(std::move(message));
    refreshOverlayContent();
}

// The overlay is unmapped, never made clear: without a compositing manager a clear
// window still shows the frozen screen, which the stream would then read. The stream
// starts only once the server has taken it down.
void ScreenshotCaptureController::enterClickThroughScrollingChrome(const ScreenshotRect& selection) {
    if (panelOpen_) {
        deps_.panel->setClickThrough(true);
    }
    showRecordRegionFrame(selection);
    showScrollingHUDPanel();
    showScrollPreviewPanel(selection);
    refreshScrollPreviewPanel();
    if (deps_.recordingChrome) {
        deps_.recordingChrome->sync();
    }
}

void ScreenshotCaptureController::showScrollingHUDPanel() {
    takeDown(chrome_.recordHUDPanel);
    chrome_.recordHUDHostingView.reset();
    releaseChromeKeys();
    if (!selection_->rect()) {
        return;
    }
    const std::optional<ScreenshotRect> frame =
        scrollingHUDFrame(*selection_->rect(), screenFrame_, deps_.desktop->screens(), deps_.desktop->mainScreen());
    // Wherever a HUD went it would be stitched into the long image: the keys come
    // without one.
    if (!frame) {
        grabChromeKeys();
        return;
    }
    if (deps_.recordingChrome) {
        chrome_.recordHUDPanel = deps_.recordingChrome->showScrollingHUD(*frame);
    }
}

void ScreenshotCaptureController::showScrollPreviewPanel(const ScreenshotRect& selection) {
    hideScrollPreviewPanel();
    const std::optional<ScreenshotRect> frame =
        scrollPreviewFrame(selection, deps_.desktop->screens(), deps_.desktop->mainScreen());
    if (!frame || !deps_.recordingChrome) {
        return;
    }
    chrome_.scrollPreviewPanel = deps_.recordingChrome->showScrollPreview(*frame);
}

void ScreenshotCaptureController::refreshScrollPreviewPanel() {
    if (!chrome_.scrollPreviewPanel || chrome_.scrollPreviewHostingView || !deps_.recordingChrome) {
        return;
    }
    chrome_.scrollPreviewHostingView = deps_.recordingChrome->hostScrollPreview(*chrome_.scrollPreviewPanel);
}

void ScreenshotCaptureController::grabChromeKeys() {
    if (!deps_.chromeKeys || !chromeKeyGrabs_.empty()) {
        return;
    }
    const QPointer self(this);
    const int installed = deps_.chromeKeys->installHandler([self](std::uint32_t keyCode) {
        if (self) {
            self->handleChromeKey(keyCode);
        }
    });
    if (installed != 0) {
        log(DiagnosticLogLevel::error, "scrolling capture keys unavailable status=" + std::to_string(installed));
        return;
    }
    for (const std::uint32_t keyCode : kChromeKeyCodes) {
        const GlobalHotKeyBackend::RegisterResult result =
            deps_.chromeKeys->registerHotKey(HotKey{keyCode, 0}, keyCode);
        if (result.status == 0) {
            chromeKeyGrabs_.push_back(result.registration);
        } else {
            log(DiagnosticLogLevel::error, "scrolling capture key " + std::to_string(keyCode) +
                                               " refused status=" + std::to_string(result.status));
        }
    }
}

void ScreenshotCaptureController::releaseChromeKeys() {
    for (const std::uint64_t registration : std::exchange(chromeKeyGrabs_, {})) {
        deps_.chromeKeys->unregisterHotKey(registration);
    }
}

// A grabbed key reaches no window: it goes to the key handling as if the HUD held it.
void ScreenshotCaptureController::handleChromeKey(std::uint32_t keyCode) {
    if (chromeKeyGrabs_.empty()) {
        return;
    }
    const KeyEvent event{keyCode, 0, "", false};
    CaptureKeyCommands::State keys = keyState(nullptr);
    keys.keyWindowAcceptsEvent = true;
    performKeyCommand(CaptureKeyCommands::decide(event, keys).command);
}

} // namespace tavrilune

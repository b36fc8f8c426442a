#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/clipboard/ClipboardCoordinator.h"
#include "app/platform/FileDialogs.h"
#include "app/platform/PinBoard.h"
#include "core/support/Calendar.h"
#include "core/support/Clock.h"
#include "core/support/FileErrorText.h"
#include "core/support/FileSystem.h"

namespace tavrilune {

namespace {

constexpr const char* kExportFailedText = "导出图片失败。";
constexpr const char* kRenderingImageText = "正在生成图片…";
constexpr const char* kRenderingPinText = "正在生成贴图…";
constexpr const char* kPinRefusedText = "贴图数量或内存预算已达上限，请先关闭旧贴图。";
constexpr const char* kSaveFailedPrefix = "保存失败：";
constexpr const char* kNothingRenderedSaveText = "保存失败：无法生成图片，文件未写入。";
constexpr const char* kSaveDialogTitle = "将截图保存为 PNG";
constexpr mode_t kSavedFileMode = 0600;

// The middle of a rectangle whatever the signs of its sides.
PanelPoint centre(const ScreenshotRect& rect) {
    return {(std::min(rect.x, rect.x + rect.width) + std::max(rect.x, rect.x + rect.width)) / 2,
            (std::min(rect.y, rect.y + rect.height) + std::max(rect.y, rect.y + rect.height)) / 2};
}

std::optional<PanelScreen> screenContaining(const std::vector<PanelScreen>& screens, PanelPoint point) {
    for (const PanelScreen& screen : screens) {
        if (screen.frame.contains(point)) {
            return screen;
        }
    }
    return std::nullopt;
}

} // namespace

struct ScreenshotCaptureController::PinRender {
    std::optional<PNGBytes> png;
    // The selection when the pin was asked for: the picture's size and place.
    ScreenshotRect selection;
};

struct ScreenshotCaptureController::SaveOutcome {
    // Empty when the file was written, and when the save was stopped before writing (its
    // answer is dropped).
    std::optional<std::string> failure;
};

std::optional<ScreenshotRenderSnapshot> ScreenshotCaptureController::currentRenderSnapshot(
    std::optional<ScreenshotStyle> style) const {
    if (!screenImage_ || !selection_) {
        return std::nullopt;
    }
    ScreenshotRenderSnapshot snapshot{*screenImage_, screenFrame_, *selection_, annotations_,
                                      style ? std::move(*style) : currentSessionStyle()};
    if (draftAnnotation_) {
        snapshot.annotations.push_back(*draftAnnotation_);
    }
    if (isLongImageSession_) {
        // The whole stitched image at one point a pixel, not the part on screen.
        const ScreenshotRect whole{0, 0, static_cast<double>(screenImage_->width()),
                                   static_cast<double>(screenImage_->height())};
        snapshot.screenFrame = whole;
        snapshot.selection = whole;
    }
    return snapshot;
}

void ScreenshotCaptureController::cancelImageRender() {
    if (imageRenderTask_) {
        imageRenderTask_->request_stop();
        imageRenderTask_.reset();
    }
}

// The job runs on the pool and answers through the main executor; the answer counts only
// while its render is still the current one, the session unchanged and the controller
// alive.
template <class Result>
void ScreenshotCaptureController::runImageRender(std::function<Result(std::stop_token)> job,
                                                 void (ScreenshotCaptureController::*deliver)(Result)) {
    cancelImageRender();
    auto task = std::make_shared<std::stop_source>();
    imageRenderTask_ = task;
    deps_.runDetached([this, job = std::move(job), task, deliver, alive = alive_, executor = deps_.mainExecutor,
                       sessionID = captureSessionID_]() mutable {
        Result result = job(task->get_token());
        executor->post([this, task, deliver, alive, sessionID, result = std::move(result)]() mutable {
            if (!*alive || task->stop_requested() || captureSessionID_ != sessionID) {
                return;
            }
            imageRenderTask_.reset();
            (this->*deliver)(std::move(result));
        });
    });
}

namespace {

// A render that throws (out of memory) yields nothing, as one that fails does.
std::optional<std::vector<std::uint8_t>> renderOrNothing(const ScreenshotRenderSnapshot& snapshot) {
    try {
        return renderScreenshotPNG(snapshot);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// Every output first closes the text box and takes the session as it stands; nothing
// when it stops there (with the message when there is nothing to take).
std::optional<ScreenshotRenderSnapshot> ScreenshotCaptureController::beginOutput(std::optional<ScreenshotStyle> style) {
    if (!commitTextDraft()) {
        return std::nullopt;
    }
    std::optional<ScreenshotRenderSnapshot> snapshot = currentRenderSnapshot(std::move(style));
    if (!snapshot) {
        setStatusMessage(kExportFailedText);
    }
    return snapshot;
}

void ScreenshotCaptureController::copyAndClose() {
    std::optional<ScreenshotRenderSnapshot> snapshot = beginOutput(std::nullopt);
    if (!snapshot) {
        return;
    }
    setPhase(CaptureInteractionState::exporting);
    setStatusMessage(kRenderingImageText);
    runImageRender<std::optional<PNGBytes>>(
        [snapshot = std::move(*snapshot)](std::stop_token) { return renderOrNothing(snapshot); },
        &ScreenshotCaptureController::deliverCopy);
}

// X11 answers true only once this program owns the clipboard.
void ScreenshotCaptureController::deliverCopy(std::optional<PNGBytes> png) {
    if (!png) {
        setPhase(CaptureInteractionState::annotating);
        setStatusMessage(kExportFailedText);
        return;
    }
    const bool written =
        deps_.clipboard &&
        deps_.clipboard->writePNG(*png, ClipboardWritePolicy::ingestOnce(ClipboardPayload::image(*png, "png")));
    if (!written) {
        setPhase(CaptureInteractionState::annotating);
        setStatusMessage(clipboardRefusedText);
        return;
    }
    persistSessionStyle();
    tearDownSession();
}

void ScreenshotCaptureController::pinToScreen() {
    // A pin is a bare picture: no margin and no shadow, the corners as the session's.
    ScreenshotStyle style = currentSessionStyle();
    style.contentPadding = 0;
    style.shadowEnabled = false;
    std::optional<ScreenshotRenderSnapshot> snapshot = beginOutput(std::move(style));
    if (!snapshot) {
        return;
    }
    setPhase(CaptureInteractionState::exporting);
    setStatusMessage(kRenderingPinText);
    runImageRender<PinRender>(
        [snapshot = std::move(*snapshot), selection = *selection_](std::stop_token) {
            return PinRender{renderOrNothing(snapshot), selection};
        },
        &ScreenshotCaptureController::deliverPin);
}

void ScreenshotCaptureController::deliverPin(PinRender render) {
    const QImage image =
        render.png ? QImage::fromData(render.png->data(), static_cast<int>(render.png->size()), "PNG") : QImage();
    if (image.isNull()) {
        setPhase(CaptureInteractionState::annotating);
        setStatusMessage(kExportFailedText);
        return;
    }
    // Stored before the board is asked, so that a refused pin keeps the style all the same.
    persistSessionStyle();
    const ScreenshotRect region = render.selection;
    const PanelPoint anchor = centre(region);
    const std::vector<PanelScreen> screens = deps_.desktop->screens();
    std::optional<PanelScreen> screen = screenContaining(screens, anchor);
    if (!screen) {
        screen = screenContaining(screens, deps_.desktop->pointerLocation());
    }
    const bool pinned =
        deps_.pinBoard &&
        deps_.pinBoard->pin(image, QSizeF(std::abs(region.width), std::abs(region.height)), anchor, screen);
    if (!pinned) {
        setPhase(CaptureInteractionState::annotating);
        setStatusMessage(kPinRefusedText);
        return;
    }
    tearDownSession();
}

std::string ScreenshotCaptureController::proposedSaveName() const { return timestampedFileName("png"); }

std::string ScreenshotCaptureController::timestampedFileName(std::string_view extension) const {
    const Date now = deps_.clock ? deps_.clock->now() : SystemClock().now();
    const Calendar::DateComponents local = Calendar::current().components(now);
    return fmt::format("tavrilune-{:04}{:02}{:02}-{:02}{:02}{:02}.{}", local.year, local.month, local.day, local.hour,
                       local.minute, local.second, extension);
}

// The dialog is one of our own windows above the lowered overlay, never modal: the
// overlay's event routing would take a modal window for a reason to drop every event.
void ScreenshotCaptureController::download() {
    if (phase_ != CaptureInteractionState::annotating || activeSavePanel_ || !deps_.fileDialogs) {
        return;
    }
    // The file gets the session as it is now, whatever is drawn while the dialog is open.
    std::optional<ScreenshotRenderSnapshot> snapshot = beginOutput(std::nullopt);
    if (!snapshot) {
        return;
    }
    const QUuid sessionID = captureSessionID_;
    const bool lowered = panelOpen_;
    if (lowered) {
        deps_.panel->setRaisedLevel(false);
    }
    savePanelLoweredOverlay_ = lowered;
    SaveFileRequest request;
    request.title = kSaveDialogTitle;
    request.proposedName = proposedSaveName();
    request.filter = FileTypeFilter{"PNG 图片", {"png"}};
    request.defaultSuffix = "png";
    if (deps_.picturesFolder) {
        request.startFolder = deps_.picturesFolder();
    }
    request.modality = DialogModality::freeStanding(panelOpen_ ? deps_.panel->dialogParent() : nullptr);
    const std::uint64_t dialog = ++savePanelGeneration_;
    activeSavePanel_ = deps_.fileDialogs->save(
        std::move(request), [this, alive = alive_, dialog, sessionID, lowered,
                             snapshot = std::move(*snapshot)](std::optional<std::filesystem::path> path) {
            if (*alive) {
                answerSaveDialog(dialog, sessionID, lowered, snapshot, std::move(path));
            }
        });
}

void ScreenshotCaptureController::answerSaveDialog(std::uint64_t dialog, const QUuid& sessionID, bool lowered,
                                                   const ScreenshotRenderSnapshot& snapshot,
                                                   std::optional<std::filesystem::path> path) {
    if (!activeSavePanel_ || dialog != savePanelGeneration_) {
        return;
    }
    activeSavePanel_.reset();
    savePanelLoweredOverlay_ = false;
    if (captureSessionID_ != sessionID) {
        return;
    }
    if (lowered && panelOpen_) {
        deps_.panel->setRaisedLevel(true);
        deps_.panel->restore();
    }
    if (!path) {
        return;
    }
    setPhase(CaptureInteractionState::exporting);
    setStatusMessage(kRenderingImageText);
    runImageRender<SaveOutcome>(
        [snapshot, path = std::move(*path), files = deps_.fileSystem](std::stop_token stop) -> SaveOutcome {
            if (stop.stop_requested()) {
                return {};
            }
            const std::optional<PNGBytes> png = renderOrNothing(snapshot);
            if (!png) {
                return {kNothingRenderedSaveText};
            }
            if (stop.stop_requested()) {
                return {};
            }
            try {
                files->writeAtomically(path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()),
                                       kSavedFileMode);
            } catch (const FileSystemError& error) {
                return {kSaveFailedPrefix + fileErrorText(error.errorNumber())};
            } catch (const std::exception&) {
                return {kSaveFailedPrefix + fileErrorText(EIO)};
            }
            return {};
        },
        &ScreenshotCaptureController::deliverSave);
}

void ScreenshotCaptureController::deliverSave(SaveOutcome outcome) {
    if (outcome.failure) {
        setPhase(CaptureInteractionState::annotating);
        setStatusMessage(std::move(outcome.failure));
        return;
    }
    persistSessionStyle();
    tearDownSession();
}

} // namespace tavrilune

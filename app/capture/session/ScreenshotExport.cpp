#include "app/capture/session/ScreenshotExport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>
#include <utility>

#include <QImage>
#include <QSizeF>

#include <fmt/format.h>

#include "app/capture/session/CaptureOverlayPanel.h"
#include "app/capture/session/CaptureSessionHost.h"
#include "app/clipboard/ClipboardCoordinator.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/platform/FileDialogs.h"
#include "app/platform/PinBoard.h"
#include "core/support/Calendar.h"
#include "core/support/Clock.h"
#include "core/support/FileErrorText.h"
#include "core/support/FileSystem.h"

namespace tavrilune {

namespace {

constexpr const char* kPinRefusedText = "贴图数量或内存预算已达上限，请先关闭旧贴图。";
constexpr const char* kSaveFailedPrefix = "保存失败：";
constexpr const char* kNothingRenderedSaveText = "保存失败：无法生成图片，文件未写入。";
constexpr const char* kSaveDialogTitle = "将截图保存为 PNG";

// The middle of a rectangle whatever the signs of its sides.
PanelPoint rectCentre(const ScreenshotRect& rect) {
    return {(std::min(rect.x, rect.x + rect.width) + std::max(rect.x, rect.x + rect.width)) / 2,
            (std::min(rect.y, rect.y + rect.height) + std::max(rect.y, rect.y + rect.height)) / 2};
}

std::optional<PanelScreen> screenHolding(const std::vector<PanelScreen>& screens, PanelPoint point) {
    for (const PanelScreen& screen : screens) {
        if (screen.frame.contains(point)) {
            return screen;
        }
    }
    return std::nullopt;
}

} // namespace

std::string timestampedCaptureName(const Clock* clock, std::string_view extension) {
    const Date now = clock ? clock->now() : SystemClock().now();
    const Calendar::DateComponents local = Calendar::current().components(now);
    return fmt::format("tavrilune-{:04}{:02}{:02}-{:02}{:02}{:02}.{}", local.year, local.month, local.day, local.hour,
                       local.minute, local.second, extension);
}

struct ScreenshotExport::PinRender {
    std::optional<PNGBytes> png;
    // The selection when the pin was asked for: the picture's size and place.
    ScreenshotRect selection;
};

struct ScreenshotExport::SaveOutcome {
    // Empty when the file was written, and when the save was stopped before writing (its
    // answer is dropped).
    std::optional<std::string> failure;
    // Why the file could not be written, for the log; empty when nothing was written to.
    std::string writeFailure;
};

ScreenshotExport::ScreenshotExport(Dependencies dependencies, CaptureSessionHost& host, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), host_(host) {
    if (!deps_.render) {
        deps_.render = renderScreenshotPNG;
    }
}

ScreenshotExport::~ScreenshotExport() {
    *alive_ = false;
    endSession();
}

void ScreenshotExport::cancelRender() {
    if (renderTask_) {
        renderTask_->request_stop();
        renderTask_.reset();
    }
}

bool ScreenshotExport::endSession() {
    const bool lowered = lowersOverlay();
    // Let go before rejecting, so that an answer the rejection brings finds no dialog.
    if (std::unique_ptr<DialogHandle> dialog = std::move(saveDialog_)) {
        dialog->reject();
    }
    dialogLoweredOverlay_ = false;
    cancelRender();
    return lowered;
}

// The job runs on the pool and answers through the main executor; the answer counts only
// while its render is still the current one and the export alive. What a render swallowed
// is logged all the same.
template <class Result>
void ScreenshotExport::runRender(std::function<Result(std::stop_token, std::string& swallowed)> job,
                                 void (ScreenshotExport::*deliver)(Result)) {
    cancelRender();
    auto task = std::make_shared<std::stop_source>();
    renderTask_ = task;
    deps_.runDetached(
        [this, job = std::move(job), task, deliver, alive = alive_, executor = deps_.mainExecutor]() mutable {
            std::string swallowed;
            Result result = job(task->get_token(), swallowed);
            executor->post(
                [this, task, deliver, alive, swallowed = std::move(swallowed), result = std::move(result)]() mutable {
                    if (!*alive) {
                        return;
                    }
                    if (!swallowed.empty() && deps_.log) {
                        deps_.log(DiagnosticLogLevel::error, "export failed error=" + swallowed);
                    }
                    if (task->stop_requested()) {
                        return;
                    }
                    renderTask_.reset();
                    (this->*deliver)(std::move(result));
                });
        });
}

// A render that throws (out of memory) yields nothing, as one that fails does; what it
// threw goes back to be logged.
std::optional<ScreenshotExport::PNGBytes> ScreenshotExport::renderOrNothing(const Render& render,
                                                                            const ScreenshotRenderSnapshot& snapshot,
                                                                            std::string& swallowed) {
    try {
        return render(snapshot);
    } catch (const std::exception& error) {
        swallowed = error.what();
    } catch (...) {
        swallowed = "unknown";
    }
    return std::nullopt;
}

// Every output first closes the text box and takes the session as it stands; nothing
// when it stops there (with the message when there is nothing to take).
std::optional<ScreenshotRenderSnapshot> ScreenshotExport::begin(std::optional<ScreenshotStyle> style) {
    if (!host_.commitTextDraft()) {
        return std::nullopt;
    }
    std::optional<ScreenshotRenderSnapshot> snapshot = host_.currentRenderSnapshot(std::move(style));
    if (!snapshot) {
        host_.setStatusMessage(exportFailedText);
    }
    return snapshot;
}

void ScreenshotExport::fail(std::string message) {
    host_.setPhase(CaptureInteractionState::annotating);
    host_.setStatusMessage(std::move(message));
}

void ScreenshotExport::copy() {
    std::optional<ScreenshotRenderSnapshot> snapshot = begin(std::nullopt);
    if (!snapshot) {
        return;
    }
    host_.setPhase(CaptureInteractionState::exporting);
    host_.setStatusMessage(renderingImageText);
    runRender<std::optional<PNGBytes>>(
        [render = deps_.render, snapshot = std::move(*snapshot)](std::stop_token, std::string& swallowed) {
            return renderOrNothing(render, snapshot, swallowed);
        },
        &ScreenshotExport::deliverCopy);
}

// X11 answers true only once this program owns the clipboard.
void ScreenshotExport::deliverCopy(std::optional<PNGBytes> png) {
    if (!png) {
        fail(exportFailedText);
        return;
    }
    const bool written =
        deps_.outputs.clipboard &&
        deps_.outputs.clipboard->writePNG(*png, ClipboardWritePolicy::ingestOnce(ClipboardPayload::image(*png, "png")));
    if (!written) {
        fail(clipboardRefusedText);
        return;
    }
    host_.persistSessionStyle();
    host_.tearDownSession();
}

void ScreenshotExport::pin() {
    ScreenshotStyle style = host_.currentSessionStyle();
    style.contentPadding = 0;
    style.shadowEnabled = false;
    std::optional<ScreenshotRenderSnapshot> snapshot = begin(std::move(style));
    if (!snapshot) {
        return;
    }
    host_.setPhase(CaptureInteractionState::exporting);
    host_.setStatusMessage(renderingPinText);
    runRender<PinRender>(
        [render = deps_.render, snapshot = std::move(*snapshot),
         selection = host_.selectionRect().value_or(ScreenshotRect{})](std::stop_token, std::string& swallowed) {
            return PinRender{renderOrNothing(render, snapshot, swallowed), selection};
        },
        &ScreenshotExport::deliverPin);
}

void ScreenshotExport::deliverPin(PinRender render) {
    const QImage image =
        render.png ? QImage::fromData(render.png->data(), static_cast<int>(render.png->size()), "PNG") : QImage();
    if (image.isNull()) {
        fail(exportFailedText);
        return;
    }
    const ScreenshotRect region = render.selection;
    const PanelPoint anchor = rectCentre(region);
    const std::vector<PanelScreen> screens = deps_.desktop->screens();
    std::optional<PanelScreen> screen = screenHolding(screens, anchor);
    if (!screen) {
        screen = screenHolding(screens, deps_.desktop->pointerLocation());
    }
    // Stored before the board is asked, so that a refused pin keeps the style all the same.
    host_.persistSessionStyle();
    const bool pinned =
        deps_.outputs.pinBoard &&
        deps_.outputs.pinBoard->pin(image, QSizeF(std::abs(region.width), std::abs(region.height)), anchor, screen);
    if (!pinned) {
        fail(kPinRefusedText);
        return;
    }
    host_.tearDownSession();
}

// The dialog is one of our own windows above the lowered overlay, never modal: the
// overlay's event routing would take a modal window for a reason to drop every event.
void ScreenshotExport::save() {
    if (host_.phase() != CaptureInteractionState::annotating || saveDialog_ || !deps_.outputs.fileDialogs) {
        return;
    }
    std::optional<ScreenshotRenderSnapshot> snapshot = begin(std::nullopt);
    if (!snapshot) {
        return;
    }
    const bool lowered = host_.isOverlayShown();
    if (lowered) {
        deps_.panel->setRaisedLevel(false);
    }
    dialogLoweredOverlay_ = lowered;
    SaveFileRequest request;
    request.title = kSaveDialogTitle;
    request.proposedName = timestampedCaptureName(deps_.outputs.clock.get(), "png");
    request.filter = FileTypeFilter{"PNG 图片", {"png"}};
    request.defaultSuffix = "png";
    if (deps_.outputs.picturesFolder) {
        request.startFolder = deps_.outputs.picturesFolder();
    }
    request.modality = DialogModality::freeStanding(lowered ? deps_.panel->dialogParent() : nullptr);
    const std::uint64_t dialog = ++dialogGeneration_;
    saveDialog_ = deps_.outputs.fileDialogs->save(
        std::move(request), [this, alive = alive_, dialog, lowered,
                             snapshot = std::move(*snapshot)](std::optional<std::filesystem::path> path) {
            if (*alive) {
                answerSaveDialog(dialog, lowered, snapshot, std::move(path));
            }
        });
}

void ScreenshotExport::answerSaveDialog(std::uint64_t dialog, bool lowered, const ScreenshotRenderSnapshot& snapshot,
                                        std::optional<std::filesystem::path> path) {
    if (!saveDialog_ || dialog != dialogGeneration_) {
        return;
    }
    saveDialog_.reset();
    dialogLoweredOverlay_ = false;
    if (lowered && host_.isOverlayShown()) {
        deps_.panel->setRaisedLevel(true);
        deps_.panel->restore();
    }
    if (!path) {
        return;
    }
    host_.setPhase(CaptureInteractionState::exporting);
    host_.setStatusMessage(renderingImageText);
    runRender<SaveOutcome>(
        [render = deps_.render, snapshot, path = std::move(*path),
         files = deps_.outputs.fileSystem](std::stop_token stop, std::string& swallowed) -> SaveOutcome {
            if (stop.stop_requested()) {
                return {};
            }
            const std::optional<PNGBytes> png = renderOrNothing(render, snapshot, swallowed);
            if (!png) {
                return {kNothingRenderedSaveText};
            }
            if (stop.stop_requested()) {
                return {};
            }
            try {
                files->writeUserFile(path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
            } catch (const FileSystemError& error) {
                return {kSaveFailedPrefix + fileErrorText(error.errorNumber()),
                        diagnosticFailureText(std::current_exception())};
            } catch (const std::exception& error) {
                swallowed = error.what();
                return {kSaveFailedPrefix + fileErrorText(EIO)};
            }
            return {};
        },
        &ScreenshotExport::deliverSave);
}

void ScreenshotExport::deliverSave(SaveOutcome outcome) {
    // The status line goes with the session; the log keeps why the chosen file was not written.
    if (!outcome.writeFailure.empty() && deps_.log) {
        deps_.log(DiagnosticLogLevel::warn, "save failed=" + outcome.writeFailure);
    }
    if (outcome.failure) {
        fail(std::move(*outcome.failure));
        return;
    }
    host_.persistSessionStyle();
    host_.tearDownSession();
}

} // namespace tavrilune

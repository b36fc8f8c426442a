#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "app/capture/render/ScreenshotRenderSnapshot.h"
#include "app/platform/ScreenshotCapture.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/capture/ScreenshotStyle.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/support/MainExecutor.h"

namespace tavrilune {

class CaptureOverlayPanel;
class CaptureSessionHost;
class ClipboardCoordinator;
class Clock;
class DialogHandle;
class FileDialogs;
class FileSystem;
class PanelDesktop;
class PinBoard;

// "tavrilune-" and the local date and time of `clock` (the system's without one) to the
// second, with the extension: the name a saved capture is offered under.
std::string timestampedCaptureName(const Clock* clock, std::string_view extension);

// The three ways a capture leaves: to the clipboard, onto a pin, into a PNG file. Each
// takes the session as it stands, renders it on the pool and, once delivered, ends the
// session; a failure returns the session to annotating with a message. At most one
// render runs: a newer one, or the session's end, drops the older one's answer (and
// keeps a save from writing). Main thread only.
class ScreenshotExport final : public QObject {
    Q_OBJECT

public:
    using PNGBytes = std::vector<std::uint8_t>;
    using Runner = std::function<void(std::function<void()>)>;
    using LogSink = std::function<void(DiagnosticLogLevel, std::string_view message)>;
    using Render = std::function<std::optional<PNGBytes>(const ScreenshotRenderSnapshot&)>;

    // Where a capture goes out to. The capture session holds these for its export, and
    // reads the clipboard, dialogs, files and clock for its other outputs too.
    struct Outputs {
        // Where a copy goes, and with it into the history; none refuses every copy.
        std::shared_ptr<ClipboardCoordinator> clipboard;
        // None refuses every pin.
        std::shared_ptr<PinBoard> pinBoard;
        // None leaves saving out.
        std::shared_ptr<FileDialogs> fileDialogs;
        // Writes saved captures.
        std::shared_ptr<FileSystem> fileSystem;
        // Names saved captures by the local time.
        std::shared_ptr<const Clock> clock;
        // Where the save dialog starts.
        std::function<std::filesystem::path()> picturesFolder;
    };

    struct Dependencies {
        Outputs outputs;
        // The screens a pin goes on.
        std::shared_ptr<PanelDesktop> desktop;
        // The overlay, lowered beneath the save dialog while it is open.
        std::shared_ptr<CaptureOverlayPanel> panel;
        // Runs the renders off the main thread.
        Runner runDetached;
        std::shared_ptr<MainExecutor> mainExecutor;
        LogSink log;
        // Turns a snapshot into PNG bytes; none uses renderScreenshotPNG.
        Render render;
    };

    static constexpr const char* exportFailedText = "导出图片失败。";
    static constexpr const char* renderingImageText = "正在生成图片…";
    static constexpr const char* renderingPinText = "正在生成贴图…";
    // What a copy to the clipboard that the clipboard refused says.
    static constexpr const char* clipboardRefusedText = "无法写入系统剪贴板。";

    // `host` runs the session the export serves and outlives the export.
    ScreenshotExport(Dependencies dependencies, CaptureSessionHost& host, QObject* parent = nullptr);
    ~ScreenshotExport() override;

    Q_INVOKABLE void copy();
    // A pin is a bare picture: no margin and no shadow, the corners as the session's.
    Q_INVOKABLE void pin();
    // Opens the save dialog while annotating; the session as it stands now is written
    // once a file is chosen, whatever is drawn while the dialog is open.
    Q_INVOKABLE void save();

    bool hasSaveDialog() const { return saveDialog_ != nullptr; }
    // The open save dialog lowered the overlay.
    bool lowersOverlay() const { return saveDialog_ && dialogLoweredOverlay_; }
    // Drops the render under way.
    void cancelRender();
    // Drops the render under way and the open save dialog; true when the dialog had
    // lowered the overlay, whose level then comes back with the next session.
    bool endSession();

private:
    struct PinRender;
    struct SaveOutcome;

    template <class Result>
    void runRender(std::function<Result(std::stop_token, std::string& swallowed)> job,
                   void (ScreenshotExport::*deliver)(Result));
    std::optional<ScreenshotRenderSnapshot> begin(std::optional<ScreenshotStyle> style);
    static std::optional<PNGBytes> renderOrNothing(const Render& render, const ScreenshotRenderSnapshot& snapshot,
                                                   std::string& swallowed);
    void fail(std::string message);
    void deliverCopy(std::optional<PNGBytes> png);
    void deliverPin(PinRender render);
    void answerSaveDialog(std::uint64_t dialog, bool lowered, const ScreenshotRenderSnapshot& snapshot,
                          std::optional<std::filesystem::path> path);
    void deliverSave(SaveOutcome outcome);

    Dependencies deps_;
    CaptureSessionHost& host_;
    // The one render under way; stopping it drops its answer.
    std::shared_ptr<std::stop_source> renderTask_;
    std::unique_ptr<DialogHandle> saveDialog_;
    // Tells the open save dialog's answer from a rejected one's.
    std::uint64_t dialogGeneration_ = 0;
    bool dialogLoweredOverlay_ = false;
    // Keeps the answers of renders that outlive the export from touching it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tavrilune

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/ClipboardRecord.h"
#include "core/support/RawValue.h"

namespace tavrilune {

class AppState;

// Where the screenshot capture controller stands; printed as the case name.
enum class CaptureInteractionState { idle, selecting, annotating, scrollingCapture, countdown, recording, exporting };
std::string_view rawValue(CaptureInteractionState state);
template <>
std::optional<CaptureInteractionState> fromRawValue<CaptureInteractionState>(std::string_view raw);

// What became of a recording that the end of the program found under way.
struct RecordingKeptAtQuit {
    // Where the recording was saved; none when it could not be.
    std::optional<std::filesystem::path> file;
    // Otherwise the user's sentence of what happened to it, with where it was kept if it was.
    std::string failure;
};

// What the shell needs of the screenshot capture controller: its phase for the busy
// guards, starting a capture and handing a quick-paste record to a text annotation
// being edited. Main thread only.
class ScreenshotCapture {
public:
    virtual ~ScreenshotCapture() = default;

    virtual CaptureInteractionState phase() const = 0;
    // A save dialog of the capture is open.
    virtual bool hasActiveSavePanel() const = 0;

    // Once, at launch: the store (held weakly) and what to do when the screen may not
    // be read.
    virtual void attach(std::weak_ptr<AppState> appState, std::function<void()> onPermissionNeeded) = 0;

    // Starts a capture session; checks its permission itself. With `autoOpenOCR` text
    // recognition opens on the first selection.
    virtual void start(bool autoOpenOCR) = 0;

    // False when no text annotation is being edited; otherwise inserts the record's text
    // (or its link) there.
    virtual bool insertQuickPasteIntoTextDraft(const ClipboardRecord& record) = 0;

    // At the end of the program: a recording under way is stopped and saved into the
    // recordings folder under a name no other file has, without a dialog; one waiting in its
    // save dialog is saved the same way, and a running export runs to its end. `done` then
    // runs once. False, and `done` never runs, when there is no recording to keep.
    virtual bool keepRecordingAtQuit(std::function<void(RecordingKeptAtQuit)> done) {
        (void)done;
        return false;
    }

    // At the end of the program, once the wait for keepRecordingAtQuit's `done` has run out: an
    // export or a pass still running is stopped, and what was recorded is kept in the recordings
    // folder as it stands. `done` has run once when this returns.
    virtual void keepRecordingAsItStandsAtQuit() {}
};

} // namespace tavrilune

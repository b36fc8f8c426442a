#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/PersistenceLoadState.h"
#include "core/support/Date.h"

namespace tavrilune {

// The facts about the running program that support asks for. They are written at every
// launch as two log lines and head the exported diagnostics document.
struct DiagnosticExportSnapshot {
    std::string version;
    std::string build;
    // Path of the running program.
    std::string bundlePath;
    // The operating system's human-readable version; may hold line breaks.
    std::string macOSVersion;
    std::int32_t pid = 0;
    Date launchedAt;
    // Running instances of this program, this one included.
    int instanceCount = 0;
    bool accessibilityTrusted = false;
    bool screenCaptureGranted = false;
    // A `PersistenceLoadStateDiagnostic::label`.
    std::string persistenceState;
    // "name=token" per global hot key, in order.
    std::vector<std::string> hotKeyFields;
    std::optional<std::string> lastHotKeyMessage;

    // "session version=… build=… macos=… pid=… instances=… ax=… screen=… persist=… bundle=…"
    std::string sessionLogMessage() const;
    // "hotkeys " and the fields joined by blanks, or "hotkeys (none)".
    std::string hotKeysLogMessage() const;
    // The "=== Tavrilune diagnostics ===" block, one "key=value" per line.
    std::vector<std::string> headerLines() const;
    std::string headerText() const;

    friend bool operator==(const DiagnosticExportSnapshot&, const DiagnosticExportSnapshot&) = default;
};

namespace PersistenceLoadStateDiagnostic {

// "loaded", "missing", "recoveredFromBackup" or "corrupt"; a corrupt state's message is
// left out.
std::string label(const PersistenceLoadState& state);

} // namespace PersistenceLoadStateDiagnostic

namespace DiagnosticExportDocument {

// The header, then the rotated log, the current log and the legacy launch log, each
// under its own heading. The rotated and legacy sections appear only when their text is
// non-empty; the current log shows "(empty)" instead. One final line feed of each log
// is dropped, and the document itself ends without one.
std::string assemble(const DiagnosticExportSnapshot& snapshot, const std::optional<std::string>& rotatedLog,
                     const std::optional<std::string>& currentLog, const std::optional<std::string>& legacyLaunchLog);

} // namespace DiagnosticExportDocument
} // namespace tavrilune

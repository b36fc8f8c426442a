#include "core/diagnostics/DiagnosticExport.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/diagnostics/DiagnosticLog.h"

namespace tavrilune {
namespace {

std::string_view flag(bool value) { return value ? "true" : "false"; }

// A log section's text without its one final line feed; a CR LF ending stays whole.
std::string_view trimmedLog(std::string_view text) {
    if (!text.empty() && text.back() == '\n' && (text.size() < 2 || text[text.size() - 2] != '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

} // namespace

std::string DiagnosticExportSnapshot::sessionLogMessage() const {
    return fmt::format("session version={} build={} macos={} pid={} instances={} ax={} screen={} persist={} bundle={}",
                       version, build, DiagnosticLogPolicy::sanitizeMessage(macOSVersion), pid, instanceCount,
                       flag(accessibilityTrusted), flag(screenCaptureGranted), persistenceState, bundlePath);
}

std::string DiagnosticExportSnapshot::hotKeysLogMessage() const {
    if (hotKeyFields.empty()) {
        return "hotkeys (none)";
    }
    return fmt::format("hotkeys {}", fmt::join(hotKeyFields, " "));
}

std::vector<std::string> DiagnosticExportSnapshot::headerLines() const {
    std::vector<std::string> lines{
        "=== Tavrilune diagnostics ===",
        "version=" + version,
        "build=" + build,
        "bundle=" + bundlePath,
        "macos=" + DiagnosticLogPolicy::sanitizeMessage(macOSVersion),
        fmt::format("pid={}", pid),
        "launchedAt=" + DiagnosticLogPolicy::iso8601String(launchedAt),
        fmt::format("instances={}", instanceCount),
        fmt::format("accessibility={}", flag(accessibilityTrusted)),
        fmt::format("screenCapture={}", flag(screenCaptureGranted)),
        "persistence=" + persistenceState,
    };
    if (hotKeyFields.empty()) {
        lines.emplace_back("hotkeys=(none)");
    }
    for (const auto& field : hotKeyFields) {
        lines.push_back("hotkey." + field);
    }
    if (hasText(lastHotKeyMessage)) {
        lines.push_back("hotKeyMessage=" + DiagnosticLogPolicy::sanitizeMessage(*lastHotKeyMessage));
    }
    return lines;
}

std::string DiagnosticExportSnapshot::headerText() const { return fmt::format("{}", fmt::join(headerLines(), "\n")); }

namespace PersistenceLoadStateDiagnostic {

std::string label(const PersistenceLoadState& state) {
    switch (state.kind()) {
    case PersistenceLoadState::Kind::loaded: return "loaded";
    case PersistenceLoadState::Kind::missing: return "missing";
    case PersistenceLoadState::Kind::recoveredFromBackup: return "recoveredFromBackup";
    case PersistenceLoadState::Kind::corrupt: return "corrupt";
    }
    return "corrupt";
}

} // namespace PersistenceLoadStateDiagnostic

namespace DiagnosticExportDocument {

std::string assemble(const DiagnosticExportSnapshot& snapshot, const std::optional<std::string>& rotatedLog,
                     const std::optional<std::string>& currentLog, const std::optional<std::string>& legacyLaunchLog) {
    std::string document = snapshot.headerText();
    document += "\n\n";
    if (hasText(rotatedLog)) {
        document += "=== log: app.log.1 ===\n";
        document += trimmedLog(*rotatedLog);
        document += "\n\n";
    }
    document += "=== log: app.log ===\n";
    document += hasText(currentLog) ? trimmedLog(*currentLog) : std::string_view{"(empty)"};
    if (hasText(legacyLaunchLog)) {
        document += "\n\n=== log: launch.log (legacy) ===\n";
        document += trimmedLog(*legacyLaunchLog);
    }
    return document;
}

} // namespace DiagnosticExportDocument
} // namespace tavrilune

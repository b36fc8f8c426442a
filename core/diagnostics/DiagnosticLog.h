#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/Date.h"
#include "core/support/RawValue.h"

namespace tavrilune {

enum class DiagnosticLogLevel { info, warn, error };
enum class DiagnosticLogCategory { launch, hotkey, screenshot, permission, persist, settings, paste, panel, update };

std::string_view rawValue(DiagnosticLogLevel level);
std::string_view rawValue(DiagnosticLogCategory category);
template <>
std::optional<DiagnosticLogLevel> fromRawValue<DiagnosticLogLevel>(std::string_view raw);
template <>
std::optional<DiagnosticLogCategory> fromRawValue<DiagnosticLogCategory>(std::string_view raw);

// File names, line format and rotation rule of the diagnostic log. Pure; any thread.
namespace DiagnosticLogPolicy {

inline constexpr std::string_view directoryName = "Logs";
inline constexpr std::string_view currentFileName = "app.log";
inline constexpr std::string_view rotatedFileName = "app.log.1";
inline constexpr std::string_view legacyLaunchFileName = "launch.log";
inline constexpr std::int64_t currentFileByteLimit = 524'288;

// True when appending `incomingByteCount` bytes to a non-empty current file would take
// it past the limit. An empty file never rotates, so one oversized line still lands.
bool shouldRotate(std::int64_t currentFileByteCount, std::int64_t incomingByteCount);

// "2025-01-02T03:04:05Z INFO  launch message": the timestamp, the level, two blanks,
// the category, one blank and the folded message. No line end.
std::string formatLine(Date date, DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message);

std::string iso8601String(Date date);

// Folds CR LF, then LF, then CR into single blanks so that a message stays one line.
std::string sanitizeMessage(std::string_view message);

// `path` as a log line names it: a path inside the home folder `home` starts with "~"
// instead, so that the user's name stays out of the log. Any other path is unchanged.
std::string pathForLog(std::string_view path, std::string_view home);
// The same against the user's home folder.
std::string pathForLog(const std::filesystem::path& path);

// "Tavrilune-diagnostics-20250102-030405.txt", in UTC.
std::string exportFileName(Date date);

} // namespace DiagnosticLogPolicy
} // namespace tavrilune

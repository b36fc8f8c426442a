#include "core/diagnostics/DiagnosticLog.h"

#include <fmt/format.h>

#include "core/support/XdgBaseDirectories.h"

namespace tavrilune {
namespace {

constexpr RawValueTable<DiagnosticLogLevel, 3> kLevelRawValues{{
    {DiagnosticLogLevel::info, "INFO"},
    {DiagnosticLogLevel::warn, "WARN"},
    {DiagnosticLogLevel::error, "ERROR"},
}};
constexpr RawValueTable<DiagnosticLogCategory, 9> kCategoryRawValues{{
    {DiagnosticLogCategory::launch, "launch"},
    {DiagnosticLogCategory::hotkey, "hotkey"},
    {DiagnosticLogCategory::screenshot, "screenshot"},
    {DiagnosticLogCategory::permission, "permission"},
    {DiagnosticLogCategory::persist, "persist"},
    {DiagnosticLogCategory::settings, "settings"},
    {DiagnosticLogCategory::paste, "paste"},
    {DiagnosticLogCategory::panel, "panel"},
    {DiagnosticLogCategory::update, "update"},
}};

} // namespace

std::string_view rawValue(DiagnosticLogLevel level) { return rawValueIn(kLevelRawValues, level); }

std::string_view rawValue(DiagnosticLogCategory category) { return rawValueIn(kCategoryRawValues, category); }

template <>
std::optional<DiagnosticLogLevel> fromRawValue<DiagnosticLogLevel>(std::string_view raw) {
    return caseWithRawValue(kLevelRawValues, raw);
}

template <>
std::optional<DiagnosticLogCategory> fromRawValue<DiagnosticLogCategory>(std::string_view raw) {
    return caseWithRawValue(kCategoryRawValues, raw);
}

namespace DiagnosticLogPolicy {

bool shouldRotate(std::int64_t currentFileByteCount, std::int64_t incomingByteCount) {
    if (currentFileByteCount <= 0 || incomingByteCount <= 0) {
        return false;
    }
    // Compared as a difference so that huge counts cannot overflow the sum.
    return currentFileByteCount > currentFileByteLimit - incomingByteCount;
}

std::string iso8601String(Date date) { return Iso8601::format(date); }

std::string sanitizeMessage(std::string_view message) {
    std::string folded;
    folded.reserve(message.size());
    for (std::size_t index = 0; index < message.size(); ++index) {
        const char character = message[index];
        if (character == '\r') {
            if (index + 1 < message.size() && message[index + 1] == '\n') {
                ++index;
            }
            folded.push_back(' ');
        } else if (character == '\n') {
            folded.push_back(' ');
        } else {
            folded.push_back(character);
        }
    }
    return folded;
}

std::string formatLine(Date date, DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) {
    return fmt::format("{} {}  {} {}", iso8601String(date), rawValue(level), rawValue(category),
                       sanitizeMessage(message));
}

std::string pathForLog(std::string_view path, std::string_view home) {
    while (home.size() > 1 && home.back() == '/') {
        home.remove_suffix(1);
    }
    if (home.empty() || home == "/" || !path.starts_with(home)) {
        return std::string(path);
    }
    const std::string_view rest = path.substr(home.size());
    if (!rest.empty() && rest.front() != '/') {
        return std::string(path);
    }
    return "~" + std::string(rest);
}

std::string pathForLog(const std::filesystem::path& path) {
    return pathForLog(path.string(), XdgBaseDirectories::home().string());
}

std::string exportFileName(Date date) {
    // The timestamp's digits without separators: yyyyMMdd-HHmmss.
    const std::string stamp = iso8601String(date); // yyyy-MM-ddTHH:mm:ssZ
    std::string digits;
    for (const char character : stamp.substr(0, 10)) {
        if (character != '-') {
            digits.push_back(character);
        }
    }
    digits.push_back('-');
    for (const char character : stamp.substr(11, 8)) {
        if (character != ':') {
            digits.push_back(character);
        }
    }
    return fmt::format("Tavrilune-diagnostics-{}.txt", digits);
}

} // namespace DiagnosticLogPolicy
} // namespace tavrilune

#include "core/diagnostics/DiagnosticLog.h"

#include <array>

#include <fmt/format.h>

namespace tavrilune {
namespace {

constexpr std::array levelNames{std::string_view{"INFO"}, std::string_view{"WARN"}, std::string_view{"ERROR"}};
constexpr std::array categoryNames{
    std::string_view{"launch"}, std::string_view{"hotkey"},   std::string_view{"screenshot"},
    std::string_view{"permission"}, std::string_view{"persist"}, std::string_view{"settings"},
    std::string_view{"paste"},  std::string_view{"panel"},    std::string_view{"update"},
};

template <typename Enum, std::size_t N>
std::optional<Enum> lookup(const std::array<std::string_view, N>& names, std::string_view raw) {
    for (std::size_t index = 0; index < N; ++index) {
        if (names[index] == raw) {
            return static_cast<Enum>(index);
        }
    }
    return std::nullopt;
}

} // namespace

std::string_view rawValue(DiagnosticLogLevel level) { return levelNames.at(static_cast<std::size_t>(level)); }

std::string_view rawValue(DiagnosticLogCategory category) {
    return categoryNames.at(static_cast<std::size_t>(category));
}

template <>
std::optional<DiagnosticLogLevel> fromRawValue<DiagnosticLogLevel>(std::string_view raw) {
    return lookup<DiagnosticLogLevel>(levelNames, raw);
}

template <>
std::optional<DiagnosticLogCategory> fromRawValue<DiagnosticLogCategory>(std::string_view raw) {
    return lookup<DiagnosticLogCategory>(categoryNames, raw);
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

std::string formatLine(Date date, DiagnosticLogLevel level, DiagnosticLogCategory category,
                       std::string_view message) {
    return fmt::format("{} {}  {} {}", iso8601String(date), rawValue(level), rawValue(category),
                       sanitizeMessage(message));
}

std::string exportFileName(Date date) {
    // The timestamp's digits without separators: yyyyMMdd-HHmmss.
    const std::string stamp = iso8601String(date); // yyyy-MM-ddTHH:mm:ssZ
    std::string digits;
    for (const char character : stamp.substr(0, 10)) {
        if (character != '-') digits.push_back(character);
    }
    digits.push_back('-');
    for (const char character : stamp.substr(11, 8)) {
        if (character != ':') digits.push_back(character);
    }
    return fmt::format("Tavrilune-diagnostics-{}.txt", digits);
}

} // namespace DiagnosticLogPolicy
} // namespace tavrilune

#include "core/diagnostics/FeedbackMail.h"

#include <fmt/format.h>

#include "core/diagnostics/DiagnosticLog.h"

namespace tavrilune::FeedbackMailPolicy {
namespace {

constexpr std::string_view kTemplate = "类型：Bug / 需求\n"
                                       "描述：\n"
                                       "\n"
                                       "复现步骤：\n"
                                       "1.\n"
                                       "\n"
                                       "期望结果：\n"
                                       "\n"
                                       "——\n";

std::string_view mark(bool granted) { return granted ? "✓" : "✗"; }

bool isUnreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

std::string percentEncoded(std::string_view text) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (isUnreserved(byte)) {
            encoded.push_back(character);
            continue;
        }
        encoded.push_back('%');
        encoded.push_back(hexDigits[byte >> 4]);
        encoded.push_back(hexDigits[byte & 0x0F]);
    }
    return encoded;
}

} // namespace

std::string subject(const DiagnosticExportSnapshot& snapshot) {
    return fmt::format("Tavrilune 反馈 v{} ({})", snapshot.version, snapshot.build);
}

std::string body(const DiagnosticExportSnapshot& snapshot, bool attachesLog) {
    // The OS name leads the version string on Linux, so the status line does not name
    // a system of its own before it.
    const std::string status = fmt::format("Tavrilune v{} ({}) · {} · 辅助功能 {} · 屏幕录制 {}", snapshot.version,
                                           snapshot.build, DiagnosticLogPolicy::sanitizeMessage(snapshot.macOSVersion),
                                           mark(snapshot.accessibilityTrusted), mark(snapshot.screenCaptureGranted));
    const std::string_view note =
        attachesLog ? "诊断日志已作为附件（不含剪贴板内容、待办或截图画面）。"
                    : "请把文件管理器中选中的诊断日志文件拖进这封邮件（不含剪贴板内容、待办或截图画面）。";
    return fmt::format("{}{}\n{}", kTemplate, status, note);
}

std::string mailtoURL(std::string_view subject, std::string_view body) { return mailtoURL(recipient, subject, body); }

std::string mailtoURL(std::string_view recipient, std::string_view subject, std::string_view body) {
    return fmt::format("mailto:{}?subject={}&body={}", recipient, percentEncoded(subject), percentEncoded(body));
}

} // namespace tavrilune::FeedbackMailPolicy

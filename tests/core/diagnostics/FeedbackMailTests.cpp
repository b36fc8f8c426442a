#include "core/diagnostics/FeedbackMail.h"

#include <gtest/gtest.h>

#include <map>

namespace tavrilune {
namespace {

DiagnosticExportSnapshot snapshot(std::string version, std::string build, std::string system, bool ax, bool screen) {
    DiagnosticExportSnapshot result;
    result.version = std::move(version);
    result.build = std::move(build);
    result.macOSVersion = std::move(system);
    result.accessibilityTrusted = ax;
    result.screenCaptureGranted = screen;
    return result;
}

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    ADD_FAILURE() << "bad hex digit " << digit;
    return 0;
}

// Decodes the query as a mail program does, including the old form-encoding habit of
// reading "+" as a blank, so a literal plus would not survive.
std::map<std::string, std::string> decodedQuery(const std::string& url) {
    std::map<std::string, std::string> items;
    const auto query = url.substr(url.find('?') + 1);
    std::size_t start = 0;
    while (start <= query.size()) {
        const auto end = std::min(query.find('&', start), query.size());
        const auto item = query.substr(start, end - start);
        const auto equals = item.find('=');
        std::string value;
        for (std::size_t i = equals + 1; i < item.size(); ++i) {
            if (item[i] == '%' && i + 2 < item.size()) {
                value.push_back(static_cast<char>(hexValue(item[i + 1]) * 16 + hexValue(item[i + 2])));
                i += 2;
            } else {
                value.push_back(item[i] == '+' ? ' ' : item[i]);
            }
        }
        items[item.substr(0, equals)] = value;
        start = end + 1;
    }
    return items;
}

TEST(FeedbackMailPolicy, SubjectCarriesVersionAndBuildUnchanged) {
    EXPECT_EQ(FeedbackMailPolicy::subject(snapshot("dev", "0", "", false, false)), "Tavrilune 反馈 vdev (0)");
}

TEST(FeedbackMailPolicy, BodyIsTheTemplateWithStatusLineAndNote) {
    const auto info = snapshot("1.4.2", "87", "Debian GNU/Linux 12 (bookworm),\nLinux 6.1.0", true, false);
    EXPECT_EQ(FeedbackMailPolicy::body(info, true),
              "类型：Bug / 需求\n描述：\n\n复现步骤：\n1.\n\n期望结果：\n\n——\n"
              "Tavrilune v1.4.2 (87) · Debian GNU/Linux 12 (bookworm), Linux 6.1.0 · 辅助功能 ✓ · 屏幕录制 ✗\n"
              "诊断日志已作为附件（不含剪贴板内容、待办或截图画面）。");

    const auto attached = FeedbackMailPolicy::body(info, true);
    const auto byHand = FeedbackMailPolicy::body(info, false);
    const auto lastLine = attached.rfind('\n');
    EXPECT_EQ(byHand.substr(0, lastLine + 1), attached.substr(0, lastLine + 1));
    EXPECT_EQ(byHand.substr(lastLine + 1),
              "请把文件管理器中选中的诊断日志文件拖进这封邮件（不含剪贴板内容、待办或截图画面）。");
}

TEST(FeedbackMailPolicy, MailtoURLRoundTripsAndHasNoPlus) {
    const std::string subject = "Tavrilune 反馈 v1.0+beta (7)";
    const std::string body =
        FeedbackMailPolicy::body(snapshot("1.0+beta", "7", "a+b c", false, true), false) + "\n&body=x?%20=;#";
    const auto url = FeedbackMailPolicy::mailtoURL(subject, body);

    EXPECT_EQ(url.rfind("mailto:feedback@tavrilune.example?subject=", 0), 0u) << url;
    EXPECT_EQ(url.find('+'), std::string::npos) << url;
    EXPECT_NE(url.find("%2B"), std::string::npos);
    EXPECT_NE(url.find("%20"), std::string::npos);
    EXPECT_NE(url.find("%0A"), std::string::npos);
    for (const char character : url) {
        EXPECT_LT(static_cast<unsigned char>(character), 0x80) << "non-ASCII byte left in " << url;
    }

    const auto items = decodedQuery(url);
    ASSERT_EQ(items.size(), 2u) << url;
    EXPECT_EQ(items.at("subject"), subject);
    EXPECT_EQ(items.at("body"), body);
}

} // namespace
} // namespace tavrilune

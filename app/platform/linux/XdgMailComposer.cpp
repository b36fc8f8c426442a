#include "app/platform/linux/XdgMailComposer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include <QProcess>
#include <QStringList>

#include "core/support/Text.h"

namespace tavrilune {
namespace {

QStringList toQt(const XdgMailComposer::Arguments& arguments) {
    QStringList list;
    for (const auto& argument : arguments) {
        list.push_back(QString::fromStdString(argument));
    }
    return list;
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Desktop ids differ between distributions and sandboxed builds ("thunderbird.desktop",
// "org.mozilla.Thunderbird.desktop", "org.kde.kmail2.desktop"), so match on the name.
bool acceptsAttachments(const std::string& desktopID) {
    constexpr std::array names{std::string_view{"thunderbird"}, std::string_view{"evolution"},
                               std::string_view{"kmail"}};
    const std::string id = lowercased(desktopID);
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view name) { return id.find(name) != std::string::npos; });
}

} // namespace

XdgMailComposer::XdgMailComposer(Commands commands) : commands_(std::move(commands)) {}

XdgMailComposer::Commands XdgMailComposer::systemCommands() {
    Commands commands;
    commands.output = [](const std::string& program, const Arguments& arguments) -> std::optional<std::string> {
        QProcess process;
        process.start(QString::fromStdString(program), toQt(arguments));
        // The query reads a few small files; a hung helper must not hold the caller.
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(1000);
            return std::nullopt;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            return std::nullopt;
        }
        return process.readAllStandardOutput().toStdString();
    };
    commands.start = [](const std::string& program, const Arguments& arguments) {
        return QProcess::startDetached(QString::fromStdString(program), toQt(arguments));
    };
    return commands;
}

std::optional<MailComposer::Handler> XdgMailComposer::defaultMailHandler() {
    const auto answer = commands_.output("xdg-mime", {"query", "default", "x-scheme-handler/mailto"});
    if (!answer) {
        return std::nullopt;
    }
    std::string desktopID = Text::trimmed(*answer);
    if (desktopID.empty()) {
        return std::nullopt;
    }
    const bool takesAttachments = acceptsAttachments(desktopID);
    return Handler{std::move(desktopID), takesAttachments};
}

bool XdgMailComposer::composeWithAttachment(const std::string& recipient, const std::string& subject,
                                            const std::string& body, const std::filesystem::path& attachment) {
    return commands_.start(
        "xdg-email", {"--utf8", "--subject", subject, "--body", body, "--attach", attachment.string(), recipient});
}

bool XdgMailComposer::openMailLink(const std::string& url) { return commands_.start("xdg-open", {url}); }

} // namespace tavrilune

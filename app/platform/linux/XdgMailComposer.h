#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/MailComposer.h"

namespace tavrilune {

// Drafts through the desktop's mail handler with the xdg-utils commands. Only some mail
// programs take a file from `xdg-email --attach` (the rest drop it silently); the
// handler says which.
class XdgMailComposer final : public MailComposer {
public:
    using Arguments = std::vector<std::string>;
    struct Commands {
        // Runs a program to its end; its standard output, or nothing when it did not
        // start, failed or took too long. Called from any thread.
        std::function<std::optional<std::string>(const std::string& program, const Arguments& arguments)> output;
        // Starts a program without waiting for it; false when it could not be started.
        std::function<bool(const std::string& program, const Arguments& arguments)> start;
    };

    explicit XdgMailComposer(Commands commands = systemCommands());
    // Programs run by the system; a query that has not finished after 3 s counts as failed.
    static Commands systemCommands();

    // Thunderbird, Evolution and KMail take attachments.
    std::optional<Handler> defaultMailHandler() override;
    bool composeWithAttachment(const std::string& recipient, const std::string& subject, const std::string& body,
                               const std::filesystem::path& attachment) override;
    bool openMailLink(const std::string& url) override;

private:
    Commands commands_;
};

} // namespace tavrilune

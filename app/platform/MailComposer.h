#pragma once

#include <filesystem>
#include <string>

namespace tavrilune {

// Opens a new message in the user's mail program.
class MailComposer {
public:
    virtual ~MailComposer() = default;

    // Whether `compose` attaches the file itself. When it does not, the message's body
    // should ask the user to add the file, which `compose` then shows in the file browser.
    virtual bool attachesFiles() = 0;

    // Opens a draft to `recipient` with the subject and body, and the file attached or
    // shown as `attachesFiles` says. False when no mail program could be started.
    virtual bool compose(const std::string& recipient, const std::string& subject, const std::string& body,
                         const std::filesystem::path& attachment) = 0;
};

} // namespace tavrilune

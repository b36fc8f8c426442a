#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavrilune {

// The user's mail program as the feedback action reaches it.
class MailComposer {
public:
    struct Handler {
        // How the desktop names the program, e.g. "thunderbird.desktop".
        std::string desktopID;
        // Whether composeWithAttachment can hand this program a file; other programs
        // drop the attachment silently.
        bool takesAttachments = false;

        friend bool operator==(const Handler&, const Handler&) = default;
    };

    virtual ~MailComposer() = default;

    // The program that opens mail links, or nothing when there is none. Asks the desktop
    // and may take a few seconds: call it off the main thread. Thread-safe.
    virtual std::optional<Handler> defaultMailHandler() = 0;
    // Opens a draft with the file attached in the default mail program; false when that
    // could not be started. Main thread.
    virtual bool composeWithAttachment(const std::string& recipient, const std::string& subject,
                                       const std::string& body, const std::filesystem::path& attachment) = 0;
    // Opens a "mailto:" link in the default mail program; false when nothing could be
    // started. Main thread.
    virtual bool openMailLink(const std::string& url) = 0;
};

} // namespace tavrilune

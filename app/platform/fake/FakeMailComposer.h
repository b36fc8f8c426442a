#pragma once

#include <vector>

#include "app/platform/MailComposer.h"

namespace tavrilune {

// A mail program the test describes; records every draft and link instead of opening
// anything.
class FakeMailComposer final : public MailComposer {
public:
    struct Draft {
        std::string recipient;
        std::string subject;
        std::string body;
        std::filesystem::path attachment;
        friend bool operator==(const Draft&, const Draft&) = default;
    };

    // What defaultMailHandler answers.
    std::optional<Handler> handler = Handler{"thunderbird.desktop", true};
    // What composeWithAttachment and openMailLink answer.
    bool composes = true;
    bool opensLinks = true;
    int handlerQueries = 0;
    std::vector<Draft> drafts;
    std::vector<std::string> links;

    std::optional<Handler> defaultMailHandler() override {
        ++handlerQueries;
        return handler;
    }
    bool composeWithAttachment(const std::string& recipient, const std::string& subject, const std::string& body,
                               const std::filesystem::path& attachment) override {
        drafts.push_back(Draft{recipient, subject, body, attachment});
        return composes;
    }
    bool openMailLink(const std::string& url) override {
        links.push_back(url);
        return opensLinks;
    }
};

} // namespace tavrilune

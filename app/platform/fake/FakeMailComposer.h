#pragma once

#include <vector>

#include "app/platform/MailComposer.h"

namespace tavrilune {

// Records every draft instead of opening a mail program.
class FakeMailComposer final : public MailComposer {
public:
    struct Draft {
        std::string recipient;
        std::string subject;
        std::string body;
        std::filesystem::path attachment;
        friend bool operator==(const Draft&, const Draft&) = default;
    };

    bool attaches = true;
    bool startsMailProgram = true;
    std::vector<Draft> drafts;

    bool attachesFiles() override { return attaches; }
    bool compose(const std::string& recipient, const std::string& subject, const std::string& body,
                 const std::filesystem::path& attachment) override {
        drafts.push_back(Draft{recipient, subject, body, attachment});
        return startsMailProgram;
    }
};

} // namespace tavrilune

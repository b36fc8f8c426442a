#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/MailComposer.h"

namespace tavrilune {

class FileReveal;

// Drafts through the desktop's mail handler. Only some mail programs take a file from
// `xdg-email --attach` (the rest drop it silently), so for any other handler the draft
// is opened as a mailto link and the file is shown in the file manager instead.
class XdgMailComposer final : public MailComposer {
public:
    using Arguments = std::vector<std::string>;
    struct Commands {
        // Runs a program to its end; its standard output, or nothing when it did not
        // start, failed or took too long.
        std::function<std::optional<std::string>(const std::string& program, const Arguments& arguments)> output;
        // Starts a program without waiting for it; false when it could not be started.
        std::function<bool(const std::string& program, const Arguments& arguments)> start;
    };

    explicit XdgMailComposer(std::shared_ptr<FileReveal> fileReveal, Commands commands = systemCommands());
    static Commands systemCommands();

    // True when the default mailto handler is Thunderbird, Evolution or KMail.
    bool attachesFiles() override;
    bool compose(const std::string& recipient, const std::string& subject, const std::string& body,
                 const std::filesystem::path& attachment) override;

private:
    std::shared_ptr<FileReveal> fileReveal_;
    Commands commands_;
};

} // namespace tavrilune

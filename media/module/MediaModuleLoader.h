#pragma once

#include <filesystem>
#include <stdexcept>

#include "media/module/MediaModule.h"

namespace tavrilune {

// The media module could not be loaded: its file is missing, from another build, or one of
// the libraries it links is. What the user reads is the recording's own sentence.
class MediaModuleMissing : public std::runtime_error {
public:
    explicit MediaModuleMissing(const std::string& reason);
    // What the loader said, for the log.
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// The module at `path`; throws MediaModuleMissing.
const media_module::Module& loadMediaModule(const std::filesystem::path& path);

// The program's media module, beside the program (or in the build's folder), loaded by the
// first call. Loading maps the encoders' libraries and may take a while: call it off the main
// thread. A module that could not be loaded is looked for again by the next call, so that
// putting the file back needs no restart.
const media_module::Module& mediaModule();

} // namespace tavrilune

#pragma once

#include <filesystem>
#include <map>
#include <memory>

#include "app/platform/UserDefaults.h"

namespace tavrilune {

class FileSystem;

// User defaults kept as one JSON object of strings in a private file (0600 in a 0700
// folder), read once and rewritten atomically after every change. A file that is
// missing or unreadable counts as empty; a change that cannot be written still holds
// for the rest of this run.
class FileUserDefaults final : public UserDefaults {
public:
    FileUserDefaults(std::filesystem::path file, std::shared_ptr<FileSystem> fileSystem);

    // "$XDG_CONFIG_HOME/Tavrilune/defaults.json".
    static std::filesystem::path standardFile();

    std::optional<std::string> string(const std::string& key) override;
    void setString(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;

private:
    void loadIfNeeded();
    void save();

    std::filesystem::path file_;
    std::shared_ptr<FileSystem> fileSystem_;
    std::optional<std::map<std::string, std::string>> values_;
};

} // namespace tavrilune

#include "core/clipboard/ClipboardRecordExport.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

namespace tavrilune::ClipboardRecordExport {

namespace fs = std::filesystem;

namespace {

constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;

std::string fileName(const ClipboardRecord& record, std::uint64_t counter, const std::string& extension) {
    std::string name = "Tavrilune-" + record.id.uuidString();
    if (counter > 0) {
        name += "-" + std::to_string(counter);
    }
    if (!extension.empty()) {
        name += "." + extension;
    }
    return name;
}

// The last extension only, so an image kept with its snapshot ("….source.png") exports
// as ".png".
std::string extensionOf(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    if (!extension.empty() && extension.front() == '.') {
        extension.erase(0, 1);
    }
    return extension;
}

// Puts the record's content into `temporary` and returns the extension it calls for.
std::string fill(const ClipboardRecord& record, const fs::path& folder, const fs::path& temporary,
                 FileSystem& fileSystem) {
    if (record.kind == ClipboardKind::image) {
        if (!record.imagePath) {
            throw FileSystemError("save", folder, ENOENT);
        }
        fileSystem.copyFile(*record.imagePath, temporary, fileMode);
        return extensionOf(*record.imagePath);
    }
    const std::string* content = record.text ? &*record.text : record.urlString ? &*record.urlString : nullptr;
    if (content == nullptr) {
        throw FileSystemError("save", folder, ENODATA);
    }
    fileSystem.writeAtomically(temporary, *content, fileMode);
    return "txt";
}

// Removes the temporary file on every way out that did not rename it.
class TemporaryFile {
public:
    TemporaryFile(FileSystem& fileSystem, fs::path path) : fileSystem_(fileSystem), path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!moved_) {
            try {
                fileSystem_.remove(path_);
            } catch (const FileSystemError&) {
            }
        }
    }

    const fs::path& path() const { return path_; }
    void markMoved() { moved_ = true; }

private:
    FileSystem& fileSystem_;
    fs::path path_;
    bool moved_ = false;
};

} // namespace

fs::path save(const ClipboardRecord& record, const fs::path& folder, FileSystem& fileSystem, UuidSource& ids) {
    fileSystem.createDirectories(folder, folderMode);
    TemporaryFile temporary(fileSystem, folder / (".Tavrilune-" + ids.next().uuidString() + ".tmp"));
    const std::string extension = fill(record, folder, temporary.path(), fileSystem);

    // The rename itself refuses a taken name; asking first would race another writer.
    for (std::uint64_t counter = 0;; ++counter) {
        const fs::path destination = folder / fileName(record, counter, extension);
        try {
            fileSystem.moveNoReplace(temporary.path(), destination);
            temporary.markMoved();
            return destination;
        } catch (const FileSystemError& error) {
            if (!error.isAlreadyExists()) {
                throw;
            }
        }
    }
}

fs::path save(const ClipboardRecord& record, const fs::path& folder, FileSystem& fileSystem) {
    RandomUuidSource ids;
    return save(record, folder, fileSystem, ids);
}

} // namespace tavrilune::ClipboardRecordExport

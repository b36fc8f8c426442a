#include "app/persistence/ManagedStorageMaintenance.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string_view>

#include "app/persistence/ManagedPaths.h"
#include "app/persistence/PersistenceFiles.h"
#include "core/storage/ClipboardImageStorage.h"
#include "core/storage/PathContainment.h"
#include "core/support/Uuid.h"

namespace tavrilune::ManagedStorageMaintenance {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr std::string_view kCompanionExtension = "pasteboard";

// The text after the last "." of a name that has one past its first character.
std::optional<std::string_view> extensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return std::nullopt;
    }
    return name.substr(dot + 1);
}

std::string_view withoutExtension(std::string_view name) {
    return extensionOf(name) ? name.substr(0, name.rfind('.')) : name;
}

std::string_view withoutExtension(std::string_view name, std::string_view extension) {
    const std::optional<std::string_view> found = extensionOf(name);
    return found && *found == extension ? withoutExtension(name) : name;
}

std::optional<FileStatus> statusOrNothing(FileSystem& fileSystem, const fs::path& path, bool& failed) {
    failed = false;
    try {
        return fileSystem.status(path);
    } catch (const FileSystemError&) {
        failed = true;
        return std::nullopt;
    }
}

// Whether the folder may be worked on: absent (nothing to do) or a plain folder, which
// gets its owner-only mode back. A link or a file in its place is left alone.
bool secureDirectory(FileSystem& fileSystem, const fs::path& folder) {
    bool failed = false;
    const std::optional<FileStatus> status = statusOrNothing(fileSystem, folder, failed);
    if (failed) {
        return false;
    }
    if (!status) {
        return true;
    }
    if (!status->isDirectory()) {
        return false;
    }
    try {
        fileSystem.setMode(folder, kFolderMode);
    } catch (const FileSystemError&) {
        // Still our folder; its files are secured one by one.
    }
    return true;
}

void secureFiles(FileSystem& fileSystem, const std::set<std::string>& referencedPaths, const fs::path& folder) {
    const std::string prefix = PathContainment::folderPrefix(PathContainment::resolved(fileSystem, folder));
    for (const std::string& referenced : referencedPaths) {
        const std::optional<fs::path> file = PathContainment::resolvedInside(fileSystem, referenced, prefix);
        bool failed = false;
        if (!file || !statusOrNothing(fileSystem, *file, failed)) {
            continue;
        }
        for (const fs::path& target : {*file, ClipboardImageStorage::pasteboardURL(*file)}) {
            // Resolved again: a companion may itself be a link out of the folder.
            const std::optional<fs::path> resolved = PathContainment::resolvedInside(fileSystem, target, prefix);
            if (!resolved) {
                continue;
            }
            try {
                fileSystem.setMode(*resolved, kPrivateFileMode);
            } catch (const FileSystemError&) {
                // A missing companion, or a file that keeps its mode until the next pass.
            }
        }
    }
}

// A managed folder opened for a sweep, with its entries' names. Entries are looked at and
// removed relative to the folder as opened: a link put in its place meanwhile is refused,
// never followed.
struct ListedFolder {
    std::unique_ptr<OpenFolder> open;
    std::vector<std::string> names;
};

std::optional<ListedFolder> listFolder(FileSystem& fileSystem, const fs::path& folder) {
    try {
        ListedFolder listed{fileSystem.openFolder(folder), {}};
        listed.names = listed.open->names();
        return listed;
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

void removeStaleOrphans(FileSystem& fileSystem, const fs::path& folder, const std::set<std::string>& referencedPaths,
                        Date now, const std::function<bool(const std::string&)>& isGeneratedName) {
    std::optional<ListedFolder> listed = listFolder(fileSystem, folder);
    if (!listed) {
        return;
    }
    auto& [open, names] = *listed;
    std::set<std::string> referenced;
    for (const std::string& path : referencedPaths) {
        referenced.insert(ManagedPaths::standardizedPath(path));
    }
    for (const std::string& name : names) {
        if (name.starts_with('.')) {
            continue;
        }
        const fs::path entry = (folder / name).lexically_normal();
        // A companion lives exactly as long as its image is referenced.
        const bool isCompanion = extensionOf(name) == kCompanionExtension;
        const fs::path owner = isCompanion ? entry.parent_path() / std::string(withoutExtension(name)) : entry;
        if (referenced.contains(owner.string()) || !isGeneratedName(name)) {
            continue;
        }
        try {
            const std::optional<FileStatus> status = open->entryStatus(name);
            if (!status || !status->isRegular() || now.secondsSince(status->modified) < staleAge) {
                continue;
            }
            // What stays is tried again at the next pass.
            (void)open->removeTree(name);
        } catch (const FileSystemError&) {
        }
    }
}

void removeScratchFiles(FileSystem& fileSystem, const fs::path& folder,
                        const std::function<bool(const std::string&)>& isGeneratedName, Date writtenBefore,
                        std::vector<fs::path>& removed) {
    std::optional<ListedFolder> listed = listFolder(fileSystem, folder);
    if (!listed) {
        return;
    }
    auto& [open, names] = *listed;
    for (const std::string& name : names) {
        if (!isScratchName(name, isGeneratedName)) {
            continue;
        }
        try {
            const std::optional<FileStatus> status = open->entryStatus(name);
            if (!status || !status->isRegular() || !(status->modified < writtenBefore)) {
                continue;
            }
            if (open->removeTree(name)) {
                removed.push_back((folder / name).lexically_normal());
            }
        } catch (const FileSystemError&) {
            // Tried again at the next launch.
        }
    }
}

bool isLowerHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool holdsExactly(FileSystem& fileSystem, const fs::path& file, const std::vector<std::uint8_t>& data) {
    try {
        const std::string stored = fileSystem.readFile(file);
        return std::equal(stored.begin(), stored.end(), data.begin(), data.end(),
                          [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    } catch (const FileSystemError&) {
        return false;
    }
}

} // namespace

ManagedStorageError::ManagedStorageError(Case errorCase)
    : std::runtime_error("受管资源目录不是安全的本地文件夹。"), case_(errorCase) {}

std::string writeImageData(FileSystem& fileSystem, const std::vector<std::uint8_t>& data, const std::string& fileName,
                           const fs::path& directory) {
    const std::optional<FileStatus> folder = fileSystem.status(directory);
    if (folder && !folder->isDirectory()) {
        throw ManagedStorageError::unsafeDirectory();
    }
    fileSystem.createDirectories(directory, kFolderMode);
    fileSystem.setMode(directory, kFolderMode);

    const fs::path destination = directory / fs::path(fileName).filename();
    const std::optional<FileStatus> existing = fileSystem.status(destination);
    // Writing the same bytes again would only fail a copy for want of room it does not
    // need. Image names are content hashes, so a file of the name and size is nearly
    // always the same picture; the bytes are compared all the same, since a companion's
    // name says nothing of its content.
    if (existing && existing->isRegular() && existing->size == data.size() &&
        holdsExactly(fileSystem, destination, data)) {
        return destination.string();
    }
    const bool existed = existing.has_value();
    try {
        fileSystem.writeAtomically(
            destination, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), kPrivateFileMode);
        fileSystem.setMode(destination, kPrivateFileMode);
    } catch (...) {
        if (!existed) {
            try {
                fileSystem.remove(destination);
            } catch (const FileSystemError&) {
                // Never created, most likely.
            }
        }
        throw;
    }
    return destination.string();
}

void run(FileSystem& fileSystem, const fs::path& imagesDirectory, const fs::path& qrCodesDirectory,
         const std::set<std::string>& referencedImagePaths, const std::set<std::string>& referencedQRCodePaths,
         bool removeOrphans, Date now) {
    const bool imagesUsable = secureDirectory(fileSystem, imagesDirectory);
    const bool qrCodesUsable = secureDirectory(fileSystem, qrCodesDirectory);
    if (imagesUsable) {
        secureFiles(fileSystem, referencedImagePaths, imagesDirectory);
    }
    if (qrCodesUsable) {
        secureFiles(fileSystem, referencedQRCodePaths, qrCodesDirectory);
    }
    if (!removeOrphans) {
        return;
    }
    if (imagesUsable) {
        removeStaleOrphans(fileSystem, imagesDirectory, referencedImagePaths, now, isGeneratedImageName);
    }
    if (qrCodesUsable) {
        removeStaleOrphans(fileSystem, qrCodesDirectory, referencedQRCodePaths, now, isGeneratedQRCodeName);
    }
}

std::vector<fs::path> removeScratchFiles(FileSystem& fileSystem, const fs::path& imagesDirectory,
                                         const fs::path& qrCodesDirectory, Date writtenBefore) {
    std::vector<fs::path> removed;
    if (secureDirectory(fileSystem, imagesDirectory)) {
        removeScratchFiles(fileSystem, imagesDirectory, isGeneratedImageName, writtenBefore, removed);
    }
    if (secureDirectory(fileSystem, qrCodesDirectory)) {
        removeScratchFiles(fileSystem, qrCodesDirectory, isGeneratedQRCodeName, writtenBefore, removed);
    }
    return removed;
}

bool isScratchName(const std::string& name, const std::function<bool(const std::string&)>& isGeneratedName) {
    // The suffix the file system's atomic write draws: twelve of 0-9 and a-z.
    constexpr std::string_view marker = ".tmp-";
    constexpr std::size_t suffixLength = 12;
    const std::size_t at = name.rfind(marker);
    if (at == std::string::npos || name.size() - at - marker.size() != suffixLength) {
        return false;
    }
    const std::string_view suffix = std::string_view(name).substr(at + marker.size());
    const bool drawn = std::all_of(suffix.begin(), suffix.end(),
                                   [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
    return drawn && isGeneratedName(name.substr(0, at));
}

bool isGeneratedImageName(const std::string& name) {
    std::string_view stem = withoutExtension(name, kCompanionExtension);
    stem = withoutExtension(stem);
    stem = withoutExtension(stem, "source");
    return stem.size() == 64 && isLowerHex(stem);
}

bool isGeneratedQRCodeName(const std::string& name) {
    const std::optional<std::string_view> extension = extensionOf(name);
    if (!extension || extension->size() != 3) {
        return false;
    }
    std::string lowered(*extension);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered == "png" && Uuid::fromString(withoutExtension(name)).has_value();
}

} // namespace tavrilune::ManagedStorageMaintenance

#include <set>
#include <string>
#include <utility>

#include "app/persistence/ManagedPaths.h"
#include "app/persistence/ManagedStorageMaintenance.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/AppStateTexts.h"
#include "core/storage/ClipboardImageStorage.h"
#include "core/storage/PathContainment.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

// The folder without a trailing "/": with one, lstat would look through a link.
fs::path withoutTrailingSeparator(const fs::path& directory) {
    fs::path normal = directory.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

// The canonical folder path followed by "/", or none for a folder that is a symbolic
// link or cannot be resolved.
std::optional<std::string> managedFolderPrefix(FileSystem& fileSystem, const fs::path& directory) {
    const fs::path folder = withoutTrailingSeparator(directory);
    try {
        if (const std::optional<FileStatus> status = fileSystem.status(folder); status && status->isSymlink()) {
            return std::nullopt;
        }
        return PathContainment::folderPrefix(fileSystem.canonicalPath(folder));
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

std::optional<fs::path> containedPath(FileSystem& fileSystem, const std::string& prefix, const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    try {
        fs::path resolved = fileSystem.canonicalPath(fs::path(path));
        // The folder itself gives exactly the prefix without its "/", so it is refused.
        if (!resolved.string().starts_with(prefix)) {
            return std::nullopt;
        }
        return resolved;
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

std::set<std::string> referencedImages(const std::vector<ClipboardRecord>& records) {
    std::set<std::string> paths;
    for (const ClipboardRecord& record : records) {
        if (record.imagePath) {
            paths.insert(ManagedPaths::standardizedPath(*record.imagePath));
        }
    }
    return paths;
}

std::set<std::string> referencedQRCodes(const std::vector<QRCodeRecord>& codes) {
    std::set<std::string> paths;
    for (const QRCodeRecord& code : codes) {
        paths.insert(ManagedPaths::standardizedPath(code.imagePath));
    }
    return paths;
}

} // namespace

void AppState::UndoProtectedFiles::insert(const std::string& path) {
    const std::lock_guard lock(mutex);
    paths.insert(ManagedPaths::standardizedPath(path));
}

void AppState::UndoProtectedFiles::erase(const std::string& path) {
    const std::lock_guard lock(mutex);
    paths.erase(ManagedPaths::standardizedPath(path));
}

std::set<std::string> AppState::UndoProtectedFiles::snapshot() {
    const std::lock_guard lock(mutex);
    return paths;
}

fs::path AppState::imagesDirectory() const {
    return ManagedPaths::ManagedFolders::in(services_.supportDirectory()).images;
}

fs::path AppState::qrCodesDirectory() const {
    return ManagedPaths::ManagedFolders::in(services_.supportDirectory()).qrCodes;
}

std::optional<fs::path> AppState::managedURL(const std::string& path, const fs::path& directory) {
    const std::optional<std::string> prefix = managedFolderPrefix(*services_.fileSystem, directory);
    if (!prefix) {
        return std::nullopt;
    }
    return containedPath(*services_.fileSystem, *prefix, path);
}

std::int64_t AppState::managedImageSize(const fs::path& url) {
    const std::string key = url.lexically_normal().string();
    if (const auto cached = managedImageSizes_.find(key); cached != managedImageSizes_.end()) {
        return cached->second;
    }
    const std::int64_t size = ClipboardImageStorage::size(*services_.fileSystem, url);
    managedImageSizes_.emplace(key, size);
    return size;
}

void AppState::rebuildManagedImageSizes() {
    managedImageSizes_.clear();
    FileSystem& fileSystem = *services_.fileSystem;
    const std::optional<std::string> prefix = managedFolderPrefix(fileSystem, imagesDirectory());
    if (!prefix) {
        return;
    }
    std::set<std::string> seen;
    for (const ClipboardRecord& record : records_) {
        if (!record.imagePath || !seen.insert(*record.imagePath).second) {
            continue;
        }
        const std::optional<fs::path> url = containedPath(fileSystem, *prefix, *record.imagePath);
        if (!url) {
            continue;
        }
        try {
            if (!fileSystem.status(*url)) {
                continue;
            }
        } catch (const FileSystemError&) {
            continue;
        }
        (void)managedImageSize(*url);
    }
}

void AppState::removeManagedFile(const std::string& path, const fs::path& directory) {
    const std::optional<fs::path> url = managedURL(path, directory);
    if (!url) {
        setPersistenceMessage(std::string(AppStateTexts::removalOutsideManagedFolder));
        return;
    }
    const bool isImages = withoutTrailingSeparator(directory) == withoutTrailingSeparator(imagesDirectory());
    FileSystem& fileSystem = *services_.fileSystem;
    try {
        if (isImages) {
            ClipboardImageStorage::remove(fileSystem, *url);
        } else {
            fileSystem.remove(*url);
        }
    } catch (const FileSystemError& error) {
        if (!error.isNotFound()) {
            setPersistenceMessage(std::string(AppStateTexts::managedFileCleanupFailedPrefix) +
                                  describeFailure(std::current_exception()));
            return;
        }
    } catch (...) {
        setPersistenceMessage(std::string(AppStateTexts::managedFileCleanupFailedPrefix) +
                              describeFailure(std::current_exception()));
        return;
    }
    if (isImages) {
        managedImageSizes_.erase(url->lexically_normal().string());
    }
}

DatabasePersistenceCoordinator::ManagedResourcePaths AppState::storedManagedResourcePaths(
    const BackgroundServices& background) {
    // The codes whose deletion can still be undone are read on both sides of the storage
    // read, at the time of the sweep: a code restored or deleted meanwhile is then either
    // referenced by storage or in one of the two readings.
    std::set<std::string> protectedBefore = background.undoProtectedQRCodes->snapshot();
    DatabasePersistenceCoordinator::ManagedResourcePaths referenced =
        background.coordinator->referencedManagedResourcePaths();
    referenced.qrCodes.merge(protectedBefore);
    referenced.qrCodes.merge(background.undoProtectedQRCodes->snapshot());
    return referenced;
}

void AppState::scheduleManagedStorageMaintenance(bool removeOrphans) {
    BackgroundServices background = backgroundServices();
    std::set<std::string> images = referencedImages(records_);
    std::set<std::string> qrCodes = referencedQRCodes(qrCodes_);
    services_.runDetached([background = std::move(background), images = std::move(images), qrCodes = std::move(qrCodes),
                           removeOrphans]() mutable {
        const ManagedPaths::ManagedFolders folders = ManagedPaths::ManagedFolders::in(background.supportDirectory());
        const Date now = background.clock->now();
        // The window names only some of the stored images: orphans are judged against
        // everything storage references, and not at all when that cannot be read.
        bool sweep = false;
        if (removeOrphans) {
            try {
                DatabasePersistenceCoordinator::ManagedResourcePaths stored = storedManagedResourcePaths(background);
                images.merge(stored.images);
                qrCodes.merge(stored.qrCodes);
                sweep = true;
            } catch (...) {
            }
        }
        ManagedStorageMaintenance::run(*background.fileSystem, folders.images, folders.qrCodes, images, qrCodes, sweep,
                                       now);
    });
}

void AppState::scheduleManagedStorageOrphanCleanup() {
    services_.runDetached([background = backgroundServices()] {
        DatabasePersistenceCoordinator::ManagedResourcePaths referenced;
        try {
            referenced = storedManagedResourcePaths(background);
        } catch (...) {
            return;
        }
        const ManagedPaths::ManagedFolders folders = ManagedPaths::ManagedFolders::in(background.supportDirectory());
        ManagedStorageMaintenance::run(*background.fileSystem, folders.images, folders.qrCodes, referenced.images,
                                       referenced.qrCodes, true, background.clock->now());
    });
}

} // namespace tavrilune

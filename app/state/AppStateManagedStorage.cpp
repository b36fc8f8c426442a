#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "app/persistence/ManagedPaths.h"
#include "app/persistence/ManagedStorageMaintenance.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/AppStateTexts.h"
#include "core/diagnostics/DiagnosticLog.h"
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

// The bytes of each distinct image of `paths` that lies inside the images folder, with its
// ".pasteboard" companion; files that are gone are left out.
AppState::ManagedImageSizes measureManagedImages(FileSystem& fileSystem, const fs::path& images,
                                                 const std::vector<std::string>& paths) {
    AppState::ManagedImageSizes sizes;
    const std::optional<std::string> prefix = managedFolderPrefix(fileSystem, images);
    if (!prefix) {
        return sizes;
    }
    for (const std::string& path : paths) {
        const std::optional<fs::path> url = containedPath(fileSystem, *prefix, path);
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
        // A file named twice (through a link, say) is measured once.
        const std::string key = url->lexically_normal().string();
        if (!sizes.contains(key)) {
            sizes.emplace(key, ClipboardImageStorage::size(fileSystem, *url));
        }
    }
    return sizes;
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

void AppState::rebuildManagedImageSizes() {
    std::vector<std::string> paths;
    std::set<std::string> seen;
    for (const ClipboardRecord& record : records_) {
        if (record.imagePath && seen.insert(*record.imagePath).second) {
            paths.push_back(*record.imagePath);
        }
    }
    // The files are looked at off the main thread; the sizes replace the cache whole once
    // they are all known, unless a later window has asked for its own meanwhile.
    const std::uint64_t generation = ++managedImageSizesGeneration_;
    managedImagesRemovedWhileMeasuring_.clear();
    services_.runDetached(
        [background = backgroundServices(), self = QPointer<AppState>(this), generation, paths = std::move(paths)] {
            const fs::path images = ManagedPaths::ManagedFolders::in(background.supportDirectory()).images;
            ManagedImageSizes sizes = measureManagedImages(*background.fileSystem, images, paths);
            background.mainExecutor->post([self, generation, sizes = std::move(sizes)]() mutable {
                if (!self || self->managedImageSizesGeneration_ != generation) {
                    return;
                }
                // A file removed while it was measured is no longer there to describe.
                for (const std::string& removed : self->managedImagesRemovedWhileMeasuring_) {
                    sizes.erase(removed);
                }
                self->managedImageSizes_ = std::move(sizes);
            });
        });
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
        const std::string key = url->lexically_normal().string();
        managedImageSizes_.erase(key);
        managedImagesRemovedWhileMeasuring_.insert(key);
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
    // Taken before any capture of this run can start writing a file.
    const Date launchedAt = services_.clock->now();
    services_.runDetached([background = std::move(background), images = std::move(images), qrCodes = std::move(qrCodes),
                           removeOrphans, launchedAt, log = services_.log]() mutable {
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
        // A kill during an image or QR-code write leaves its scratch file, which nothing
        // references and no later write reuses.
        for (const std::filesystem::path& removed : ManagedStorageMaintenance::removeScratchFiles(
                 *background.fileSystem, folders.images, folders.qrCodes, launchedAt)) {
            if (log) {
                log(DiagnosticLogLevel::info, DiagnosticLogCategory::persist,
                    "scratch file removed path=" + DiagnosticLogPolicy::pathForLog(removed));
            }
        }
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

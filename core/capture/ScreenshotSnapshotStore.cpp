#include "core/capture/ScreenshotSnapshotStore.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/support/ImageInfoReader.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

const char* describe(ScreenshotSnapshotStoreError::Case errorCase) {
    switch (errorCase) {
    case ScreenshotSnapshotStoreError::Case::unsafeDirectory: return "截图快照目录不安全。";
    case ScreenshotSnapshotStoreError::Case::invalidFileName: return "截图快照文件名无效。";
    case ScreenshotSnapshotStoreError::Case::encodeFailed: return "无法编码整屏快照。";
    case ScreenshotSnapshotStoreError::Case::writesDisabled: return "整屏快照保存已关闭。";
    }
    return "";
}

constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);

bool isPNG(const std::vector<std::uint8_t>& data) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    return bytes.starts_with(pngSignature) && HeaderImageInfoReader::pixelSize(bytes).has_value();
}

} // namespace

ScreenshotSnapshotStoreError::ScreenshotSnapshotStoreError(Case errorCase)
    : std::runtime_error(describe(errorCase)), case_(errorCase) {}

ScreenshotSnapshotStore::ScreenshotSnapshotStore(fs::path directory, FileSystem& fileSystem)
    : directory_(std::move(directory)), fileSystem_(fileSystem) {}

bool ScreenshotSnapshotStore::isValidFileName(std::string_view fileName) {
    if (fileName.empty() || fileName.find('/') != std::string_view::npos ||
        fileName.find('\0') != std::string_view::npos) {
        return false;
    }
    // A leading dot starts a hidden name, not an extension: ".png" has none.
    std::string extension = fs::path(fileName).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png";
}

void ScreenshotSnapshotStore::write(const std::vector<std::uint8_t>& pngData, const std::string& fileName) {
    if (!isPNG(pngData)) {
        throw ScreenshotSnapshotStoreError(ScreenshotSnapshotStoreError::Case::encodeFailed);
    }
    const std::lock_guard guard(lock_);
    if (!writesEnabled_) {
        throw ScreenshotSnapshotStoreError(ScreenshotSnapshotStoreError::Case::writesDisabled);
    }
    const fs::path file = fileURL(fileName);
    secureDirectory();
    fileSystem_.writeAtomically(file, std::string_view(reinterpret_cast<const char*>(pngData.data()), pngData.size()),
                                0600);
}

std::optional<std::vector<std::uint8_t>> ScreenshotSnapshotStore::image(const std::string& fileName) {
    const std::lock_guard guard(lock_);
    if (!isValidFileName(fileName) || !isSafeDirectory()) {
        return std::nullopt;
    }
    const fs::path file = directory_ / fileName;
    try {
        const std::optional<FileStatus> status = fileSystem_.status(file);
        if (!status || !status->isRegular()) {
            return std::nullopt;
        }
        const std::string bytes = fileSystem_.readFile(file);
        if (!HeaderImageInfoReader::pixelSize(std::string_view(bytes))) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

void ScreenshotSnapshotStore::remove(const std::vector<std::string>& fileNames) {
    const std::lock_guard guard(lock_);
    if (!isSafeDirectory()) {
        return;
    }
    const std::set<std::string> distinct(fileNames.begin(), fileNames.end());
    for (const std::string& name : distinct) {
        if (!isValidFileName(name)) {
            continue;
        }
        try {
            fileSystem_.remove(directory_ / name);
        } catch (const FileSystemError&) {
        }
    }
}

std::set<std::string> ScreenshotSnapshotStore::reconcile(const std::set<std::string>& referencedFileNames) {
    const std::lock_guard guard(lock_);
    if (!isPresent(directory_) || !isSafeDirectory()) {
        return referencedFileNames;
    }
    std::vector<std::string> listed;
    try {
        listed = fileSystem_.listDirectory(directory_);
    } catch (const FileSystemError&) {
    }
    std::erase_if(listed, [](const std::string& name) { return name.starts_with('.'); });

    for (const std::string& name : listed) {
        if (!referencedFileNames.contains(name)) {
            removeTree(directory_ / name);
        }
    }
    std::set<std::string> missing;
    for (const std::string& name : referencedFileNames) {
        const bool isListed = std::find(listed.begin(), listed.end(), name) != listed.end();
        if (!isListed || !isValidFileName(name) || !holdsImage(directory_ / name)) {
            missing.insert(name);
        }
    }
    return missing;
}

void ScreenshotSnapshotStore::setWritesEnabled(bool enabled) {
    const std::lock_guard guard(lock_);
    writesEnabled_ = enabled;
    if (!enabled) {
        removeAllUnlocked();
    }
}

bool ScreenshotSnapshotStore::writesEnabled() const {
    const std::lock_guard guard(lock_);
    return writesEnabled_;
}

fs::path ScreenshotSnapshotStore::fileURL(const std::string& fileName) const {
    if (!isValidFileName(fileName)) {
        throw ScreenshotSnapshotStoreError(ScreenshotSnapshotStoreError::Case::invalidFileName);
    }
    return directory_ / fileName;
}

void ScreenshotSnapshotStore::secureDirectory() {
    if (isPresent(directory_) && !isSafeDirectory()) {
        throw ScreenshotSnapshotStoreError(ScreenshotSnapshotStoreError::Case::unsafeDirectory);
    }
    fileSystem_.createDirectories(directory_, 0700);
    fileSystem_.setMode(directory_, 0700);
}

bool ScreenshotSnapshotStore::isSafeDirectory() {
    try {
        const std::optional<FileStatus> status = fileSystem_.status(directory_);
        return status && status->isDirectory();
    } catch (const FileSystemError&) {
        return false;
    }
}

bool ScreenshotSnapshotStore::isPresent(const fs::path& path) {
    try {
        return fileSystem_.status(path).has_value();
    } catch (const FileSystemError&) {
        // Something is there that cannot be examined.
        return true;
    }
}

bool ScreenshotSnapshotStore::holdsImage(const fs::path& path) {
    try {
        const std::optional<FileStatus> status = fileSystem_.status(path);
        if (!status || !status->isRegular()) {
            return false;
        }
        const std::string bytes = fileSystem_.readFile(path);
        return HeaderImageInfoReader::pixelSize(std::string_view(bytes)).has_value();
    } catch (const FileSystemError&) {
        return false;
    }
}

void ScreenshotSnapshotStore::removeAllUnlocked() {
    if (isPresent(directory_) && isSafeDirectory()) {
        removeTree(directory_);
    }
}

void ScreenshotSnapshotStore::removeTree(const fs::path& path) { tavrilune::removeTree(fileSystem_, path); }

} // namespace tavrilune

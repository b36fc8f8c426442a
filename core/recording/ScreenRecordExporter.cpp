#include "core/recording/ScreenRecordExporter.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "core/support/CancellationError.h"
#include "core/support/FileErrorText.h"
#include "core/support/Text.h"
#include "core/support/XdgBaseDirectories.h"

namespace tavrilune::ScreenRecordExporter {

namespace fs = std::filesystem;

ExportError::ExportError(int errorNumber)
    : std::runtime_error(errorNumber == 0 ? "GIF 编码失败。" : "GIF 编码失败。" + fileErrorText(errorNumber)),
      errorNumber_(errorNumber) {}

namespace {

constexpr std::size_t kChunkSize = 1024 * 1024;

void checkStop(const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw CancellationError();
    }
}

void removeQuietly(FileSystem& files, const fs::path& path) {
    try {
        files.remove(path);
    } catch (const FileSystemError&) {
        // Already gone, or nothing more can be done about it.
    }
}

void copyThroughPartialFile(FileSystem& files, UuidSource& uuids, const fs::path& from, const fs::path& to,
                            const Progress& onProgress, const std::stop_token& stop) {
    const fs::path partial = partialPath(to, uuids);
    std::unique_ptr<ReadableFile> reader;
    std::unique_ptr<WritableFile> writer;
    try {
        reader = files.openForReading(from);
        writer = files.createExclusive(partial, newUserFileMode());
        std::uint64_t total = 1;
        try {
            total = std::max<std::uint64_t>(reader->size().value_or(1), 1);
        } catch (const FileSystemError&) {
            // Without attributes the first chunk already reports the whole.
        }
        std::vector<char> chunk(kChunkSize);
        std::uint64_t copied = 0;
        for (std::size_t count = reader->read(chunk.data(), chunk.size()); count > 0;
             count = reader->read(chunk.data(), chunk.size())) {
            checkStop(stop);
            writer->write(std::string_view(chunk.data(), count));
            copied += count;
            if (onProgress) {
                onProgress(std::min(double(copied) / double(total), 1.0));
            }
        }
        checkStop(stop);
        // Synced and closed before the move: the source is removed right after, so the
        // copy must be whole on the disk.
        writer->sync();
        writer->close();
        files.moveReplacing(partial, to);
    } catch (...) {
        writer.reset();
        reader.reset();
        removeQuietly(files, partial);
        throw;
    }
    files.remove(from);
}

} // namespace

fs::path resolvedOutputDirectory(const ScreenRecordSettings& settings, const fs::path& moviesFolder) {
    const std::string path = Text::trimmed(settings.outputDirectoryPath);
    if (!path.empty()) {
        return fs::path(path);
    }
    const fs::path movies = moviesFolder.empty() ? XdgBaseDirectories::home() / "Movies" : moviesFolder;
    return movies / "Tavrilune";
}

std::optional<std::string> outputFolderProblem(FileSystem& files, UuidSource& uuids, const fs::path& folder) {
    try {
        const fs::path resolved = files.canonicalPath(folder);
        for (const std::string_view system : {"/proc", "/sys", "/dev"}) {
            const std::string path = resolved.string();
            if (path == system || path.starts_with(std::string(system) + "/")) {
                return fmt::format("「{}」是系统的虚拟文件夹，不能存放录屏。", folder.string());
            }
        }
        const std::optional<FileStatus> status = files.status(resolved);
        if (!status) {
            return fmt::format("「{}」不存在。", folder.string());
        }
        if (!status->isDirectory()) {
            return fmt::format("「{}」不是文件夹。", folder.string());
        }
        const fs::path probe = resolved / (".tavrilune-write-check-" + uuids.next().uuidString());
        // Destroyed unclosed, so that nothing of it can fail once it exists.
        (void)files.createExclusive(probe, 0600);
        removeQuietly(files, probe);
    } catch (const FileSystemError& error) {
        return fmt::format("无法写入「{}」：{}", folder.string(), fileErrorText(error.errorNumber()));
    }
    return std::nullopt;
}

fs::path partialPath(const fs::path& destination, UuidSource& uuids) {
    fs::path partial = destination;
    partial += ".part-" + uuids.next().uuidString();
    return partial;
}

void installFinishedFile(FileSystem& files, UuidSource& uuids, const fs::path& from, const fs::path& to,
                         const Progress& onProgress, std::stop_token stop) {
    if (files.status(to)) {
        files.remove(to);
    }
    // Written privately, the recording now becomes the user's own file.
    files.setMode(from, newUserFileMode());
    try {
        files.moveReplacing(from, to);
        if (onProgress) {
            onProgress(1.0);
        }
        return;
    } catch (const FileSystemError&) {
        // Another file system, most likely: copy instead. Why the rename failed is moot.
    }
    copyThroughPartialFile(files, uuids, from, to, onProgress, stop);
}

} // namespace tavrilune::ScreenRecordExporter

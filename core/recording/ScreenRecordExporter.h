#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "core/recording/ScreenRecordSettings.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"

// Puts finished recordings in place: the default output folder, and moving a finished
// file to its destination with progress.
namespace tavrilune::ScreenRecordExporter {

class ExportError : public std::runtime_error {
public:
    enum class Case { gifFailed };

    ExportError() : ExportError(0) {}
    // With the errno of the file operation that failed, when one did: its sentence then
    // follows "GIF 编码失败。", so that a full disk says so.
    static ExportError gifFailed(int errorNumber = 0) { return ExportError(errorNumber); }
    Case errorCase() const { return Case::gifFailed; }
    // 0 when giflib itself failed.
    int errorNumber() const { return errorNumber_; }
    std::string description() const { return what(); }
    friend bool operator==(const ExportError&, const ExportError&) { return true; }

private:
    explicit ExportError(int errorNumber);
    int errorNumber_;
};

// Called on the working thread with the fraction done, 0 to 1.
using Progress = std::function<void(double)>;

// The settings' output folder with surrounding blanks trimmed; when that is empty,
// `moviesFolder` (else ~/Movies) + "Tavrilune". Nothing on disk is touched.
std::filesystem::path resolvedOutputDirectory(const ScreenRecordSettings& settings,
                                              const std::filesystem::path& moviesFolder);

// Why recordings cannot be kept in `folder`, as the sentence the settings show; none when
// they can. The folder (links followed) must exist, lie outside the system's virtual
// folders /proc, /sys and /dev, and take a new file: a hidden empty one is made and
// removed again to find out.
std::optional<std::string> outputFolderProblem(FileSystem& files, UuidSource& uuids,
                                               const std::filesystem::path& folder);

// "<destination>.part-<UUID>": where a file is written before it is moved into place.
std::filesystem::path partialPath(const std::filesystem::path& destination, UuidSource& uuids);

// Moves `from` to `to`, replacing what is there, with the mode a new file of the user's
// gets (newUserFileMode). A rename reports 1.0 once; when the rename fails (another file
// system) the file is copied in 1 MiB chunks through "<to>.part-<UUID>", synced, moved into place and the source
// removed, with progress after every chunk. Throws FileSystemError, or CancellationError when `stop` is requested
// before a chunk or the final move; then no ".part-" file stays, the source is untouched and nothing is at `to`.
void installFinishedFile(FileSystem& files, UuidSource& uuids, const std::filesystem::path& from,
                         const std::filesystem::path& to, const Progress& onProgress, std::stop_token stop);

} // namespace tavrilune::ScreenRecordExporter

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/DialogPresentation.h"

namespace tavrilune {

// The files a dialog lists, e.g. {"PNG 图片", {"png"}}; suffixes without the dot.
struct FileTypeFilter {
    std::string description;
    std::vector<std::string> suffixes;
};

struct SaveFileRequest {
    std::string title;
    // A line of explanation; a dialog without room for it leaves it out.
    std::string message;
    std::string proposedName;
    FileTypeFilter filter;
    // Added to a chosen name that has no suffix, without the dot.
    std::string defaultSuffix;
    // None: the Downloads folder.
    std::optional<std::filesystem::path> startFolder;
    DialogModality modality;
};

struct OpenFilesRequest {
    std::string title;
    FileTypeFilter filter;
    bool allowsMultiple = false;
    // The dialog is window-modal over it.
    QWindow* parent = nullptr;
};

struct ChooseFolderRequest {
    std::string title;
    // The title of the button that chooses.
    std::string prompt;
    // A line of explanation; a dialog without room for it leaves it out.
    std::string message;
    // None: the Downloads folder.
    std::optional<std::filesystem::path> startFolder;
    // The dialog is window-modal over it.
    QWindow* parent = nullptr;
};

// Asks the user for files and folders. Every operation opens its dialog and returns at
// once, without a nested event loop; the completion runs once on the main thread when
// the user answers, never inside the call, and gets nothing when the user cancels. A
// dialog that the end of the program closes has not been answered: its completion never
// runs, and whoever waits for it learns of the end by other means.
// Main thread only.
class FileDialogs {
public:
    using PathCompletion = std::function<void(std::optional<std::filesystem::path>)>;
    using PathsCompletion = std::function<void(std::vector<std::filesystem::path>)>;

    virtual ~FileDialogs() = default;

    // Where to write a new file; an existing file is only answered once the user has
    // agreed to replace it.
    virtual std::unique_ptr<DialogHandle> save(SaveFileRequest request, PathCompletion completion) = 0;
    // Existing files to read, one unless `allowsMultiple`.
    virtual std::unique_ptr<DialogHandle> openFiles(OpenFilesRequest request, PathsCompletion completion) = 0;
    virtual std::unique_ptr<DialogHandle> chooseFolder(ChooseFolderRequest request, PathCompletion completion) = 0;
};

} // namespace tavrilune

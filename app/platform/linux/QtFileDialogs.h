#pragma once

#include <filesystem>
#include <functional>

#include "app/platform/FileDialogs.h"

namespace tavrilune {

// Qt's own widget file dialogs (never the desktop's native ones, which cannot be shown
// without a nested event loop), labelled in Chinese. They have no message line: a
// request's message is not shown.
class QtFileDialogs final : public FileDialogs {
public:
    // Runs a job off the main thread.
    using Runner = std::function<void(std::function<void()>)>;

    // `downloadsFolder` is asked each time a dialog opens without a start folder.
    // `lookUpTypes` runs the lookups of the listed files' types; by default they run on
    // threads of their own, never on Qt's shared pool, on which Qt's painting on the main
    // thread waits.
    explicit QtFileDialogs(std::function<std::filesystem::path()> downloadsFolder, Runner lookUpTypes = {});

    std::unique_ptr<DialogHandle> save(SaveFileRequest request, PathCompletion completion) override;
    std::unique_ptr<DialogHandle> openFiles(OpenFilesRequest request, PathsCompletion completion) override;
    std::unique_ptr<DialogHandle> chooseFolder(ChooseFolderRequest request, PathCompletion completion) override;

private:
    std::filesystem::path startFolder(const std::optional<std::filesystem::path>& requested) const;

    std::function<std::filesystem::path()> downloadsFolder_;
    Runner lookUpTypes_;
};

} // namespace tavrilune

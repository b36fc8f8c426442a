#pragma once

#include <vector>

#include "app/platform/FileDialogs.h"
#include "app/platform/fake/FakeDialog.h"

namespace tavrilune {

// Keeps every file dialog asked for, open until the test answers it.
class FakeFileDialogs final : public FileDialogs {
public:
    using Save = FakeDialog<SaveFileRequest, PathCompletion>;
    using OpenFiles = FakeDialog<OpenFilesRequest, PathsCompletion>;
    using ChooseFolder = FakeDialog<ChooseFolderRequest, PathCompletion>;

    std::unique_ptr<DialogHandle> save(SaveFileRequest request, PathCompletion completion) override {
        return openFakeDialog(saves, std::move(request), std::move(completion));
    }
    std::unique_ptr<DialogHandle> openFiles(OpenFilesRequest request, PathsCompletion completion) override {
        return openFakeDialog(opens, std::move(request), std::move(completion));
    }
    std::unique_ptr<DialogHandle> chooseFolder(ChooseFolderRequest request, PathCompletion completion) override {
        return openFakeDialog(folders, std::move(request), std::move(completion));
    }

    // Every dialog asked for, in order; the handles point into them, so a test that
    // keeps a handle must not clear these.
    std::vector<Save> saves;
    std::vector<OpenFiles> opens;
    std::vector<ChooseFolder> folders;
};

} // namespace tavrilune

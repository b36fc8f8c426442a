#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "app/platform/DialogPresentation.h"

namespace tavrilune {

// Keeps every dialog asked for, open until the test answers it.
template <class Request, class Completion>
struct FakeDialog {
    Request request;
    Completion completion;
    bool isOpen = true;
    bool wasRejected = false;

    // Answers as the user would; only an open dialog answers.
    template <class Answer>
    void answer(Answer value) {
        if (!isOpen) {
            return;
        }
        isOpen = false;
        completion(std::move(value));
    }
};

// The handle of a fake dialog, which it closes unanswered.
template <class Dialog>
class FakeDialogHandle final : public DialogHandle {
public:
    explicit FakeDialogHandle(std::vector<Dialog>& dialogs, std::size_t index) : dialogs_(dialogs), index_(index) {}
    void reject() override {
        Dialog& dialog = dialogs_[index_];
        if (dialog.isOpen) {
            dialog.isOpen = false;
            dialog.wasRejected = true;
        }
    }

private:
    std::vector<Dialog>& dialogs_;
    std::size_t index_;
};

// Records a dialog as open. The fake that holds `dialogs` must outlive the handle.
template <class Dialog, class Request, class Completion>
std::unique_ptr<DialogHandle> openFakeDialog(std::vector<Dialog>& dialogs, Request request, Completion completion) {
    dialogs.push_back(Dialog{std::move(request), std::move(completion)});
    return std::make_unique<FakeDialogHandle<Dialog>>(dialogs, dialogs.size() - 1);
}

} // namespace tavrilune
